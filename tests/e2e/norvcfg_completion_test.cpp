// norvcfg's bash completion, sourced into bash beside bash-completion and
// asked with compgen's words of the real program: the candidates for a
// table of command lines on a small gateway directory, and in an
// interactive bash in tmux what Tab puts on the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/completion_fixture.h"

namespace norvcfg_e2e {
namespace {

const fs::path kCompletion = fs::path(NORVANE_SOURCE_DIR) / "completion/norvcfg";

// Calls the function the file registers for norvcfg as bash does on Tab:
// COMP_WORDS, COMP_CWORD, COMP_LINE and COMP_POINT as given, then prints
// what it offers, one a line.
constexpr const char* kComplete = R"(
source "$1" || exit 3
source "$2" || exit 3
COMP_LINE=$3
COMP_POINT=$4
COMP_CWORD=$5
shift 5
COMP_WORDS=("$@")
[[ $(complete -p norvcfg) =~ -F\ ([^ ]+) ]] || exit 4
"${BASH_REMATCH[1]}" norvcfg "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
[[ ${#COMPREPLY[@]} -eq 0 ]] || printf '%s\n' "${COMPREPLY[@]}"
)";

// The words of a line as readline gives them to a completion with bash's
// default word breaks: split at blanks, and each run of "=" and ":" a word
// of its own.
std::vector<std::string> Words(const std::string& line) {
  enum class In { Blank, Word, Breaks } in = In::Blank;
  std::vector<std::string> words;
  for (const char c : line) {
    const In now = c == ' ' ? In::Blank : c == '=' || c == ':' ? In::Breaks : In::Word;
    if (now != In::Blank && now == in)
      words.back() += c;
    else if (now != In::Blank)
      words.emplace_back(1, c);
    in = now;
  }
  return words;
}

// The program in a directory of its own, with the files a gateway directory
// holds, a board b1 beside it, and a board's files in each.
class NorvcfgCompletion : public Completion {
 protected:
  void SetUp() override {
    Completion::SetUp();
    if (HasFatalFailure()) return;
    InstallEditorHere();
    for (const char* directory : {"old", "b1"}) fs::create_directory(dir_ / directory);
    for (const char* file : {"NORVANE.CFG", "TEST.CFG", "norvane.bak", ".NORVANE.CFG.1.tmp", "board.toml",
                             "b1/NORVANE.CFG", "b1/B1.CFG"})
      std::ofstream(dir_ / file) << "x";
  }

  // What the completion offers with the cursor at | in line (at its end
  // without one), sorted.
  std::vector<std::string> Complete(std::string line, const std::vector<std::string>& environment = {}) {
    // The program by its path, as typed to run the one installed there.
    constexpr std::string_view kProgram = "norvcfg";
    EXPECT_TRUE(line.starts_with(kProgram)) << line;
    line.replace(0, kProgram.size(), (dir_ / "norvcfg").string());
    std::size_t point = line.find('|');
    if (point == std::string::npos) point = line.size();
    else line.erase(point, 1);
    std::vector<std::string> words = Words(line.substr(0, point));
    if (point == 0 || line[point - 1] == ' ') words.emplace_back();
    const std::size_t cword = words.size() - 1;
    for (const std::string& word : Words(line.substr(point))) words.push_back(word);

    std::vector<std::string> arguments = {line, std::to_string(point), std::to_string(cword)};
    arguments.insert(arguments.end(), words.begin(), words.end());
    return Offered(kComplete, kCompletion, arguments, environment);
  }
};

struct CompletionCase {
  const char* name;
  const char* line;  // | marks the cursor when it is not at the end
  std::vector<std::string> offered;  // sorted
  std::vector<std::string> environment = {};
};

void PrintTo(const CompletionCase& c, std::ostream* os) { *os << c.line; }

class NorvcfgCompletes : public NorvcfgCompletion, public ::testing::WithParamInterface<CompletionCase> {};

TEST_P(NorvcfgCompletes, WhatTheCommandLineTakesThere) {
  EXPECT_EQ(Complete(GetParam().line, GetParam().environment), GetParam().offered);
}

const std::vector<std::string> kNothing;
const std::vector<std::string> kUserBaseTypes = {"None", "RA", "Text"};

INSTANTIATE_TEST_SUITE_P(
    Lines, NorvcfgCompletes,
    ::testing::Values(
        // Options, from the program's --help.
        CompletionCase{"OptionByItsStart", "norvcfg --k", {"--keys"}},
        CompletionCase{"SwitchByItsStart", "norvcfg --export --no", {"--no-mouse"}},
        CompletionCase{"ConfigFirst", "norvcfg -con", {"-config="}},
        CompletionCase{"ConfigOnlyFirst", "norvcfg --dir b1 -con", kNothing},
        CompletionCase{"NothingAfterHelp", "norvcfg --help ", kNothing},
        // -config= names the files of the gateway directory.
        CompletionCase{"ConfigNames", "norvcfg -config=", {"NORVANE.CFG", "NORVCFG.HLP", "TEST.CFG", "board.toml",
                                                           "norvane.bak"}},
        CompletionCase{"ConfigNameInAnyCase", "norvcfg -config=te", {"TEST.CFG"}},
        CompletionCase{"ConfigNameAfterASlash", "norvcfg /CONFIG=nor", {"NORVANE.CFG", "NORVCFG.HLP", "norvane.bak"}},
        CompletionCase{"ConfigNamesOfDir", "norvcfg -config=| --dir b1", {"B1.CFG", "NORVANE.CFG"}},
        CompletionCase{"ConfigNamesOfNorvaneDir", "norvcfg -config=", {"B1.CFG", "NORVANE.CFG"}, {"NORVANE_DIR=b1"}},
        CompletionCase{"DirectoriesAfterDir", "norvcfg --dir ", {"b1", "old"}},
        // Keys, from the program's --keys; a number typed stands for an entry's N.
        CompletionCase{"KeysOfATable", "norvcfg --get general.s",
                       {"general.server_name", "general.site_address", "general.site_akas", "general.site_akas."}},
        CompletionCase{"AListUpToItsEntryNumber", "norvcfg --get restricted_site.", {"restricted_site."}},
        CompletionCase{"TheKeysOfAnEntry", "norvcfg --get restricted_site.3.",
                       {"restricted_site.3.flag_override", "restricted_site.3.site"}},
        CompletionCase{"AKeyOfAnEntry", "norvcfg --get mailbox_remap.12.t", {"mailbox_remap.12.to"}},
        CompletionCase{"NoKeyAfterTheKey", "norvcfg --get general.domain ", kNothing},
        CompletionCase{"ChoicesTakeKeys", "norvcfg --choices paths.log", {"paths.log_file", "paths.log_file_type"}},
        CompletionCase{"SetTakesAssignments", "norvcfg --set paths.user_base_t", {"paths.user_base_type="}},
        CompletionCase{"SetTakesMoreAssignments", "norvcfg --set a=1 options.set_d", {"options.set_direct="}},
        CompletionCase{"DeleteTakesEntries", "norvcfg --delete user", {"userid.bad_handles."}},
        CompletionCase{"DeleteAnEntry", "norvcfg --delete address_remap.4", {"address_remap.4"}},
        CompletionCase{"AddTakesALists", "norvcfg --add re", {"restricted_site"}},
        CompletionCase{"AddTakesTheFieldsOfItsList", "norvcfg --add restricted_site ", {"flag_override=", "site="}},
        CompletionCase{"KeysWithDirAndConfig", "norvcfg -config=b1.cfg --dir b1 --get posting_limits.p",
                       {"posting_limits.posts"}},
        // The words after KEY=, from the program's --choices.
        CompletionCase{"ChoiceWords", "norvcfg --set paths.user_base_type=", kUserBaseTypes},
        CompletionCase{"ChoiceWordByItsStart", "norvcfg --set paths.user_base_type=T", {"Text"}},
        CompletionCase{"ChoiceWordsOfAnEntry", "norvcfg --set infobot_response.2.type=Re",
                       {"Reply\\ and\\ forward", "Return"}},
        CompletionCase{"YesAndNo", "norvcfg --set options.cache_tables=", {"false", "true"}},
        CompletionCase{"NoWordsForAText", "norvcfg --set general.domain=", kNothing},
        CompletionCase{"ChoiceWordsOfAnAddedEntry", "norvcfg --add list_merger on=",
                       {"Disable", "From", "To"}},
        // Files after the commands that take one, and only one.
        CompletionCase{"FileToExport", "norvcfg --export bo", {"board.toml"}},
        CompletionCase{"OneFileOnly", "norvcfg --export board.toml ", kNothing},
        CompletionCase{"FileToDiff", "norvcfg --diff bo", {"board.toml"}},
        // --dry-run, like --no-mouse and --dir, may stand before or after the
        // command and its operand.
        CompletionCase{"DryRunBeforeTheCommand", "norvcfg --dry-run --set options.set_d", {"options.set_direct="}},
        CompletionCase{"DryRunBeforeTheEntry", "norvcfg --dry-run --delete address_remap.4", {"address_remap.4"}},
        CompletionCase{"DryRunBeforeTheFile", "norvcfg --import --dry-run bo", {"board.toml"}},
        CompletionCase{"DryRunBeforeTheFields", "norvcfg --add restricted_site --dry-run si", {"site="}},
        CompletionCase{"NoMouseBeforeTheKey", "norvcfg --no-mouse --get general.dom", {"general.domain"}}),
    [](const ::testing::TestParamInfo<CompletionCase>& info) { return std::string(info.param.name); });

TEST_F(NorvcfgCompletion, EveryOptionOfTheHelpAndOnlyThose) {
  const std::vector<std::string> first = Complete("norvcfg -");
  const std::vector<std::string> later = Complete("norvcfg --export -");
  for (const char* option : {"-config=", "--dir", "--no-mouse", "--export", "--import", "--edit", "--check",
                             "--diff", "--get", "--set", "--add", "--delete", "--dry-run", "--keys", "--choices",
                             "--help", "--version"})
    EXPECT_EQ(std::count(first.begin(), first.end(), option), 1) << option;
  for (const std::string& option : first) EXPECT_TRUE(option.starts_with("-")) << option;
  // Only first on the line.
  EXPECT_EQ(std::count(later.begin(), later.end(), "-config="), 0);
  EXPECT_EQ(later.size() + 1, first.size());
}

// ---- As typed at a prompt ------------------------------------------------------

using NorvcfgCompletionAtAPrompt = AtAPrompt<NorvcfgCompletion>;

TEST_F(NorvcfgCompletionAtAPrompt, TabPutsTheKeyTheWordOrTheNameOnTheLine) {
  TmuxSession tmux({"bash", "--norc", "--noprofile", "-i"}, Here());
  ASSERT_NO_FATAL_FAILURE(StartBash(tmux, "PATH=$PWD:$PATH; source " + kBashCompletion.string() + "; source " +
                                              kCompletion.string()));
  // After the Tab a "#" is typed: it shows whether a blank came with the
  // completion (a whole word) or not (a key waiting for its value).
  ExpectTabCompletes(
      tmux,
      {{"norvcfg --set paths.user_base_type=Te", "norvcfg --set paths.user_base_type=Text #"},
       {"norvcfg --set infobot_response.1.type=Rep", "norvcfg --set infobot_response.1.type=Reply\\ and\\ forward #"},
       {"norvcfg -config=te", "norvcfg -config=TEST.CFG #"},
       {"norvcfg --get restricted_site.3.fl", "norvcfg --get restricted_site.3.flag_override #"},
       {"norvcfg --get restricted_s", "norvcfg --get restricted_site#"},
       {"norvcfg --set options.set_d", "norvcfg --set options.set_direct=#"}},
      "#");
}

}  // namespace
}  // namespace norvcfg_e2e
