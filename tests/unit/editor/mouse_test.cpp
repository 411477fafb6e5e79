// The editor's screens under the mouse, on the memory console: the menus,
// a list, a form whose fields complete themselves, and the help.
#include <stdlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "config/store.h"
#include "editor/app.h"
#include "editor/general_screens.h"
#include "editor/list_screens.h"
#include "kit/mouse.h"
#include "platform/keys.h"
#include "tests/unit/editor/editor_fixture.h"

namespace editor_test {
namespace {

namespace key = platform::key;
using platform::key::OfChar;
auto& c = config::TheConfig;

// Well after every timed notice of the start-up, and between two clicks
// that are no double click.
constexpr int kAfterNotices = 10000;
constexpr int kSlow = 1000;
constexpr int kFast = 100;

// Screen rows of main menu item n and advanced menu item n, and a column of
// each menu.
int MainMenuRow(int item) { return 8 + item; }
int AdvancedMenuRow(int item) { return 11 + item; }
constexpr int kMainMenuColumn = 30, kAdvancedMenuColumn = 50;
// A cell of the background pattern, outside every menu and list.
constexpr int kBackgroundColumn = 5, kBackgroundRow = 22;
constexpr int kHelpHintColumn = 75, kBottomRow = 25;

class EditorMouseTest : public EditorTest {
 protected:
  // The help file that ships beside the program, for the help it shows.
  void InstallHelpFile() {
    const char* bin = getenv("NORVANE_BIN");
    ASSERT_NE(bin, nullptr) << "NORVANE_BIN names the directory of the programs";
    std::ifstream help(std::string(bin) + "/NORVCFG.HLP", std::ios::binary);
    WriteFile("NORVCFG.HLP", std::string(std::istreambuf_iterator<char>(help), {}));
  }
  void TearDown() override {
    kit::SetHelpArea(std::nullopt);
    EditorTest::TearDown();
  }
};

TEST_F(EditorMouseTest, TheMenusOpenOnAClickAndAClickOnTheBackgroundGoesBack) {
  InstallHelpFile();
  keys.Click(kMainMenuColumn, MainMenuRow(6), kAfterNotices);  // Advanced setup options
  keys.Click(kAdvancedMenuColumn, AdvancedMenuRow(2), kSlow);  // Ignored accounts
  keys.Click(kBackgroundColumn, kBackgroundRow, kSlow);        // closes the list
  keys.Click(kBackgroundColumn, kBackgroundRow, kSlow);        // closes the menu
  keys.Click(kHelpHintColumn, kBottomRow, kSlow);              // F1 = Help
  keys.Click(kMainMenuColumn, 1, kSlow);                       // outside the help
  keys.Click(kMainMenuColumn, MainMenuRow(8), kSlow);          // Quit
  Keys({OfChar('N')});
  EXPECT_EQ(editor::RunSession(), editor::kExitNormal);

  EXPECT_TRUE(WasShown("Additional site addresses"));
  EXPECT_TRUE(WasShown(" Ignored Accounts "));
  EXPECT_TRUE(WasShown("The main menu"));  // the MAIN help topic
  EXPECT_TRUE(WasShown("Save changes? "));
  EXPECT_EQ(keys.Remaining(), 0u);
}

TEST_F(EditorMouseTest, ADoubleClickOpensTheInformationOnceAndItClosesOnTheNextClick) {
  keys.Click(kMainMenuColumn, MainMenuRow(7), kAfterNotices);
  keys.Click(kMainMenuColumn, MainMenuRow(7), kFast);
  keys.Click(kBackgroundColumn, kBackgroundRow, kSlow);
  Keys({key::Esc, OfChar('N')});
  EXPECT_EQ(editor::RunSession(), editor::kExitNormal);
  // Counted back from the save question: the wait for Esc in the menu, and
  // before it the wait for the click that closed the box. Had the second
  // click of the double closed it, that click would have quit the menu.
  std::size_t save = recorder.screens.size();
  while (save > 0 && TextOf(recorder.screens[save - 1]).find("Save changes?") == std::string::npos)
    --save;
  ASSERT_GE(save, 3u);
  constexpr std::string_view kBox = "Configuration editor of the Norvane mail gateway";
  EXPECT_EQ(TextOf(recorder.screens[save - 2]).find(kBox), std::string::npos);
  EXPECT_NE(TextOf(recorder.screens[save - 3]).find(kBox), std::string::npos);
  EXPECT_EQ(keys.Remaining(), 0u);
}

// The list of restricted sites, frame (18,5)-(62,20) with a margin row:
// row r of the list is screen row 6 + r.
TEST_F(EditorMouseTest, ADoubleClickOpensAListEntryAndABackgroundClickClosesTheList) {
  std::memset(&c, 0, sizeof c);
  for (const char* site : {"ONE", "TWO", "THREE", "FOUR"})
    c.RestrictedSites[c.RestrictedSiteCount++].Site.Set(site);
  keys.Click(30, 6 + 3);
  keys.Click(30, 6 + 3, kFast);
  keys.Click(kBackgroundColumn, kBackgroundRow, kSlow);  // closes the entry's window
  keys.Click(kBackgroundColumn, kBackgroundRow, kSlow);  // and then the list
  editor::EditRestrictedSites();
  EXPECT_TRUE(WasShown("Restrict      : THREE"));
  EXPECT_EQ(keys.Remaining(), 0u);
}

// General information in its frame from (8,7): field row r is screen row
// 7 + r, values from screen column 28.
TEST_F(EditorMouseTest, AClickOnAFieldCompletesTheAddressBeingEditedBeforeTheCursorMoves) {
  std::memset(&c, 0, sizeof c);
  c.SiteAddress.Set("2:250/100");
  constexpr int kValueColumn = 28;
  constexpr int kDomainRow = 7 + 2, kUucpRow = 7 + 5;
  keys.Click(kValueColumn, kUucpRow);
  TypeText("5");
  keys.Click(kValueColumn + 5, kDomainRow, kSlow);
  TypeText("Example.ORG\r");
  Keys({key::Esc});
  editor::EditGeneralInformation();
  EXPECT_EQ(c.UucpAddress.Str(), "2:250/5");
  EXPECT_EQ(c.Domain.Str(), "example.org");

  // The wait for the first letter of the domain: the address is complete,
  // and the cursor is in the domain.
  const std::size_t waits = recorder.screens.size();
  ASSERT_GE(waits, 14u);  // 11 letters, Enter and Esc after it
  const platform::ScreenModel& typing = recorder.screens[waits - 13];
  EXPECT_EQ(RowOf(typing, kUucpRow, kValueColumn, kValueColumn + 6), "2:250/5");
  EXPECT_EQ(typing.CursorRow(), kDomainRow);
}

}  // namespace
}  // namespace editor_test
