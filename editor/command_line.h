// What norvcfg is asked to do by its command line: a table of its options,
// one row each, and the refusal of anything else before a screen opens.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/gateway_directory.h"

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
  Add,
  Delete,
  Diff,
  EditDocument,  // the document, in the user's text editor
  Keys,     // the keys of the document
  Choices,  // the words a key takes
};

// Switches of the run, set by options that are no command.
struct Switches {
  bool no_mouse = false;  // leave the mouse to the terminal
  bool dry_run = false;   // print the changes a save would make, and save nothing
  std::optional<std::string> directory;  // --dir: the gateway directory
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

// Whether the command runs without a terminal and answers on standard
// output: those on the configuration, and those on its document's keys.
bool IsTextCommand(Command command);
// Whether the command works on the configuration in the gateway directory:
// the editor and the text commands, not those that tell of the document's
// keys alone (--keys, --choices).
bool UsesGatewayDirectory(Command command);

// The usage lines alone, as a refused command line is answered.
std::string ShortUsage();
// The whole usage, with the directory the configuration lives in (ending in
// "/") and who named it.
std::string Usage(config::DirectoryNamedBy named_by, std::string_view config_directory);

}  // namespace editor
