// The commands that work on the configuration without a terminal: the
// document out and in (--export, --import), one value (--get, --set), one
// entry of a list (--add, --delete), what a save would change (--dry-run),
// what differs from another file (--diff) and the check of a file
// (--check). They load and save through the store as the editor does.
#pragma once

#include <string>

#include "editor/command_line.h"
#include "editor/text_store.h"
#include "editor/version_and_exit_codes.h"

namespace editor {

// Runs line's command on the configuration resolved already; returns the
// exit code.
int RunTextCommand(const CommandLine& line, TextOutput& output);

}  // namespace editor
