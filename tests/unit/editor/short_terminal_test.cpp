// Every screen of the editor on a terminal of 24 rows, which shows rows 2
// to 25 with row 1 folded into row 2: each menu item of both menus, their
// help, an entry window of every list, the information box and the message
// boxes. Row 1 holds nothing but the title, and the title shows on every
// screen that has it.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "editor/app.h"
#include "base/text.h"
#include "platform/keys.h"
#include "platform/title_fold.h"
#include "tests/unit/editor/editor_fixture.h"

namespace editor_test {
namespace {

namespace key = platform::key;
using platform::kColumns;
using platform::kScreenBytes;

// What a menu item opens, and the keys that show all of it, its help on F1
// included, and close it again.
enum class Opens { Form, List, NameList, Box };
constexpr Opens kMainItems[] = {Opens::Form, Opens::Form, Opens::Form, Opens::List, Opens::List,
                                Opens::Form /* not run: the advanced menu */, Opens::Box};
constexpr Opens kAdvancedItems[] = {Opens::Form, Opens::NameList, Opens::NameList,
                                    Opens::Form, Opens::Form,     Opens::List,
                                    Opens::List, Opens::Form,     Opens::Form};

std::vector<std::uint16_t> KeysFor(Opens opens) {
  switch (opens) {
    // Help over the form, then closed.
    case Opens::Form: return {key::Enter, key::F1, key::Esc, key::Esc};
    // Help over the list, a new entry's window with its help, all closed.
    case Opens::List: return {key::Enter, key::F1, key::Esc, key::Ins, key::F1, key::Esc, key::Esc, key::Esc};
    // A name's window has no help.
    case Opens::NameList: return {key::Enter, key::F1, key::Esc, key::Ins, key::Esc, key::Esc};
    case Opens::Box: return {key::Enter, key::OfChar('x')};
  }
  return {};
}

std::string Trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

class ShortTerminal : public EditorTest {
 protected:
  void Type(const std::vector<std::uint16_t>& keystrokes) {
    for (std::uint16_t keystroke : keystrokes) keys.Type(keystroke);
  }
  void ToItem(std::size_t item) {
    Keys({key::Home});
    for (std::size_t down = 0; down < item; ++down) Keys({key::Down});
  }
  // Every item of both menus, each menu's help, then Esc and N to the save
  // question; the configuration is an empty keyword text, so that it is
  // new ("Creating new configuration") and every list starts empty.
  void VisitEveryScreen() {
    WriteFile("NORVANE.CFG", "");
    KeyAfterNotices(key::F1);
    Keys({key::Esc});
    for (std::size_t item = 0; item < std::size(kMainItems); ++item) {
      if (item == 5) continue;  // the advanced menu, below
      ToItem(item);
      Type(KeysFor(kMainItems[item]));
    }
    ToItem(5);
    Keys({key::Enter});
    for (std::size_t item = 0; item < std::size(kAdvancedItems); ++item) {
      ToItem(item);
      Keys({key::F1, key::Esc});  // the item's help in the menu
      Type(KeysFor(kAdvancedItems[item]));
    }
    Keys({key::Esc, key::Esc, key::OfChar('N')});
    editor::RunSession();
    ASSERT_EQ(keys.Remaining(), 0u);
  }
};

TEST_F(ShortTerminal, RowOneHoldsOnlyTheTitleAndTheTitleShowsInTheTopFrameLine) {
  VisitEveryScreen();
  const std::string title = "Norvane Setup " + std::string(editor::ProgramVersion);
  ASSERT_TRUE(WasShown("Creating new configuration"));
  ASSERT_TRUE(WasShown("Save changes?"));
  int with_title = 0, help_viewers = 0;
  for (const platform::ScreenModel& screen : recorder.screens) {
    const std::string row1 = Trimmed(RowOf(screen, 1));
    if (row1.empty()) continue;  // before the main screen, and after the end
    ASSERT_EQ(row1, title) << TextOf(screen);
    ++with_title;
    if (RowOf(screen, 2).find(" Help ") != std::string::npos) ++help_viewers;

    std::array<std::uint8_t, kScreenBytes> shown;
    std::copy_n(screen.Memory(), kScreenBytes, shown.begin());
    platform::FoldTitleRow(shown.data());
    std::string row2;
    for (int column = 0; column < kColumns; ++column) row2 += static_cast<char>(shown[(kColumns + column) * 2]);
    EXPECT_NE(row2.find(" " + title + " "), std::string::npos) << row2 << "\n" << TextOf(screen);
  }
  // At least one screen of the help viewer for each F1: the main menu's, its
  // five screens', the nine advanced items' in their menu and on their
  // screens, and the four entry windows' that have help.
  EXPECT_GE(help_viewers, 1 + 5 + 9 + 9 + 4);
  EXPECT_GT(with_title, help_viewers);
}

}  // namespace
}  // namespace editor_test
