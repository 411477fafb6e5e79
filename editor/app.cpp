/*
 * Runs the editor from the first screen to the exit code. RunEditor sets up the video and the
 * signals, then RunSession draws the desktop, loads the record, runs the main menu, saves and
 * clears the screen. The menus are tables of texts with the function each item opens; the main
 * menu handles three items itself and enters the advanced menu from there. Each menu saves the
 * screen in a slot of its own before it draws, and what is drawn over it is taken off by restoring
 * that slot.
 */
#include "editor/app.h"

#include <cstdint>
#include <span>
#include <string>

#include "config/store.h"
#include "editor/general_screens.h"
#include "editor/grid_screens.h"
#include "editor/help.h"
#include "editor/list_screens.h"
#include "editor/screen_slots.h"
#include "editor/session.h"
#include "kit/keyboard.h"
#include "kit/mouse.h"
#include "kit/picklist.h"
#include "kit/screen.h"
#include "base/text.h"
#include "editor/theme.h"
#include "platform/console.h"

namespace editor {
namespace {

using kit::Screen;

// Eight cells long, which DrawMainScreen's split into whole patterns and a remainder depends on:
// 78 x 21 = 1638 = 204 x 8 + 6.
constexpr std::string_view kBackgroundPattern = "Norvane\xFA";
// On the bottom line, and a click on it is F1.
constexpr std::string_view kHelpHint = "F1 = Help";
// The nine characters end in column 79, so writing the hint leaves the last cell of the one-row
// window alone and does not scroll it.
constexpr int kHelpHintColumn = 71;
constexpr int kBottomRow = 25;

using ScreenProc = void (*)();

struct MenuItem {
  std::string_view text;
  ScreenProc open;  // nullptr: the menu acts on the item itself
  std::string_view help_topic;
};

// Main menu items 6 (advanced setup), 7 (information) and 8 (quit) are
// handled by the menu itself.
constexpr int kAdvancedItem = 6;
constexpr int kInformationItem = 7;
constexpr int kQuitItem = 8;
// Choice n of the list is element n - 1 here, so an item added or moved before the last three
// shifts the numbers in the constants above.
const MenuItem kMainMenu[] = {
    {"   General information", EditGeneralInformation, "MAIN"},
    {"   File and path configuration", EditFilePaths, "MAIN"},
    {"   System options", EditSystemOptions, "MAIN"},
    {"   Infobot reponse system", EditInfobotResponses, "MAIN"},
    {"   Restricted sites", EditRestrictedSites, "MAIN"},
    {"   Advanced setup options", nullptr, "MAIN"},
    {"   Information", nullptr, "MAIN"},
    {"   Quit", nullptr, "MAIN"},
};

// Each item opens a screen, so AdvancedMenu has no item numbers to keep in step. The two name
// lists share one editor and differ only in the kind passed.
const MenuItem kAdvancedMenu[] = {
    {"   Additional site addresses", EditSiteAkas, "SA"},
    {"   Ignored accounts", [] { EditNameList(NameListKind::IgnoredAccounts); }, "I"},
    {"   Encoded file permissions", [] { EditNameList(NameListKind::EncodedFilePermissions); }, "A"},
    {"   Mailbox remapping", EditMailboxRemaps, "MRM"},
    {"   Address remapping", EditAddressRemaps, "ARM"},
    {"   Mailing list mergers", EditListMergers, "M"},
    {"   Table definitions", EditTables, "T"},
    {"   Custom userid options", EditCustomUseridOptions, "UE"},
    {"   Posting limits", EditPostingLimits, "PL"},
};

// The item the main menu starts on, counted from 1. It lets the menu come back on item 6 after the
// advanced menu, where the list is built anew.
std::uint16_t LastMainChoice = 1;

constexpr Corners kMainMenuCorners{23, 7, 57, 18};
constexpr Corners kAdvancedMenuCorners{42, 10, 74, 22};
constexpr std::uint16_t kMenuCapacity = 60, kMenuWidth = 80;

// Prepares a menu but does not run it; the caller runs it and calls Done. Items are numbered from
// 1 in the order of the span.
void BuildMenu(kit::PickList& menu, std::span<const MenuItem> items, Corners corners) {
  menu.Init(kMenuCapacity, kMenuWidth);
  menu.SetHelpKey(true);
  menu.SetOpenOnClick(true);
  menu.SetMargin(1);
  SetListWindow(menu, corners, theme::kList);
  for (const MenuItem& item : items) menu.AddItem(item.text);
}

// The information box: 60 interior columns, texts centred as in a width of
// 61, a path given a blank on either side.
constexpr std::uint8_t kInfoCentreWidth = 61;
// The 60 columns less a blank on either side.
constexpr std::size_t kInfoPathWidth = 58;

// text when it fits width, otherwise its start and its end around "...": of
// a path, the top directories and the file name stay.
std::string CutInTheMiddle(std::string_view text, std::size_t width) {
  constexpr std::string_view kCut = "...";
  if (text.size() <= width) return std::string(text);
  // The end gets the odd character: at width 58, 55 are kept, 27 from the start and 28 from the
  // end. A width below 3 would wrap around here.
  const std::size_t kept = width - kCut.size();
  const std::size_t head = kept / 2;
  return std::string(text.substr(0, head)) + std::string(kCut) +
         std::string(text.substr(text.size() - (kept - head)));
}

}  // namespace

// Repaints the whole desktop, so it also serves LoadWithNotices as the way to redraw the screen.
// It leaves the window on the last few pattern cells; whatever draws next has to set its own.
void DrawMainScreen() {
  Screen().SetWindow(1, 1, 80, 25);
  kit::SetAttr(theme::kScreen);
  Screen().ClrScr();
  kit::HideCursor();

  kit::SetAttr(theme::kHelpRow);
  Screen().SetWindow(1, kBottomRow, 80, kBottomRow);
  Screen().ClrScr();
  Screen().Write(std::string(kHelpHintColumn - 1, ' ') + std::string(kHelpHint));
  // The click area is worked out from the hint's column and length, 71 to 79, so it follows a
  // change of either.
  kit::SetHelpArea(kit::ScreenArea{kHelpHintColumn, kBottomRow,
                                   kHelpHintColumn + static_cast<int>(kHelpHint.size()) - 1,
                                   kBottomRow});

  kit::SetAttr(theme::kTitleRow);
  Screen().SetWindow(1, 1, 80, 1);
  Screen().ClrScr();
  Screen().Write(base::CenterStr("Norvane Setup " + std::string(ProgramVersion), 80));

  kit::DrawWindow(1, 2, 80, 24, theme::kDesktopFrameColour, theme::kDesktopFrame);
  // The 78 x 21 interior takes 204 whole patterns; the last six cells are
  // written in a window that reaches past the interior, so that writing the
  // bottom-right cell does not scroll it.
  kit::SetAttr(theme::kDesktopPattern);
  const int cells = 78 * 21;
  const int whole = cells / static_cast<int>(kBackgroundPattern.size());
  for (int i = 0; i < whole; ++i) Screen().Write(kBackgroundPattern);
  // The column counts within the interior, which starts at screen column 2. After 1632 cells it is
  // 73 in the interior's row 21, so the window starts at column 74 of row 23 and 79 - 73 = 6
  // characters are left to write.
  const int x = Screen().WhereX();
  Screen().SetWindow(x + 1, 23, 80, 24);
  Screen().Write(kBackgroundPattern.substr(0, 79 - x));
}

// Needs slot::kMainScreen filled beforehand, since it takes its box off by restoring that slot. At
// the start it closes by itself after a pause; from the menu it waits for a key or click.
void ShowInformation(bool at_startup) {
  kit::DrawWindow(10, 7, 71, 18, theme::kInfoFrameColour, theme::kInfoFrame);
  auto centred = [](std::string_view text) {
    Screen().Write(base::CenterStr(text, kInfoCentreWidth));
    Screen().WriteLn();
  };
  kit::SetAttr(theme::kInfoProduct);
  Screen().WriteLn();
  centred("Norvane " + std::string(ProgramVersion));
  kit::SetAttr(theme::kInfoText);
  Screen().WriteLn();
  centred("Configuration editor of the Norvane mail gateway");
  centred(CutInTheMiddle(config::ConfigPath(), kInfoPathWidth));
  kit::SetAttr(theme::kInfoHints);
  Screen().WriteLn();
  centred("Press F1 on any menu or screen for help");
  centred("Esc goes back; Quit asks before it saves");

  if (at_startup)
    kit::Pause(1);
  else
    kit::ReadKeyOrClick();
  kit::RestoreScreen(slot::kMainScreen);
  // A key pressed during the pause would otherwise act on the menu that follows.
  kit::DiscardWaitingKeys();
}

// The inner loop keeps one list open while screens are opened and closed over it. The outer loop
// builds a new list each time the advanced menu returns.
void MainMenu() {
  kit::SaveScreen(slot::kMainScreen);
  ShowInformation(true);
  LastMainChoice = 1;
  for (;;) {
    kit::PickList menu;
    BuildMenu(menu, kMainMenu, kMainMenuCorners);
    menu.SetPosition(0, LastMainChoice);
    std::int16_t choice;
    for (;;) {
      choice = menu.Run();
      // Asked before the choice is acted on, so that F1 shows help for the item and does not open
      // it.
      if (menu.HelpPressed()) {
        ShowHelp(kMainMenu[choice - 1].help_topic);  // "MAIN" for every item
        continue;
      }
      if (choice == 0 || choice == kAdvancedItem || choice == kQuitItem) break;
      if (choice == kInformationItem)
        ShowInformation(false);
      else if (const ScreenProc open = kMainMenu[choice - 1].open)
        open();
    }
    menu.Done();
    LastMainChoice = static_cast<std::uint16_t>(choice);
    // The inner loop ends only with 0, 6 or 8; 0 and 8 both leave the menu, and RunSession goes on
    // to SaveOnExit either way.
    if (choice != kAdvancedItem) return;
    AdvancedMenu();
  }
}

void AdvancedMenu() {
  // A slot apart from kMainScreen, which ShowInformation still needs after this menu has closed.
  kit::SaveScreen(slot::kAdvancedMenu);
  kit::PickList menu;
  BuildMenu(menu, kAdvancedMenu, kAdvancedMenuCorners);
  for (;;) {
    const std::int16_t choice = menu.Run();
    if (menu.HelpPressed()) {
      ShowHelp(kAdvancedMenu[choice - 1].help_topic);
      continue;
    }
    if (choice == 0) break;
    if (const ScreenProc open = kAdvancedMenu[choice - 1].open) open();
  }
  menu.Done();
  kit::RestoreScreen(slot::kAdvancedMenu);
}

// Lists the main menu's items and then the advanced menu's, with the leading blanks of their
// texts. Spans allow one loop over two arrays of different length.
std::vector<MenuText> MenuTexts() {
  std::vector<MenuText> texts;
  using Items = std::span<const MenuItem>;
  for (const Items menu : {Items(kMainMenu), Items(kAdvancedMenu)})
    for (const MenuItem& item : menu) texts.push_back({item.text, item.help_topic});
  return texts;
}

void ExitProcedure() {
  // The window is widened first because ClrScr clears only the current window.
  Screen().SetWindow(1, 1, 80, 25);
  kit::SetAttr(theme::kExitScreen);
  Screen().ClrScr();
  kit::LineCursor();
  platform::TheConsole().Present();
}

int RunEditor() {
  kit::VideoInit();
  EndRescuesOnSignal();
  return RunSession();
}

// Expects the video to be set up, as RunEditor does. A failed load returns before the menu and
// SaveOnExit, so a record that was not loaded is not written back.
int RunSession() {
  DrawMainScreen();
  // On the terminal before the load, which may wait for the file.
  platform::TheConsole().Present();
  if (!LoadWithNotices(DrawMainScreen)) {
    ExitProcedure();
    return kExitNotLoaded;
  }
  MainMenu();
  // Saving comes before ExitProcedure clears the screen, and its result is kept for the exit code.
  const bool saved = SaveOnExit();
  ExitProcedure();
  return saved ? kExitNormal : kExitNotSaved;
}

}  // namespace editor
