// norvcfg's command line without a terminal: what each line asks for, and
// every line that is refused with what was probably meant.
#include "editor/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace editor {
namespace {

// Pins down how a command line is read, from the words typed to the command they select. Most of
// the tests are tables of rows: each row goes through ParseCommandLine, and the result is compared
// with the command, operands, switches, or the error and hint that the row expects. The usage
// tests split the generated text into lines and search or compare it, and the last two check the
// predicates that sort commands by what they need to run. The tests share no state, so a row or a
// test can be added without regard to order.
struct LineCase {
  std::vector<std::string_view> arguments;
  Command command;
  // What remains for the command once switches and their words are taken out, in the order typed.
  std::vector<std::string> operands;
  // The whole word as typed, first character and letter case included; empty when the line names
  // no configuration.
  std::string config_argument;
};

// Words a failing row for the test log. Every argument is followed by a space, so the parser's
// error can be appended directly, and an empty argument shows only as an extra space.
std::string Joined(const std::vector<std::string_view>& arguments) {
  std::string text;
  for (std::string_view a : arguments) text += std::string(a) + " ";
  return text;
}

// A line without a command word means Edit, even when it carries -config= or --dir. In the last
// row --dir and its word stand between two operands, and the operands must still come out as a=1
// and b=2. The directory itself is not compared here but in the --dir test.
TEST(CommandLine, TakesTheCommandsWithTheirOperands) {
  const LineCase cases[] = {
      {{}, Command::Edit, {}, ""},
      {{"-config=test.cfg"}, Command::Edit, {}, "-config=test.cfg"},
      {{"/CONFIG=TEST.CFG"}, Command::Edit, {}, "/CONFIG=TEST.CFG"},
      {{"xconfig=a"}, Command::Edit, {}, "xconfig=a"},  // any first character
      {{"--help"}, Command::Help, {}, ""},
      {{"-h"}, Command::Help, {}, ""},
      {{"--version"}, Command::Version, {}, ""},
      {{"--export"}, Command::Export, {}, ""},
      {{"--export", "-"}, Command::Export, {"-"}, ""},
      {{"-config=b.cfg", "--export", "board.toml"}, Command::Export, {"board.toml"}, "-config=b.cfg"},
      {{"--import", "-"}, Command::Import, {"-"}, ""},
      {{"--check"}, Command::Check, {}, ""},
      {{"--check", "OLD.CFG"}, Command::Check, {"OLD.CFG"}, ""},
      {{"--get", "general.domain"}, Command::Get, {"general.domain"}, ""},
      {{"--set", "a=1", "b=2"}, Command::Set, {"a=1", "b=2"}, ""},
      {{"--add", "restricted_site", "site=FOO", "flag_override=B3"}, Command::Add,
       {"restricted_site", "site=FOO", "flag_override=B3"}, ""},
      {{"--delete", "restricted_site.2"}, Command::Delete, {"restricted_site.2"}, ""},
      {{"--diff", "NORVANE.BAK"}, Command::Diff, {"NORVANE.BAK"}, ""},
      {{"-config=b.cfg", "--edit"}, Command::EditDocument, {}, "-config=b.cfg"},
      {{"--keys"}, Command::Keys, {}, ""},
      {{"--choices", "paths.user_base_type"}, Command::Choices, {"paths.user_base_type"}, ""},
      // --dir goes with any command, anywhere after -config=.
      {{"--dir", "/srv/b1"}, Command::Edit, {}, ""},
      {{"-config=b.cfg", "--dir", "/srv/b1", "--get", "general.domain"}, Command::Get, {"general.domain"},
       "-config=b.cfg"},
      {{"--export", "--dir", "/srv/b1"}, Command::Export, {}, ""},
      {{"--set", "a=1", "--dir", "/srv/b1", "b=2"}, Command::Set, {"a=1", "b=2"}, ""},
  };
  for (const LineCase& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    // EXPECT rather than ASSERT, so one bad row does not hide the results of the rows after it.
    EXPECT_FALSE(line.Refused()) << Joined(c.arguments) << line.error;
    EXPECT_EQ(line.command, c.command) << Joined(c.arguments);
    EXPECT_EQ(line.operands, c.operands) << Joined(c.arguments);
    EXPECT_EQ(line.config_argument, c.config_argument) << Joined(c.arguments);
  }
}

struct RefusedCase {
  std::vector<std::string_view> arguments;
  std::string_view error;  // a part of it
  // Compared whole, unlike the error, so an empty hint requires that the parser offers none.
  std::string hint;
};

TEST(CommandLine, DirTakesTheWordAfterItWhateverItIs) {
  struct DirCase {
    std::vector<std::string_view> arguments;
    // Tells a line without --dir (nullopt) from one whose --dir is followed by an empty word,
    // which is accepted as an empty directory.
    std::optional<std::string> directory;
  };
  const DirCase cases[] = {
      {{}, std::nullopt},
      {{"--export"}, std::nullopt},
      {{"--dir", "/srv/b1"}, "/srv/b1"},
      {{"--dir", "boards/b 2", "--check"}, "boards/b 2"},
      {{"--dir", "-x"}, "-x"},  // a directory named so; none that exists is refused later
      {{"--dir", ""}, ""},
      {{"--no-mouse", "--dir", "--export"}, "--export"},
  };
  for (const DirCase& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_FALSE(line.Refused()) << Joined(c.arguments) << line.error;
    EXPECT_EQ(line.switches.directory, c.directory) << Joined(c.arguments);
  }
  // Reading goes on normally after the directory word, so a switch behind it still counts.
  EXPECT_TRUE(ParseCommandLine(std::vector<std::string_view>{"--dir", "a", "--no-mouse"}).switches.no_mouse);
}

// The -config= form takes exactly one character before "config=": CONFIG=TEST.CFG has none and
// --config=test.cfg has two, so both are refused, with a hint that keeps the name as typed. A bare
// name ending in .cfg, in either case, gets the same hint; "edit" has no such ending and gets
// none.
TEST(CommandLine, RefusesWhatItDoesNotUnderstandAndHintsAtWhatWasMeant) {
  const RefusedCase cases[] = {
      {{"TEST.CFG"}, "unexpected argument \"TEST.CFG\"", "did you mean -config=TEST.CFG?"},
      {{"norvane.cfg"}, "unexpected argument", "did you mean -config=norvane.cfg?"},
      {{"CONFIG=TEST.CFG"}, "unexpected argument", "did you mean -config=TEST.CFG?"},
      {{"--config=test.cfg"}, "unknown option \"--config=test.cfg\"", "did you mean -config=test.cfg?"},
      {{"edit"}, "unexpected argument \"edit\"", ""},
      {{"/srv/norvane/TEST.CFG"}, "unexpected argument", ""},  // -config= takes no directory
      {{"--helpme"}, "unknown option \"--helpme\"", ""},
      {{"-x"}, "unknown option", ""},
      {{"--export", "-config=a.cfg"}, "must come first", ""},
      {{"--export", "a.toml", "b.toml"}, "unexpected argument \"b.toml\"", ""},
      {{"--help", "me"}, "unexpected argument \"me\"", ""},
      {{"--import"}, "--import needs FILE", ""},
      {{"--get"}, "--get needs KEY", ""},
      {{"--set"}, "--set needs KEY=VALUE...", ""},
      {{"--export", "--import", "a"}, "--export and --import cannot go together", ""},
      {{"--diff"}, "--diff needs FILE", ""},
      {{"--add"}, "--add needs LIST FIELD=VALUE...", ""},
      {{"--delete"}, "--delete needs LIST.N", ""},
      {{"--delete", "a.1", "a.2"}, "unexpected argument \"a.2\"", ""},
      {{"--edit", "board.toml"}, "unexpected argument \"board.toml\"", ""},
      {{"--edit", "--export"}, "--edit and --export cannot go together", ""},
      {{"--dry-run"}, "--dry-run goes with --import, --set, --add or --delete", ""},
      {{"--dry-run", "--get", "general.domain"}, "--dry-run goes with", ""},
      {{"--diff", "a.cfg", "--dry-run"}, "--dry-run goes with", ""},
      {{"--dry-run", "--edit"}, "--dry-run goes with", ""},
      {{"--dir"}, "--dir needs DIR", ""},
      {{"--export", "--dir"}, "--dir needs DIR", ""},
      {{"--dir", "a", "--dir", "b"}, "--dir is given twice", ""},
      {{"--choices"}, "--choices needs KEY", ""},
      {{"--keys", "general"}, "unexpected argument \"general\"", ""},
      {{"--keys", "--get", "general"}, "--keys and --get cannot go together", ""},
  };
  for (const RefusedCase& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    // ASSERT stops the test here, since the error and hint checked below have meaning only for a
    // refused line.
    ASSERT_TRUE(line.Refused()) << Joined(c.arguments);
    EXPECT_NE(line.error.find(c.error), std::string::npos) << Joined(c.arguments) << ": " << line.error;
    EXPECT_EQ(line.hint, c.hint) << Joined(c.arguments);
  }
}

TEST(CommandLine, DryRunPreviewsTheCommandsThatSaveWhereverItStands) {
  // Only the first row spells out its type: the element type of the list is deduced from it, and
  // the bare braces of the other rows cannot supply one.
  for (const std::vector<std::string_view>& arguments :
       {std::vector<std::string_view>{"--dry-run", "--set", "a=1"}, {"--set", "a=1", "--dry-run"},
        {"--import", "-", "--dry-run"}, {"-config=b.cfg", "--dry-run", "--add", "l", "f=v"},
        {"--dry-run", "--delete", "l.1"}}) {
    const CommandLine line = ParseCommandLine(arguments);
    EXPECT_FALSE(line.Refused()) << Joined(arguments) << line.error;
    EXPECT_TRUE(line.switches.dry_run) << Joined(arguments);
  }
  // The switch is off unless given, so a plain --set really saves.
  EXPECT_FALSE(ParseCommandLine(std::vector<std::string_view>{"--set", "a=1"}).switches.dry_run);
}

// Each line of text, without its line end.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Only text that ends in a line feed becomes a line: "a\n\nb" gives "a" and "", and "b" is
  // dropped. A usage text must therefore end in a line feed for its last line to be checked.
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

TEST(CommandLine, TheUsageNamesEveryOptionWithinEightyColumns) {
  // The directory is passed with its closing slash, and the file name is expected straight after
  // it.
  const std::string usage = Usage(config::DirectoryNamedBy::Program, "/srv/norvane/");
  // The last part contains a line feed, so rewrapping that paragraph of the usage fails this test
  // even if the words stay the same.
  for (const char* part : {"/srv/norvane/NORVANE.CFG", "-config=NAME", "--export [FILE]", "--import FILE",
                           "--check [FILE]", "--get KEY", "--set KEY=VALUE...", "--add LIST FIELD=VALUE...",
                           "--delete LIST.N", "--diff FILE", "--dry-run", "--edit", "-h, --help", "--version",
                           "--dir DIR", "NORVANE_DIR=DIR", "--keys", "--choices KEY", "Exit status:",
                           "a text\nlonger than its field is cut, a flag that is none (E9) is No"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  // Size counts bytes, which equal columns as long as the text is plain ASCII.
  for (const std::string& line : LinesOf(usage)) EXPECT_LE(line.size(), 79u) << line;
}

TEST(CommandLine, TheUsageSaysWhoNamedTheDirectoryTheConfigurationLivesIn) {
  const struct {
    config::DirectoryNamedBy by;
    const char* says;
  } cases[] = {
      {config::DirectoryNamedBy::Program, "The configuration lives in the directory of this program:\n"},
      {config::DirectoryNamedBy::Option, "The configuration lives in the directory --dir names:\n"},
      {config::DirectoryNamedBy::Environment, "The configuration lives in the directory NORVANE_DIR names:\n"},
      {config::DirectoryNamedBy::Build, "The configuration lives in the gateway directory of this build:\n"},
  };
  for (const auto& c : cases) {
    const std::string usage = Usage(c.by, "/srv/b1/");
    // Sentence and path are searched as one string, so the path must stand on the very next line,
    // indented by two spaces.
    EXPECT_NE(usage.find(std::string(c.says) + "  /srv/b1/NORVANE.CFG\n"), std::string::npos) << usage;
  }
}

TEST(CommandLine, TheShortUsageIsTheUsageLinesAndWhereToReadMore) {
  const std::string usage = Usage(config::DirectoryNamedBy::Program, "/srv/norvane/");
  const std::vector<std::string> lines = LinesOf(ShortUsage());
  // Guarantees that back() has a line to return and that at least two usage lines are compared
  // below.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.back(), "norvcfg --help tells more");
  // The same lines the whole usage begins with, and no more than a screenful.
  const std::vector<std::string> whole = LinesOf(usage);
  // Stops before the last line, which is the pointer to --help and has no counterpart in the whole
  // usage.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i], whole[i]);
  // With five short lines, whole[0] to whole[3] have matched and whole[4] must be blank. A usage
  // line added to the whole text alone would land there and fail.
  EXPECT_TRUE(whole[lines.size() - 1].empty()) << "the usage lines end where the whole usage goes on";
  EXPECT_LE(lines.size(), 8u);
  EXPECT_GT(whole.size(), 3 * lines.size());
}

TEST(CommandLine, OnlyTheTextCommandsRunWithoutATerminal) {
  // The commands are listed by hand, so a new one is checked only once it is added to this list or
  // the one below.
  for (Command command : {Command::Export, Command::Import, Command::Check, Command::Get, Command::Set,
                          Command::Add, Command::Delete, Command::Diff, Command::Keys, Command::Choices})
    EXPECT_TRUE(IsTextCommand(command));
  // --edit needs a terminal on standard input, as the screens need one.
  for (Command command : {Command::Edit, Command::EditDocument, Command::Help, Command::Version})
    EXPECT_FALSE(IsTextCommand(command));
}

TEST(CommandLine, TheEditorAndTheCommandsOnTheConfigurationUseTheGatewayDirectory) {
  for (Command command : {Command::Edit, Command::Export, Command::Import, Command::Check, Command::Get, Command::Set})
    EXPECT_TRUE(UsesGatewayDirectory(command));
  // Keys and Choices are text commands too, yet need no gateway directory: the two predicates are
  // independent, and one cannot be derived from the other.
  for (Command command : {Command::Help, Command::Version, Command::Keys, Command::Choices})
    EXPECT_FALSE(UsesGatewayDirectory(command));
}

}  // namespace
}  // namespace editor
