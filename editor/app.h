// The frame of norvcfg: from start-up to the save question and the end.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/version_and_exit_codes.h"

namespace editor {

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
// the menus show them, with the help topic F1 passes on each: what the help
// file and the text form's document are checked against, which would
// otherwise write every item out again.
struct MenuText {
  std::string_view text;
  std::string_view help_topic;
};
std::vector<MenuText> MenuTexts();

}  // namespace editor
