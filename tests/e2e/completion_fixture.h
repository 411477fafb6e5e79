// The bash completions of the programs, sourced beside bash-completion: what
// a completion function offers, asked of bash without a terminal, and an
// interactive bash in tmux where a line is typed and Tab pressed.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/norvcfg_fixture.h"
#include "tests/e2e/run_program.h"

namespace norvcfg_e2e {

inline const fs::path kBashCompletion = "/usr/share/bash-completion/bash_completion";
// The prompt of the interactive bash: the screen shows it alone once a
// command has run and the screen is cleared.
inline constexpr std::string_view kPrompt = "ready>";

// The candidates a run of a completion printed, one a line, sorted. bash
// reports a fault of the completion on standard error.
inline std::vector<std::string> CandidatesOf(const Finished& run) {
  EXPECT_EQ(run.status, 0) << Described(run);
  EXPECT_EQ(run.err, "") << Described(run);
  std::vector<std::string> candidates;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) candidates.push_back(line);
  std::sort(candidates.begin(), candidates.end());
  return candidates;
}

// Whether the screen is the prompt alone, on its first line.
inline bool ShowsThePromptAlone(const std::string& screen) {
  const std::vector<std::string> lines = testsupport::LinesOf(screen);
  return !lines.empty() && lines[0] == kPrompt &&
         std::all_of(lines.begin() + 1, lines.end(), [](const std::string& line) { return line.empty(); });
}

// An interactive bash in tmux, without the user's start-up files; it runs
// setup (a command line), then waits at its prompt on a cleared screen.
inline void StartBash(TmuxSession& tmux, const std::string& setup) {
  ASSERT_TRUE(tmux.Started()) << tmux.Error();
  tmux.SendText("PS1='" + std::string(kPrompt) + " '; " + setup + "; clear");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitUntil(ShowsThePromptAlone)) << tmux.LastCapture();
}

struct TypedLine {
  const char* typed;      // Tab is pressed after it
  const char* completed;  // the line as the completion leaves it
};

// Each line typed at the prompt, completed with Tab and compared, then
// erased with Ctrl-U before the next: an editing key, read in its turn,
// where the signal of Ctrl-C may be taken after the keys typed behind it. After the Tab, after_tab is typed
// as well (bash reads the keys in their order): "#" shows whether a blank
// came with the completion.
inline void ExpectTabCompletes(TmuxSession& tmux, const std::vector<TypedLine>& lines,
                               const std::string& after_tab = "") {
  for (const TypedLine& line : lines) {
    SCOPED_TRACE(line.typed);
    tmux.SendText(line.typed);
    tmux.SendKeys({"Tab"});
    if (!after_tab.empty()) tmux.SendText(after_tab);
    EXPECT_TRUE(tmux.WaitForText(line.completed)) << tmux.LastCapture();
    tmux.SendKeys({"C-u"});
    tmux.SendText("clear");
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitUntil(ShowsThePromptAlone)) << tmux.LastCapture();
  }
}

// A scratch directory, and bash-completion on this machine.
class Completion : public Scratch {
 protected:
  void SetUp() override {
    Scratch::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(fs::is_regular_file(kBashCompletion))
        << "bash-completion is needed (tools/ensure-deps installs it)";
  }

  // What a completion offers: script run by bash in the scratch directory,
  // with bash-completion as $1, the completion file as $2 and the arguments
  // after them.
  std::vector<std::string> Offered(const char* script, const fs::path& completion,
                                   const std::vector<std::string>& arguments,
                                   const std::vector<std::string>& environment = {}) {
    std::vector<std::string> command = {"bash", "-c", script, "bash", kBashCompletion.string(), completion.string()};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return CandidatesOf(RunProgram(command, dir_, environment));
  }
};

// A completion fixture with tmux for the prompt.
template <class Fixture>
class AtAPrompt : public Fixture {
 protected:
  void SetUp() override {
    if (!testsupport::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    Fixture::SetUp();
  }
};

}  // namespace norvcfg_e2e
