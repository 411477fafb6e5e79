/*
 * Runs a kit::PickList on the memory console and checks what Run returns, where the bar and the
 * scroll offset end up, and which characters and colours reach the screen. A test builds the list,
 * queues its keys and only then calls Run, which reads them until one ends the run; position and
 * end flags are read from the list afterwards. Two tables drive the key tests, one for keys that
 * move and one for keys that end the run. The redraw tests put a recording sink in place of the
 * usual one, to price each key in cells written.
 */
#include "kit/picklist.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "base/text.h"
#include "platform/keys.h"
#include "tests/support/memory_console.h"

namespace {

namespace key = platform::key;
using testsupport::MemoryConsoleTest;

// Keypad codes of the cursor block (character 0), next to the grey ones.
constexpr std::uint16_t kPadUp = 0x4800, kPadDown = 0x5000, kPadHome = 0x4700, kPadEnd = 0x4F00;
constexpr std::uint16_t kPadPgUp = 0x4900, kPadPgDn = 0x5100, kPadIns = 0x5200, kPadDel = 0x5300;
// An extended key the list has no use for. It stands for the keys that end nothing and move
// nothing yet still cause some drawing, unlike a plain character, which is dropped.
constexpr std::uint16_t kF2 = 0x3C00;

// Remembers, at every key wait, how many cells had been written so far and
// what the screen showed: the difference between two waits is what one key
// cost.
class RecordingSink : public platform::ScreenSink {
 public:
  // The counter is a running total, so it is stored as it stands and subtracted later. The screen
  // is stored by value, because the list goes on drawing into the model after the wait.
  void Present(const platform::ScreenModel& screen, platform::CursorShape) override {
    cells.push_back(screen.CellsWritten());
    screens.push_back(screen);
  }
  // Key n, counted from 0, is read after wait n, so its drawing shows up at wait n + 1. The key
  // that ends the run has no wait after it, and asking for its cost makes at() throw.
  std::uint64_t CostOfKey(std::size_t n) const { return cells.at(n + 1) - cells.at(n); }

  std::vector<std::uint64_t> cells;
  std::vector<platform::ScreenModel> screens;
};

class PickListTest : public MemoryConsoleTest {
 protected:
  // Done also runs here for tests that never called Init on this list and for one that has already
  // called Done, so it has to accept both.
  void TearDown() override {
    list.Done();
    MemoryConsoleTest::TearDown();
  }

  // A list of count items "Item n" whose list area has the given visible
  // rows (margin 1, frame from column 10 to 40, top row 2).
  void MakeList(int count, int rows, bool scroll_mode = false) {
    list.Init(250, 80);
    list.SetMargin(1);
    // The bottom row is the top row 2, plus the list rows, two margin rows and the frame's own
    // row. With 8 rows the frame ends on row 13, its interior is rows 3 to 12 and the list area
    // rows 4 to 11; with 19 rows the frame ends on row 24.
    list.SetWindow(10, 2, 40, static_cast<std::uint8_t>(2 + rows + 3), 1, 15, 7, 11);
    list.SetScrollMode(scroll_mode);
    for (int i = 1; i <= count; ++i) list.AddItem("Item " + std::to_string(i));
  }

  kit::PickList list;
};

// --- Init, AddItem, SetItem -------------------------------------------------

TEST_F(PickListTest, InitCapacityAndWidth) {
  struct Case {
    std::uint16_t max_items, width, capacity, item_width;
  };
  // Zero picks a default, 255 items or 160 characters, while a value above the limit is cut to it:
  // 5000 items become 2000 and a width of 300 becomes 160. Values from 1 up to the limits are
  // taken as given.
  const Case cases[] = {
      {0, 0, 255, 160}, {5000, 300, 2000, 160}, {3, 80, 3, 80}, {2000, 160, 2000, 160},
      {200, 100, 200, 100}, {1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    kit::PickList l;
    l.Init(c.max_items, c.width);
    EXPECT_TRUE(l.Ready());
    EXPECT_EQ(l.Capacity(), c.capacity) << c.max_items;
    EXPECT_EQ(l.ItemWidth(), c.item_width) << c.width;
    EXPECT_EQ(l.ItemCount(), 0);
    l.Done();
    EXPECT_FALSE(l.Ready());
  }
}

TEST_F(PickListTest, AddItemStopsAtCapacityAndCutsToWidth) {
  list.Init(3, 80);
  list.AddItem("one");
  list.AddItem("two");
  list.AddItem(std::string(100, 'x'));
  // The list is full at three items, so this one is dropped without changing the count or the
  // items already there.
  list.AddItem("four");
  EXPECT_EQ(list.ItemCount(), 3);
  EXPECT_EQ(list.Item(1), "one");
  EXPECT_EQ(list.Item(3), std::string(80, 'x'));
}

// What counts is the number of items added, not the capacity: with two items in a list of five,
// index 3 is refused although there is room for it. Index 0 is refused too, as items count from 1.
// A replacement text is cut to the item width just as an added one is.
TEST_F(PickListTest, SetItemReplacesOnlyItemsInUse) {
  list.Init(5, 10);
  list.AddItem("a");
  list.AddItem("b");
  list.SetItem(2, "a longer text");
  list.SetItem(0, "zero");
  list.SetItem(3, "three");
  EXPECT_EQ(list.ItemCount(), 2);
  EXPECT_EQ(list.Item(1), "a");
  EXPECT_EQ(list.Item(2), "a longer t");
  EXPECT_EQ(list.Item(3), "");
}

// Run has to return 0 before it touches the keyboard. The single Enter queued here must still be
// waiting after both runs, the one on a list that never saw Init and the one after Done.
TEST_F(PickListTest, ListThatIsNotReadyDoesNothing) {
  kit::PickList never_initialised;
  never_initialised.AddItem("x");
  Keys({key::Enter});
  EXPECT_EQ(never_initialised.Run(), 0);
  EXPECT_EQ(never_initialised.ItemCount(), 0);
  EXPECT_EQ(keys.Remaining(), 1u) << "Run read a key";

  MakeList(3, 8);
  list.Done();
  list.AddItem("y");
  list.SetItem(1, "z");
  EXPECT_EQ(list.Run(), 0);
  EXPECT_EQ(list.ItemCount(), 0);
  EXPECT_EQ(keys.Remaining(), 1u);
}

TEST_F(PickListTest, InitAgainStartsAnEmptyListAtTheTop) {
  MakeList(10, 8);
  list.SetPosition(2, 5);
  list.SetHelpKey(true);
  list.Init(4, 20);
  EXPECT_EQ(list.ItemCount(), 0);
  EXPECT_EQ(list.Capacity(), 4);
  EXPECT_EQ(list.BarRow(), 1);
  EXPECT_EQ(list.ScrollOffset(), 0);
  list.AddItem("only");
  list.SetWindow(10, 2, 40, 13, 1, 15, 7, 11);
  // If the help key were still on, F1 would end the run on item 1 and Run would return 1 as well,
  // so the result alone proves nothing; HelpPressed tells the two apart.
  Keys({key::F1, key::Enter});
  EXPECT_EQ(list.Run(), 1);
  EXPECT_FALSE(list.HelpPressed()) << "F1 ended the run although Init turned the help key off";
}

// --- The keys ---------------------------------------------------------------

struct MoveCase {
  const char* name;
  int count;  // N
  int rows;   // R
  bool scroll_mode;
  // top counts the items scrolled off above the list and starts at 0, row is the bar's row and
  // starts at 1, so the bar stands on item top + row: 2 and 8 mean item 10. The expected offset
  // and bar_row below are read the same way.
  std::uint16_t top, row;  // start position
  std::vector<std::uint16_t> keys;
  std::int32_t offset, bar_row;  // expected position
};

// GoogleTest finds this overload by argument lookup and prints the case's name in its messages
// instead of the bytes of the struct.
void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class PickListMoveTest : public PickListTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PickListMoveTest, KeysMoveTheBar) {
  const MoveCase& c = GetParam();
  MakeList(c.count, c.rows, c.scroll_mode);
  list.SetPosition(c.top, c.row);
  for (std::uint16_t k : c.keys) keys.Type(k);
  // Esc ends the run and leaves the position where the keys before it put it. An empty queue
  // afterwards shows that none of those keys ended the run early.
  keys.Type(key::Esc);
  EXPECT_EQ(list.Run(), 0);
  EXPECT_EQ(list.ScrollOffset(), c.offset);
  EXPECT_EQ(list.BarRow(), c.bar_row);
  EXPECT_EQ(keys.Remaining(), 0u);
}

// Page keys first take the bar to the edge of the page and only then scroll, by one row less than
// the page: with 8 rows, two PgDn from item 1 give offset 7, row 8, which is item 15. The offset
// never passes N - R, so 30 items stop at 22. In scroll mode the bar stays on row 1 and the offset
// alone moves, by 18 lines a page of 19, up to 30 - 19 = 11.
const MoveCase kMoveCases[] = {
    // N = 10, R = 8.
    {"EndGoesToTheLastItem", 10, 8, false, 0, 1, {key::End}, 2, 8},
    {"DownFromTheLastItemWrapsToTheFirst", 10, 8, false, 2, 8, {key::Down}, 0, 1},
    {"UpFromTheFirstItemWrapsToTheLast", 10, 8, false, 0, 1, {key::Up}, 2, 8},
    {"DownInsideThePage", 10, 8, false, 0, 1, {key::Down, key::Down}, 0, 3},
    {"DownOnTheLastRowScrolls", 10, 8, false, 0, 8, {key::Down}, 1, 8},
    {"UpOnTheFirstRowScrolls", 10, 8, false, 2, 1, {key::Up}, 1, 1},
    {"UpInsideThePage", 10, 8, false, 1, 5, {key::Up}, 1, 4},
    {"HomeGoesToTheFirstItem", 10, 8, false, 2, 8, {key::Home}, 0, 1},
    {"KeypadKeysActAsGreyOnes", 10, 8, false, 0, 1, {kPadEnd, kPadUp, kPadUp, kPadHome, kPadDown},
     0, 2},
    // N = 30, R = 8.
    {"PgDnToTheLastRowOfThePage", 30, 8, false, 0, 1, {key::PgDn}, 0, 8},
    {"PgDnAgainScrollsAPage", 30, 8, false, 0, 1, {key::PgDn, key::PgDn}, 7, 8},
    {"PgUpToTheFirstRow", 30, 8, false, 0, 1, {key::PgDn, key::PgDn, key::PgUp}, 7, 1},
    {"PgUpOnTheFirstPageGoesToItemOne", 30, 8, false, 0, 1,
     {key::PgDn, key::PgDn, key::PgUp, key::PgUp}, 0, 1},
    {"PgDnStopsAtTheLastItem", 30, 8, false, 20, 8, {kPadPgDn, kPadPgDn}, 22, 8},
    {"PgUpStopsAtTheFirstItem", 30, 8, false, 2, 3, {kPadPgUp}, 0, 1},
    // N = 5, R = 8: a list shorter than its window.
    {"PgDnInAShortList", 5, 8, false, 0, 1, {key::PgDn}, 0, 5},
    {"PgUpInAShortList", 5, 8, false, 0, 5, {key::PgUp}, 0, 1},
    {"EndInAShortList", 5, 8, false, 0, 1, {key::End}, 0, 5},
    {"UpWrapsInAShortList", 5, 8, false, 0, 1, {key::Up}, 0, 5},
    {"DownWrapsInAShortList", 5, 8, false, 0, 5, {key::Down}, 0, 1},
    // The empty list keeps the bar on row 1.
    {"EmptyListUp", 0, 8, false, 0, 1, {key::Up}, 0, 1},
    {"EmptyListDown", 0, 8, false, 0, 1, {key::Down}, 0, 1},
    {"EmptyListEnd", 0, 8, false, 0, 1, {key::End}, 0, 1},
    {"EmptyListPgUp", 0, 8, false, 0, 1, {key::PgUp}, 0, 1},
    {"EmptyListPgDn", 0, 8, false, 0, 1, {key::PgDn}, 0, 1},
    {"EmptyListHome", 0, 8, false, 0, 1, {key::Home}, 0, 1},
    // Keys that do nothing: other characters are dropped, other extended
    // keys redraw; F1, Ins and Del are off.
    {"OtherKeysChangeNothing", 10, 8, false, 1, 3,
     {'a', '7', key::Tab, key::Backspace, kF2, key::Right, key::F1, key::Ins, key::Del}, 1, 3},
    // Scroll mode, N = 30, R = 19.
    {"ScrollDownOneLine", 30, 19, true, 0, 1, {key::Down}, 1, 1},
    {"ScrollEndShowsTheLastPage", 30, 19, true, 0, 1, {key::End}, 11, 1},
    {"ScrollDownOnTheLastPageChangesNothing", 30, 19, true, 0, 1, {key::End, key::Down}, 11, 1},
    {"ScrollUpOnTheFirstLineShowsTheLastPage", 30, 19, true, 0, 1, {key::Up}, 11, 1},
    {"ScrollUpOneLine", 30, 19, true, 5, 1, {key::Up}, 4, 1},
    {"ScrollPgDnStopsAtTheLastPage", 30, 19, true, 0, 1, {key::PgDn}, 11, 1},
    {"ScrollHome", 30, 19, true, 9, 1, {key::Home}, 0, 1},
    // Scroll mode over 200 lines: a page is 18 lines.
    {"ScrollPgDnMovesEighteenLines", 200, 19, true, 0, 1, {key::PgDn}, 18, 1},
    {"ScrollPgDnTwicePgUpOnce", 200, 19, true, 0, 1, {key::PgDn, key::PgDn, key::PgUp}, 18, 1},
    {"ScrollPgUpFromThe19thLine", 200, 19, true, 18, 1, {key::PgUp}, 0, 1},
    {"ScrollEndOfTwoHundred", 200, 19, true, 0, 1, {key::End}, 181, 1},
};

// GoogleTest builds the test names from these strings, so each name in the table must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Keys, PickListMoveTest, ::testing::ValuesIn(kMoveCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct EndCase {
  const char* name;
  bool help_key, ins_del;
  std::vector<std::uint16_t> keys;
  std::int16_t result;
  bool ins, del, help;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class PickListEndTest : public PickListTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(PickListEndTest, KeysEndTheRun) {
  const EndCase& c = GetParam();
  MakeList(10, 8);
  list.SetHelpKey(c.help_key);
  list.SetInsDel(c.ins_del);
  // Starting away from item 1 makes a result of 3 meaningful: it can only come from offset 1 plus
  // row 2, not from a default.
  list.SetPosition(1, 2);  // item 3
  for (std::uint16_t k : c.keys) keys.Type(k);
  EXPECT_EQ(list.Run(), c.result);
  EXPECT_EQ(list.InsPressed(), c.ins);
  EXPECT_EQ(list.DelPressed(), c.del);
  EXPECT_EQ(list.HelpPressed(), c.help);
  EXPECT_EQ(keys.Remaining(), 0u);
}

// Ins, Del and F1 return the bar's item just as Enter does, and only the flags say which key it
// was. When its option is off such a key does not end the run, so these cases queue a further key
// that does.
const EndCase kEndCases[] = {
    {"Enter", false, false, {key::Enter}, 3, false, false, false},
    {"KeypadEnter", false, false, {key::KeypadEnter}, 3, false, false, false},
    {"Esc", true, true, {key::Esc}, 0, false, false, false},
    {"F1WithTheHelpKey", true, false, {key::F1}, 3, false, false, true},
    {"F1WithoutTheHelpKey", false, true, {key::F1, key::Enter}, 3, false, false, false},
    {"InsWithInsDel", false, true, {key::Ins}, 3, true, false, false},
    {"KeypadIns", false, true, {kPadIns}, 3, true, false, false},
    {"DelWithInsDel", false, true, {key::Del}, 3, false, true, false},
    {"KeypadDel", false, true, {kPadDel}, 3, false, true, false},
    {"InsAndDelWithoutInsDel", true, false, {key::Ins, key::Del, key::Esc}, 0, false, false, false},
    {"EnterAfterAMove", false, false, {key::Down, key::Enter}, 4, false, false, false},
};

INSTANTIATE_TEST_SUITE_P(Keys, PickListEndTest, ::testing::ValuesIn(kEndCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The flags describe the latest run only. The Esc run must clear the Ins left by the run before,
// or a caller would act on a key pressed earlier.
TEST_F(PickListTest, EndKeyIsClearedOnEveryRun) {
  MakeList(10, 8);
  list.SetInsDel(true);
  Keys({key::Ins});
  EXPECT_EQ(list.Run(), 1);
  EXPECT_TRUE(list.InsPressed());
  Keys({key::Esc});
  EXPECT_EQ(list.Run(), 0);
  EXPECT_FALSE(list.InsPressed());
  EXPECT_FALSE(list.DelPressed());
  EXPECT_FALSE(list.HelpPressed());
}

TEST_F(PickListTest, PositionPersistsBetweenRuns) {
  MakeList(10, 8);
  Keys({key::End, key::Enter});
  EXPECT_EQ(list.Run(), 10);
  list.SetItem(10, "Changed");
  Keys({key::Enter});
  EXPECT_EQ(list.Run(), 10);
  // Item 10 sits on list row 8, and list row 1 is screen row 4, hence 4 + 7. Column 11 is the
  // first one inside the frame.
  EXPECT_EQ(screen().CharAt(11, 4 + 7), 'C') << "the bar item was not redrawn with its new text";
}

// The result is offset 0 plus bar row 1, whether or not an item is there, so a caller that may
// show an empty list has to look at ItemCount before using it.
TEST_F(PickListTest, EmptyListEnterReturnsOne) {
  MakeList(0, 8);
  Keys({key::Enter});
  EXPECT_EQ(list.Run(), 1);
}

// --- Drawing ----------------------------------------------------------------

TEST_F(PickListTest, DrawsFrameItemsBarAndClearedRows) {
  list.Init(10, 40);
  list.SetMargin(1);
  list.SetWindow(10, 5, 40, 12, 1, 15, 7, 11);
  list.AddItem("Alpha");
  list.AddItem("Beta");
  list.AddItem("Gamma");
  list.SetPosition(0, 2);
  Keys({key::Esc});
  list.Run();

  const int width = 29;  // columns 11 to 39
  EXPECT_EQ(screen().CharAt(10, 5), 201);
  EXPECT_EQ(screen().CharAt(40, 12), 188);
  // Row 6 is the margin; the list area is rows 7 to 10; row 11 the margin.
  EXPECT_EQ(RowText(6, 11, 39), std::string(width, ' '));
  EXPECT_EQ(RowText(7, 11, 39), base::PadStr("Alpha", width));
  EXPECT_EQ(RowText(8, 11, 39), base::PadStr("Beta", width));
  EXPECT_EQ(RowText(9, 11, 39), base::PadStr("Gamma", width));
  EXPECT_EQ(RowText(10, 11, 39), std::string(width, ' '));
  EXPECT_EQ(RowAttrs(7, 11, 39), std::vector<std::uint8_t>(width, 7));
  EXPECT_EQ(RowAttrs(8, 11, 39), std::vector<std::uint8_t>(width, 11));
  EXPECT_EQ(RowAttrs(9, 11, 39), std::vector<std::uint8_t>(width, 7));
  // A list row without an item takes the window's colour 15, as the margin does, and not the item
  // colour 7.
  EXPECT_EQ(RowAttrs(10, 11, 39), std::vector<std::uint8_t>(width, 15));
  EXPECT_EQ(RowAttrs(11, 11, 39), std::vector<std::uint8_t>(width, 15));
}

TEST_F(PickListTest, TitleAndFooterGoIntoTheFrame) {
  list.Init(10, 40);
  list.SetWindow(10, 5, 40, 12, 1, 15, 7, 11);
  list.SetTitles(" Menu ", 11, " \x18\x19 ", 14, 4);
  list.AddItem("Alpha");
  Keys({key::Esc});
  list.Run();
  // Corner, two horizontals, the bracket of set 4, the title, its bracket.
  EXPECT_EQ(RowText(5, 10, 20), "\xC9\xCD\xCD\xB5 Menu \xC6");
  EXPECT_EQ(AttrAt(14, 5), 11);
  EXPECT_EQ(RowText(12, 10, 18), "\xC8\xCD\xCD\xB5 \x18\x19 \xC6");
  EXPECT_EQ(AttrAt(15, 12), 14);
}

TEST_F(PickListTest, ColourCodesSetTheRestOfTheRow) {
  list.Init(10, 40);
  list.SetWindow(10, 5, 40, 12, 1, 15, 7, 11);
  list.AddItem("\x0E" "Yel" "\x04" "low");
  // The literals are split because a hex escape takes in every hex digit that follows: without the
  // break, \x13 and the b would be read as one escape.
  list.AddItem("a\x13" "b\x14" "c");
  list.AddItem("\x0E" "Yel" "\x04" "low");
  list.SetPosition(0, 3);
  Keys({key::Esc});
  list.Run();

  // The two code bytes take up no cells: the eight bytes of the item show as six letters, and the
  // seventh cell already belongs to the cleared rest of the row.
  EXPECT_EQ(RowText(6, 11, 17), "Yellow ");
  const std::vector<std::uint8_t> coloured = {14, 14, 14, 4, 4, 4, 4};
  EXPECT_EQ(RowAttrs(6, 11, 17), coloured);
  EXPECT_EQ(AttrAt(39, 6), 4) << "the rest of the row is cleared in the colour then in force";
  // Bytes 19 and 20 are characters here, unlike in WriteCoded.
  EXPECT_EQ(RowText(7, 11, 15), "a\x13" "b\x14" "c");
  EXPECT_EQ(RowAttrs(7, 11, 15), std::vector<std::uint8_t>(5, 7));
  // On the bar row a code overrides the bar colour from where it stands.
  EXPECT_EQ(RowAttrs(8, 11, 17), coloured);
}

TEST_F(PickListTest, WithoutColourCodesEveryByteShowsAsItsGlyph) {
  list.Init(10, 40);
  list.SetWindow(10, 5, 40, 12, 1, 15, 7, 11);
  list.SetColourCodes(false);
  list.AddItem("A\x07\x08\x0A\x0D" "B\x0E");
  list.AddItem("next");
  list.SetPosition(0, 2);
  Keys({key::Esc});
  list.Run();

  // Bytes 7, 8, 10 and 13 each fill one cell here instead of acting as bell, backspace, line feed
  // and carriage return, and byte 14 is a glyph, not a colour. The next row is checked as well,
  // since a line feed that was obeyed would disturb it.
  EXPECT_EQ(RowText(6, 11, 18), "A\x07\x08\x0A\x0D" "B\x0E ");
  EXPECT_EQ(RowAttrs(6, 11, 18), std::vector<std::uint8_t>(8, 7));
  EXPECT_EQ(RowText(7, 11, 15), "next ");
}

TEST_F(PickListTest, ItemWiderThanTheInteriorIsCutAtItsRightEdge) {
  // Interior of 10 columns (11 to 20), no margin: the last list row is the
  // interior's last row, where a wrapping write would scroll the window.
  list.Init(10, 40);
  list.SetWindow(10, 5, 21, 8, 1, 15, 7, 11);
  // Sixteen characters fit the item width of 40, so AddItem keeps them whole and it is the drawing
  // that must stop after ten.
  list.AddItem("ABCDEFGHIJKLMNOP");
  list.AddItem("abcdefghijklmnop");
  Keys({key::Esc});
  list.Run();
  EXPECT_EQ(RowText(6, 10, 21), "\xBA" "ABCDEFGHIJ" "\xBA");
  EXPECT_EQ(RowText(7, 10, 21), "\xBA" "abcdefghij" "\xBA");
  // The frame rows are checked too, because a scroll or an overrun at the last cell would damage
  // them even if the items looked right.
  EXPECT_EQ(RowText(5, 10, 21), "\xC9" + std::string(10, '\xCD') + "\xBB");
  EXPECT_EQ(RowText(8, 10, 21), "\xC8" + std::string(10, '\xCD') + "\xBC");
}

TEST_F(PickListTest, EmptyListShowsOnlyClearedRows) {
  // Whatever was on the screen under the list area must be cleared.
  for (int row = 1; row <= platform::kRows; ++row) {
    for (int column = 1; column <= platform::kColumns; ++column) screen().Store(column, row, 'X', 0x70);
  }
  list.Init(10, 40);
  list.SetMargin(1);
  list.SetWindow(10, 5, 40, 16, 1, 15, 7, 11);
  Keys({key::Down, key::End, key::Esc});
  list.Run();
  // Rows 6 to 15 are the whole interior, margins included. Colour 15 on row 7 shows that no bar is
  // drawn when there is no item, even after Down and End.
  for (int row = 6; row <= 15; ++row) {
    EXPECT_EQ(RowText(row, 11, 39), std::string(29, ' ')) << row;
    EXPECT_EQ(RowAttrs(row, 11, 39), std::vector<std::uint8_t>(29, 15)) << row;
  }
}

// The list's frame starts on row 2, above the caller's window, so Run has to leave that window to
// draw and put it back afterwards. The cursor's position returns as well, but its shape is still
// Hidden after Run.
TEST_F(PickListTest, RunRestoresTheCallersWindowAndCursorAndHidesTheCursor) {
  screen().SetWindow(5, 3, 60, 20);
  screen().GotoXY(7, 4);
  MakeList(5, 8);
  Keys({key::Down, key::Esc});
  list.Run();
  EXPECT_EQ(screen().Window(), (platform::TextWindow{5, 3, 60, 20}));
  EXPECT_EQ(screen().WhereX(), 7);
  EXPECT_EQ(screen().WhereY(), 4);
  EXPECT_EQ(console().Cursor(), platform::CursorShape::Hidden);
}

// --- What a key costs to draw -----------------------------------------------

class PickListRedrawTest : public PickListTest {
 protected:
  void SetUp() override {
    PickListTest::SetUp();
    // The recorder takes over as the sink while the keys still come from the fixture's own queue,
    // so Keys works here as in the other tests.
    console().Attach(&recorder, &keys);
  }
  RecordingSink recorder;
  static constexpr int kWidth = 29;  // interior of the lists made by MakeList
};

TEST_F(PickListRedrawTest, BarMoveWithoutScrollingRedrawsTwoRows) {
  MakeList(20, 8);
  Keys({key::Down, key::Down, key::Up, key::Esc});
  list.Run();
  // Three moves and Esc make four waits, which gives three differences to check; each is the old
  // and the new bar row, 2 * 29 = 58 cells.
  ASSERT_EQ(recorder.cells.size(), 4u);
  for (std::size_t n = 0; n < 3; ++n) EXPECT_EQ(recorder.CostOfKey(n), 2u * kWidth) << n;
  // The old bar row went back to the item colour, the new one has the bar.
  const platform::ScreenModel& after_first_down = recorder.screens[1];
  EXPECT_EQ(after_first_down.AttrAt(11, 4), 7);
  EXPECT_EQ(after_first_down.AttrAt(11, 5), 11);
}

TEST_F(PickListRedrawTest, ScrollingRedrawsTheWholeList) {
  MakeList(20, 8);
  list.SetPosition(0, 8);
  Keys({key::Down, key::Home, key::Esc});
  list.Run();
  ASSERT_EQ(recorder.cells.size(), 3u);
  EXPECT_EQ(recorder.CostOfKey(0), 8u * kWidth);
  EXPECT_EQ(recorder.CostOfKey(1), 8u * kWidth);
  // The digit of "Item 2" is its sixth character, so it stands in column 11 + 5 = 16.
  EXPECT_EQ(recorder.screens[1].CharAt(16, 4), '2') << "row 1 shows item 2 after the scroll";
}

// A dropped character must cost nothing at all, whereas the cost of F2 is only bounded: something
// is drawn, but no more than a bar move would take.
TEST_F(PickListRedrawTest, DroppedKeysDrawNothingAndOtherKeysAtMostTwoRows) {
  MakeList(20, 8);
  Keys({'a', kF2, key::Esc});
  list.Run();
  ASSERT_EQ(recorder.cells.size(), 3u);
  EXPECT_EQ(recorder.CostOfKey(0), 0u);
  EXPECT_GT(recorder.CostOfKey(1), 0u);
  EXPECT_LE(recorder.CostOfKey(1), 2u * kWidth);
}

}  // namespace
