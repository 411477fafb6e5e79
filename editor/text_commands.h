// The commands that work on the configuration without a terminal: the
// document out and in (--export, --import), one value (--get, --set) and
// the check of a file (--check). They load and save through the store as
// the editor does.
#pragma once

#include <string>

#include "editor/command_line.h"

namespace editor {

// Exit codes besides 0 and kExitUsage.
inline constexpr int kExitProblems = 1;    // --check found problems
inline constexpr int kExitNotDone = 1;     // the configuration could not be read or written
inline constexpr int kExitUnreadable = 2;  // --check: the file cannot be read

// What a command says: its results, and its errors and warnings.
struct TextOutput {
  std::string out;
  std::string err;
};

// Runs line's command on the configuration resolved already; returns the
// exit code.
int RunTextCommand(const CommandLine& line, TextOutput& output);

}  // namespace editor
