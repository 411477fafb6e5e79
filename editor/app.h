// The frame of norvcfg: from start-up to the save question and the end.
#pragma once

#include <string>
#include <string_view>

namespace editor {

inline constexpr std::string_view ProgramVersion = "3.0";

// Exit codes of the editor.
inline constexpr int kExitNormal = 0;         // saved, declined or nothing to save
inline constexpr int kExitNotSaved = 1;       // the save failed and the operator gave up, or
                                              // another program's version was kept
inline constexpr int kExitNoTerminal = 2;

// The whole run on the console: configuration path from the first
// argument, main screen, load, the menus, the save question. Returns the
// exit code.
int RunEditor(std::string_view first_argument);
// The same run once the configuration path is resolved.
int RunSession();
// After a run that ended with kExitNotSaved: why nothing was saved, for
// standard error ("cannot write /srv/norvane/NORVANE.CFG").
const std::string& NotSavedReason();

// Runs at every end of the program: the whole screen cleared in light grey,
// the underline cursor back.
void ExitProcedure();

void DrawMainScreen();
// The information box; at start-up it closes by itself after about a
// second, otherwise it waits for a key.
void ShowInformation(bool at_startup);
void MainMenu();
void AdvancedMenu();

}  // namespace editor
