// kestrel's bash completion, sourced into bash beside bash-completion: the
// candidates of a table of command lines on a small tree of boards, and in
// an interactive bash in tmux the names a sysop types with quotes and
// escapes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/completion_fixture.h"

namespace norvcfg_e2e {
namespace {

const fs::path kCompletion = fs::path(NORVANE_SOURCE_DIR) / "completion/kestrel";

// Completes the line "kestrel WORDS..." at its end, as bash does on Tab:
// the function that the file registers for kestrel is called with the words
// of the line, and prints what it offers, one per line.
constexpr const char* kCompleteLine = R"(
source "$1" || exit 3
source "$2" || exit 3
shift 2
[[ $(complete -p kestrel) =~ -F\ ([^ ]+) ]] || exit 4
COMP_WORDS=(kestrel "$@")
COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
COMP_LINE="${COMP_WORDS[*]}"
COMP_POINT=${#COMP_LINE}
"${BASH_REMATCH[1]}" kestrel "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
[[ ${#COMPREPLY[@]} -eq 0 ]] || printf '%s\n' "${COMPREPLY[@]}"
)";

// Two boards' worth of files: Telegard's data with its index in both cases,
// a gateway directory, a directory with a blank in its name.
class KestrelCompletion : public Completion {
 protected:
  void SetUp() override {
    Completion::SetUp();
    if (HasFatalFailure()) return;
    for (const char* directory : {"data/sub", "gw/old", "My Board"}) fs::create_directories(dir_ / directory);
    for (const char* file : {"data/USERS.IDX", "data/users.idx", "data/notes.txt", "gw/USERSIDX.BBS",
                             "top.IDX", "readme.txt"})
      std::ofstream(dir_ / file) << "x";
  }

  // What the completion offers at the end of "kestrel words...", sorted.
  std::vector<std::string> Complete(const std::vector<std::string>& words) {
    return Offered(kCompleteLine, kCompletion, words);
  }
};

struct CompletionCase {
  const char* name;
  std::vector<std::string> words;  // after kestrel; the last is completed
  std::vector<std::string> offered;  // sorted
};

void PrintTo(const CompletionCase& c, std::ostream* os) { *os << c.name; }

class KestrelCompletes : public KestrelCompletion, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(KestrelCompletes, WhatTheCommandLineTakesThere) {
  EXPECT_EQ(Complete(GetParam().words), GetParam().offered);
}

const std::vector<std::string> kNothing;
const std::vector<std::string> kDirectories = {"My Board", "data", "gw"};

INSTANTIATE_TEST_SUITE_P(
    Lines, KestrelCompletes,
    ::testing::Values(
        CompletionCase{"Options", {"-"}, {"--help", "--quiet", "--version"}},
        CompletionCase{"OptionByItsStart", {"--v"}, {"--version"}},
        // --help and --version stand alone; --quiet goes with the paths.
        CompletionCase{"OptionsAfterQuiet", {"--quiet", "-"}, kNothing},
        CompletionCase{"OptionsAfterAPath", {"data", "-"}, {"--quiet"}},
        CompletionCase{"AfterHelp", {"--help", ""}, kNothing},
        CompletionCase{"AfterVersion", {"--version", "-"}, kNothing},
        // The first path: USERS.IDX in any case, or a directory.
        CompletionCase{"FirstPath", {""}, {"My Board", "data", "gw", "top.IDX"}},
        CompletionCase{"FirstPathInADirectory", {"data/"}, {"data/USERS.IDX", "data/sub", "data/users.idx"}},
        CompletionCase{"FirstPathAfterQuiet", {"--quiet", "data/"},
                       {"data/USERS.IDX", "data/sub", "data/users.idx"}},
        // The second: a directory, never a file.
        CompletionCase{"SecondPath", {"data", ""}, kDirectories},
        CompletionCase{"SecondPathInADirectory", {"data/USERS.IDX", "gw/"}, {"gw/old"}},
        CompletionCase{"SecondPathAfterQuiet", {"data", "--quiet", ""}, kDirectories},
        CompletionCase{"NothingAfterTwoPaths", {"data", "gw", ""}, kNothing}),
    [](const ::testing::TestParamInfo<CompletionCase>& info) { return std::string(info.param.name); });

// ---- As typed at a prompt ------------------------------------------------------

using KestrelCompletionAtAPrompt = AtAPrompt<KestrelCompletion>;

TEST_F(KestrelCompletionAtAPrompt, CompletesNamesTypedWithEscapesAndQuotes) {
  TmuxSession tmux({"bash", "--norc", "--noprofile", "-i"}, Here());
  ASSERT_NO_FATAL_FAILURE(StartBash(tmux, "source " + kBashCompletion.string() + "; source " + kCompletion.string()));
  ExpectTabCompletes(tmux, {{"kestrel My\\ B", "kestrel My\\ Board/"},
                            {"kestrel \"My B", "kestrel \"My Board\"/"},
                            {"kestrel data My\\ B", "kestrel data My\\ Board/"},
                            {"kestrel data/U", "kestrel data/USERS.IDX"}});
}

}  // namespace
}  // namespace norvcfg_e2e
