// The commands that work on the configuration without a terminal: the
// document out and in (--export, --import), one value (--get, --set) and
// the check of a file (--check). They load and save through the store as
// the editor does.
#pragma once

#include <string>

#include "editor/command_line.h"
#include "editor/version_and_exit_codes.h"

namespace editor {

// What a command says: its results, and its errors and warnings.
struct TextOutput {
  std::string out;
  std::string err;
};

// Runs line's command on the configuration resolved already; returns the
// exit code.
int RunTextCommand(const CommandLine& line, TextOutput& output);

}  // namespace editor
