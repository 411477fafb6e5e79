// norvcfg's command line without a terminal: what each line asks for, and
// every line that is refused with what was probably meant.
#include "editor/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace editor {
namespace {

struct LineCase {
  std::vector<std::string_view> arguments;
  Command command;
  std::vector<std::string> operands;
  std::string config_argument;
};

std::string Joined(const std::vector<std::string_view>& arguments) {
  std::string text;
  for (std::string_view a : arguments) text += std::string(a) + " ";
  return text;
}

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
  };
  for (const LineCase& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_FALSE(line.Refused()) << Joined(c.arguments) << line.error;
    EXPECT_EQ(line.command, c.command) << Joined(c.arguments);
    EXPECT_EQ(line.operands, c.operands) << Joined(c.arguments);
    EXPECT_EQ(line.config_argument, c.config_argument) << Joined(c.arguments);
  }
}

struct RefusedCase {
  std::vector<std::string_view> arguments;
  std::string_view error;  // a part of it
  std::string hint;
};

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
  };
  for (const RefusedCase& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    ASSERT_TRUE(line.Refused()) << Joined(c.arguments);
    EXPECT_NE(line.error.find(c.error), std::string::npos) << Joined(c.arguments) << ": " << line.error;
    EXPECT_EQ(line.hint, c.hint) << Joined(c.arguments);
  }
}

TEST(CommandLine, TheUsageNamesEveryOptionWithinEightyColumns) {
  const std::string usage = Usage("/srv/norvane/");
  for (const char* part : {"/srv/norvane/NORVANE.CFG", "-config=NAME", "--export [FILE]", "--import FILE",
                           "--check [FILE]", "--get KEY", "--set KEY=VALUE...", "-h, --help", "--version",
                           "Exit status:", "a text\nlonger than its field is cut, a flag that is none (E9) is No"})
    EXPECT_NE(usage.find(part), std::string::npos) << part;
  std::size_t start = 0;
  for (std::size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 79u) << usage.substr(start, end - start);
}

TEST(CommandLine, OnlyTheTextCommandsRunWithoutATerminal) {
  for (Command command : {Command::Export, Command::Import, Command::Check, Command::Get, Command::Set})
    EXPECT_TRUE(IsTextCommand(command));
  for (Command command : {Command::Edit, Command::Help, Command::Version}) EXPECT_FALSE(IsTextCommand(command));
}

}  // namespace
}  // namespace editor
