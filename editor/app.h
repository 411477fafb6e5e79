// The frame of norvcfg: from start-up to the save question and the end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace editor {

inline constexpr std::string_view ProgramVersion = "3.0";

// Exit codes of the editor.
inline constexpr int kExitNormal = 0;         // saved, declined or nothing to save
inline constexpr int kExitNotSaved = 1;       // the save failed and the operator gave up, or
                                              // another program's version was kept
inline constexpr int kExitNoTerminal = 2;

// The whole run on the console, once the configuration path is resolved:
// main screen, load, the menus, the save question. Returns the exit code.
int RunEditor();
// The same run on a console that is set up already (the tests').
int RunSession();

// Runs at every end of the program: the whole screen cleared in light grey,
// the underline cursor back.
void ExitProcedure();

void DrawMainScreen();
// The information box; at start-up it closes by itself after about a
// second, otherwise it waits for a key.
void ShowInformation(bool at_startup);
void MainMenu();
void AdvancedMenu();

// The items of the main menu, then of the advanced setup options menu, as
// the menus show them, with the help topic F1 passes on each.
struct MenuText {
  std::string_view text;
  std::string_view help_topic;
};
std::vector<MenuText> MenuTexts();

}  // namespace editor
