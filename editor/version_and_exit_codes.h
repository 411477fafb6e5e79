// What norvcfg tells the world outside its screens: its version, and the
// exit codes of the editor and of its commands.
#pragma once

#include <string_view>

namespace editor {

inline constexpr std::string_view ProgramVersion = "3.0";

// Of every run.
inline constexpr int kExitNormal = 0;  // saved, declined or nothing to save; a command done
inline constexpr int kExitUsage = 2;   // a command line refused; of a command, also a document,
                                       // a key or a value refused
// Of the editor.
inline constexpr int kExitNotSaved = 1;  // the save failed and the operator gave up, or
                                         // another program's version was kept
inline constexpr int kExitNotLoaded = 1;  // the file is held or cannot be read, and the
                                          // operator gave up: nothing was written
inline constexpr int kExitNoTerminal = 2;
// Of the commands.
inline constexpr int kExitProblems = 1;    // --check found problems
inline constexpr int kExitNotDone = 1;     // the configuration could not be read or written
inline constexpr int kExitUnreadable = 2;  // --check: the file cannot be read

}  // namespace editor
