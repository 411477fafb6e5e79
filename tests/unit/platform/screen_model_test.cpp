/*
 * Drives ScreenModel, an 80 by 25 text screen held in memory, through its public calls and reads
 * the outcome back from its cells, cursor and write counter. Store, CharAt and AttrAt take screen
 * coordinates, while GotoXY, WhereX and WhereY count from the current window's top-left corner;
 * both start at 1. A test starts from a fresh model, usually sets a window before anything else
 * because SetWindow homes the cursor, then writes, moves or clears. Checks cover cells outside the
 * window as well as inside it, so a change that leaks over an edge shows up.
 */
#include "platform/screen_model.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace platform {
namespace {

// Both ends are included and all positions are screen coordinates, whatever the window: row 5 from
// 10 to 14 gives five characters.
std::string RowText(const ScreenModel& screen, int row, int first, int last) {
  std::string text;
  for (int column = first; column <= last; ++column) text += static_cast<char>(screen.CharAt(column, row));
  return text;
}

// The cell checks are ASSERTs so that a broken start state stops at its first bad cell instead of
// reporting up to 2000. The blanking done at construction does not count as cells written.
TEST(ScreenModelTest, StartsBlankInLightGreyWithTheWholeScreenAsWindow) {
  const ScreenModel screen;
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      ASSERT_EQ(screen.CharAt(column, row), ' ') << column << "," << row;
      ASSERT_EQ(screen.AttrAt(column, row), 7) << column << "," << row;
    }
  }
  EXPECT_EQ(screen.Window(), (TextWindow{1, 1, 80, 25}));
  EXPECT_EQ(screen.WhereX(), 1);
  EXPECT_EQ(screen.WhereY(), 1);
  EXPECT_EQ(screen.Attr(), 7);
  EXPECT_EQ(screen.CellsWritten(), 0u);
}

TEST(ScreenModelTest, CellsAreCharacterThenAttributeRowByRow) {
  ScreenModel screen;
  screen.Store(3, 2, 'Q', 0x1E);
  // Works out to (80 + 2) * 2 = 164, so the character of column 3, row 2 lies at byte 164 and its
  // attribute at 165.
  const int offset = ((2 - 1) * 80 + (3 - 1)) * 2;
  EXPECT_EQ(screen.Memory()[offset], 'Q');
  EXPECT_EQ(screen.Memory()[offset + 1], 0x1E);
}

TEST(ScreenModelTest, WritesAtTheCursorInTheCurrentAttributeAndWrapsAtTheWindowEdge) {
  ScreenModel screen;
  // Five columns by four rows, so seven letters split into five and two. The window cursor ends at
  // (3, 2), which is screen column 10 + 3 - 1 = 12 and screen row 5 + 2 - 1 = 6.
  screen.SetWindow(10, 5, 14, 8);
  screen.SetAttr(0x1F);
  screen.Write("ABCDEFG");
  EXPECT_EQ(RowText(screen, 5, 10, 14), "ABCDE");
  EXPECT_EQ(RowText(screen, 6, 10, 11), "FG");
  EXPECT_EQ(screen.AttrAt(10, 5), 0x1F);
  EXPECT_EQ(screen.CharAt(15, 5), ' ') << "nothing beyond the window's right edge";
  EXPECT_EQ(screen.WhereX(), 3);
  EXPECT_EQ(screen.WhereY(), 2);
  EXPECT_EQ(screen.CursorColumn(), 12);
  EXPECT_EQ(screen.CursorRow(), 6);
}

TEST(ScreenModelTest, WritingTheWindowsBottomRightCellScrollsItAtOnce) {
  ScreenModel screen;
  screen.Store(9, 6, '<', 7);   // left of the window
  screen.Store(13, 4, '^', 7);  // above it
  screen.SetWindow(10, 5, 12, 6);
  // Six letters fill the 3 by 2 window exactly. The scroll comes with the sixth letter and does
  // not wait for a seventh, so "abc" is already gone, "def" has moved up and the cursor stands on
  // an empty last row.
  screen.Write("abcdef");
  EXPECT_EQ(RowText(screen, 5, 10, 12), "def");
  EXPECT_EQ(RowText(screen, 6, 10, 12), "   ");
  EXPECT_EQ(screen.WhereX(), 1);
  EXPECT_EQ(screen.WhereY(), 2);
  EXPECT_EQ(screen.CharAt(9, 6), '<');
  EXPECT_EQ(screen.CharAt(13, 4), '^');
}

TEST(ScreenModelTest, AScrollBlanksTheNewRowInTheCurrentAttribute) {
  ScreenModel screen;
  screen.SetWindow(1, 1, 80, 2);
  screen.SetAttr(0x4F);
  screen.GotoXY(1, 2);
  // With the cursor on the last row of a two-row window, the line end has to scroll. The attribute
  // was changed beforehand, so the blank row shows 0x4F and not the initial 7.
  screen.WriteLn();
  EXPECT_EQ(screen.AttrAt(40, 2), 0x4F);
  EXPECT_EQ(screen.AttrAt(40, 3), 7) << "rows below the window stay";
}

TEST(ScreenModelTest, ControlBytesMoveTheCursorInsteadOfBeingStored) {
  ScreenModel screen;
  screen.SetWindow(5, 5, 20, 6);
  screen.Write("ab");
  screen.Write(7);
  EXPECT_EQ(screen.WhereX(), 3) << "the bell stores nothing";
  screen.Write(8);
  EXPECT_EQ(screen.WhereX(), 2);
  screen.Write(13);
  EXPECT_EQ(screen.WhereX(), 1);
  screen.Write(8);
  EXPECT_EQ(screen.WhereX(), 1) << "backspace stops at the first column";
  // Column 4 is chosen so that a line feed that also returned to column 1 would be noticed.
  screen.GotoXY(4, 1);
  screen.Write(10);
  EXPECT_EQ(screen.WhereX(), 4) << "a line feed keeps the column";
  EXPECT_EQ(screen.WhereY(), 2);
  EXPECT_EQ(RowText(screen, 5, 5, 7), "ab ");
  // The blank second row moves up over "ab", which is why the first row reads empty afterwards.
  screen.Write(10);
  EXPECT_EQ(screen.WhereY(), 2) << "a line feed on the last row scrolls";
  EXPECT_EQ(RowText(screen, 5, 5, 7), "   ");
}

// Corners are screen coordinates and belong to the window, so equal corners describe a single
// cell.
struct WindowCase {
  int left, top, right, bottom;
  bool accepted;
};

class SetWindowTest : public ::testing::TestWithParam<WindowCase> {};

TEST_P(SetWindowTest, AcceptsOnlyCornersOnTheScreenInOrder) {
  const WindowCase c = GetParam();
  ScreenModel screen;
  // This window and cursor differ from the initial state, so a refused call that reset the model,
  // instead of leaving it alone, would fail.
  screen.SetWindow(2, 2, 30, 10);
  screen.GotoXY(3, 4);
  screen.SetWindow(c.left, c.top, c.right, c.bottom);
  if (c.accepted) {
    // The casts are needed because braces do not allow narrowing from a non-constant int.
    EXPECT_EQ(screen.Window(), (TextWindow{static_cast<std::uint8_t>(c.left), static_cast<std::uint8_t>(c.top),
                                           static_cast<std::uint8_t>(c.right),
                                           static_cast<std::uint8_t>(c.bottom)}));
    EXPECT_EQ(screen.WhereX(), 1);
    EXPECT_EQ(screen.WhereY(), 1);
  } else {
    EXPECT_EQ(screen.Window(), (TextWindow{2, 2, 30, 10}));
    EXPECT_EQ(screen.WhereX(), 3);
    EXPECT_EQ(screen.WhereY(), 4);
  }
}

// The two accepted cases are the largest and the smallest window. Each refused one breaks a single
// condition: left or top below 1, right above 80, bottom above 25, left past right, top past
// bottom.
INSTANTIATE_TEST_SUITE_P(Corners, SetWindowTest,
                         ::testing::Values(WindowCase{1, 1, 80, 25, true}, WindowCase{10, 10, 10, 10, true},
                                           WindowCase{0, 1, 10, 10, false}, WindowCase{1, 0, 10, 10, false},
                                           WindowCase{1, 1, 81, 10, false}, WindowCase{1, 1, 10, 26, false},
                                           WindowCase{11, 1, 10, 10, false}, WindowCase{1, 11, 10, 10, false}));

struct GotoCase {
  int x, y;
  bool accepted;
};

class GotoXYTest : public ::testing::TestWithParam<GotoCase> {};

TEST_P(GotoXYTest, IgnoresPositionsOutsideTheWindow) {
  const GotoCase c = GetParam();
  ScreenModel screen;
  screen.SetWindow(10, 5, 20, 7);  // 11 columns, 3 rows
  // A refused move must leave the cursor at (2, 2); clamping (12, 1) to (11, 1) would fail here.
  screen.GotoXY(2, 2);
  screen.GotoXY(c.x, c.y);
  EXPECT_EQ(screen.WhereX(), c.accepted ? c.x : 2);
  EXPECT_EQ(screen.WhereY(), c.accepted ? c.y : 2);
}

INSTANTIATE_TEST_SUITE_P(Positions, GotoXYTest,
                         ::testing::Values(GotoCase{1, 1, true}, GotoCase{11, 3, true}, GotoCase{0, 1, false},
                                           GotoCase{1, 0, false}, GotoCase{12, 1, false},
                                           GotoCase{1, 4, false}));

TEST(ScreenModelTest, ClrScrClearsOnlyTheWindowAndHomesTheCursor) {
  ScreenModel screen;
  // Both rows are filled across the full width so that clearing too far up, left or right would
  // leave a gap.
  for (int column = 1; column <= 80; ++column) {
    screen.Store(column, 4, '#', 7);
    screen.Store(column, 5, '#', 7);
  }
  screen.SetWindow(10, 5, 20, 6);
  screen.GotoXY(5, 2);
  screen.SetAttr(0x1E);
  screen.ClrScr();
  EXPECT_EQ(RowText(screen, 5, 10, 20), std::string(11, ' '));
  EXPECT_EQ(screen.AttrAt(15, 5), 0x1E);
  EXPECT_EQ(screen.CharAt(9, 5), '#');
  EXPECT_EQ(screen.CharAt(21, 5), '#');
  EXPECT_EQ(RowText(screen, 4, 1, 80), std::string(80, '#'));
  EXPECT_EQ(screen.WhereX(), 1);
  EXPECT_EQ(screen.WhereY(), 1);
}

TEST(ScreenModelTest, ClrEolClearsFromTheCursorToTheWindowEdgeAndKeepsTheCursor) {
  ScreenModel screen;
  for (int column = 1; column <= 80; ++column) screen.Store(column, 3, '#', 7);
  screen.SetWindow(10, 3, 20, 3);
  screen.GotoXY(4, 1);
  screen.ClrEol();
  // Window column 4 is screen column 13. Columns 13 to 20 become eight blanks, with twelve marks
  // kept before them and five after, up to column 25.
  EXPECT_EQ(RowText(screen, 3, 1, 25), "############" + std::string(8, ' ') + "#####");
  EXPECT_EQ(screen.WhereX(), 4);
}

TEST(ScreenModelTest, StoreBypassesCursorAndScrollingAndIgnoresCellsOffTheScreen) {
  ScreenModel screen;
  screen.SetWindow(1, 1, 80, 25);
  // Writing this cell through the cursor would scroll the full-screen window; Store must leave it
  // in place. The three stores after it miss the screen and must not be counted either.
  screen.Store(80, 25, 'Z', 0x70);
  screen.Store(81, 25, 'X', 0x70);
  screen.Store(1, 26, 'X', 0x70);
  screen.Store(0, 1, 'X', 0x70);
  EXPECT_EQ(screen.CharAt(80, 25), 'Z');
  EXPECT_EQ(screen.CharAt(1, 1), ' ');
  EXPECT_EQ(screen.WhereX(), 1);
  EXPECT_EQ(screen.WhereY(), 1);
  EXPECT_EQ(screen.CellsWritten(), 1u);
}

TEST(ScreenModelTest, CountsEveryCellStored) {
  ScreenModel screen;
  // The window has 30 cells: 3 letters, 7 cleared to the line's end, 30 for the clear and 30 for
  // the scroll add up to 70.
  screen.SetWindow(1, 1, 10, 3);
  screen.Write("abc");
  EXPECT_EQ(screen.CellsWritten(), 3u);
  screen.ClrEol();  // columns 4 to 10
  EXPECT_EQ(screen.CellsWritten(), 10u);
  screen.ClrScr();
  EXPECT_EQ(screen.CellsWritten(), 40u);
  screen.GotoXY(1, 3);
  screen.WriteLn();  // a scroll moves two rows and blanks one
  EXPECT_EQ(screen.CellsWritten(), 70u);
  std::uint8_t bytes[kScreenBytes];
  std::memset(bytes, 0, sizeof bytes);
  // Loading counts the whole screen, 2000 cells, and keeps zero bytes as they are instead of
  // turning them into spaces.
  screen.LoadMemory(bytes);
  EXPECT_EQ(screen.CellsWritten(), 70u + 2000u);
  EXPECT_EQ(screen.CharAt(1, 1), 0);
}

}  // namespace
}  // namespace platform
