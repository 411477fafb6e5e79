// What norvcfg is asked to do by its command line: a table of its options,
// one row each, and the refusal of anything else before a screen opens.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace editor {

enum class Command {
  Edit,  // the screens
  Help,
  Version,
  Export,
  Import,
  Check,
  Get,
  Set,
};

// Switches of the editor's run, set by options that are no command.
struct Switches {
  bool no_mouse = false;  // leave the mouse to the terminal
};

struct CommandLine {
  // The first argument, when it carries CONFIG= (with any one character
  // before it); empty otherwise.
  std::string config_argument;
  Command command = Command::Edit;
  std::vector<std::string> operands;
  Switches switches;
  // Why the line is refused, and a hint of what was meant; both empty for a
  // line that is taken.
  std::string error;
  std::string hint;

  bool Refused() const { return !error.empty(); }
};

// arguments: without the program's name.
CommandLine ParseCommandLine(std::span<const std::string_view> arguments);

// Whether the command works on the configuration without a terminal.
bool IsTextCommand(Command command);

// The usage, with the directory the configuration lives in.
std::string Usage(std::string_view config_directory);

}  // namespace editor
