/*
 * Draws windows, titles and coded text on an in-memory console, then compares characters,
 * attributes, the text window and the cursor with exact values. A fatal error raised through the
 * fixture arrives as a FatalErrorRaised exception, so a test can read its message and carry on in
 * the same process. The tests of the real program end set another handler first and run in a child
 * process. Rows and columns count from 1 on the 80 by 25 screen, while the cursor position counts
 * from the corner of the current window.
 */
#include "kit/screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/exit.h"
#include "tests/support/memory_console.h"

namespace kit {
namespace {

using testsupport::FatalErrorRaised;

// The count is cast to an unsigned size, so n must not be negative.
std::string Repeat(std::uint8_t c, int n) { return std::string(static_cast<std::size_t>(n), static_cast<char>(c)); }
// Taking the bytes as uint8_t lets values above 127 stand in the braces, where a signed char would
// be a narrowing error. The iterator constructor also keeps zero bytes.
std::string Chars(std::initializer_list<std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

class ScreenTest : public testsupport::MemoryConsoleTest {
 protected:
  // The message FatalError was called with, or "" when it was not.
  template <typename Draw>
  static std::string FatalMessageOf(Draw draw) {
    // This works only while the handler in force throws: the exception unwinds out of draw before
    // the program can end. Exceptions of other types pass through and fail the test.
    try {
      draw();
    } catch (const FatalErrorRaised& e) {
      return e.message();
    }
    // Reaching this line means draw ran to its end, so comparing the result with "" asserts that
    // there was no fatal error.
    return "";
  }
};

TEST_F(ScreenTest, AFullScreenFrameDoesNotScroll) {
  // The frame covers the bottom right cell of the screen, where ordinary text output would move
  // the cursor on and scroll everything up a row.
  DrawWindow(1, 1, 80, 25, 7, 1);
  EXPECT_EQ(RowText(1), Chars({201}) + Repeat(205, 78) + Chars({187}));
  for (int row = 2; row <= 24; ++row)
    ASSERT_EQ(RowText(row), Chars({186}) + std::string(78, ' ') + Chars({186})) << row;
  EXPECT_EQ(RowText(25), Chars({200}) + Repeat(205, 78) + Chars({188}));
  // The window is the frame moved in by one cell on each side: 1,1,80,25 becomes 2,2,79,24. Cursor
  // position 1,1 is therefore screen cell 2,2.
  EXPECT_EQ(screen().Window(), (platform::TextWindow{2, 2, 79, 24}));
  EXPECT_EQ(screen().WhereX(), 1);
  EXPECT_EQ(screen().WhereY(), 1);
  EXPECT_EQ(screen().Attr(), 7);
  // 80 * 25 = 2000. Drawing a cell twice, or scrolling, would raise the count even if the final
  // picture looked right.
  EXPECT_EQ(screen().CellsWritten(), 2000u) << "every cell once, no scroll";
}

// One frame number with the bytes expected for it. The same horizontal byte serves the top and
// bottom edges, and the same vertical byte both sides.
struct FrameSetCase {
  std::uint8_t frame;
  std::uint8_t top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};

class FrameSetTest : public ScreenTest, public ::testing::WithParamInterface<FrameSetCase> {};

TEST_P(FrameSetTest, DrawsTheSetsCornersAndLinesAndClearsTheInsideInAttr) {
  const FrameSetCase c = GetParam();
  // This cell lies inside the coming frame, so the blank expected at column 12 of row 6 shows that
  // the inside is cleared.
  screen().Store(12, 6, 'x', 0x07);
  // Columns 10 to 14 and rows 5 to 8 give a frame of 5 by 4 cells with an inside of 3 by 2.
  DrawWindow(10, 5, 14, 8, 0x1E, c.frame);
  EXPECT_EQ(RowText(5, 10, 14), Chars({c.top_left, c.horizontal, c.horizontal, c.horizontal, c.top_right}));
  EXPECT_EQ(RowText(6, 10, 14), Chars({c.vertical, ' ', ' ', ' ', c.vertical}));
  EXPECT_EQ(RowText(7, 10, 14), Chars({c.vertical, ' ', ' ', ' ', c.vertical}));
  EXPECT_EQ(RowText(8, 10, 14),
            Chars({c.bottom_left, c.horizontal, c.horizontal, c.horizontal, c.bottom_right}));
  // The attribute is checked on all 20 cells, inside as well as edge.
  for (int row = 5; row <= 8; ++row)
    EXPECT_EQ(RowAttrs(row, 10, 14), std::vector<std::uint8_t>(5, 0x1E)) << row;
  // The row just above must stay blank, which catches a frame drawn one row too high.
  EXPECT_EQ(RowText(4, 10, 14), "     ");
  EXPECT_EQ(screen().Window(), (platform::TextWindow{11, 6, 13, 7}));
  EXPECT_EQ(screen().Attr(), 0x1E);
}

// Sets 3 and 4 mix the lines of the first two: set 3 takes horizontal 196 from set 2 and vertical
// 186 from set 1, set 4 takes 205 from set 1 and 179 from set 2.
INSTANTIATE_TEST_SUITE_P(Sets, FrameSetTest,
                         ::testing::Values(FrameSetCase{1, 201, 187, 200, 188, 205, 186},
                                           FrameSetCase{2, 218, 191, 192, 217, 196, 179},
                                           FrameSetCase{3, 214, 183, 211, 189, 196, 186},
                                           FrameSetCase{4, 213, 184, 212, 190, 205, 179}));

// The table counts sets from 0 while callers pass 1 to 4, so row 0 belongs to frame 1. Entries 6
// to 10 hold the junctions; the first two of them are the title brackets, with entry 7 (185 in set
// 1) before the text and entry 6 (204) after it.
TEST(FrameCharsTest, JunctionsOfEachSet) {
  const std::uint8_t junctions[4][5] = {{204, 185, 202, 203, 206},
                                        {195, 180, 193, 194, 197},
                                        {199, 182, 208, 210, 215},
                                        {198, 181, 207, 209, 216}};
  for (int set = 0; set < 4; ++set)
    for (int i = 0; i < 5; ++i) EXPECT_EQ(FrameChars[set][6 + i], junctions[set][i]) << set << "," << i;
}

// Unsigned bytes leave room for the values just past the screen, such as 81 and 26.
struct Corners {
  std::uint8_t x1, y1, x2, y2;
};

class RangeErrorTest : public ScreenTest, public ::testing::WithParamInterface<Corners> {};

TEST_P(RangeErrorTest, EndsTheProgramWithTheOperationsMessage) {
  const Corners c = GetParam();
  // Frame set 1 is valid, so only the corners can cause the error. Both operations get the same
  // corners, and each must name itself in its message.
  EXPECT_EQ(FatalMessageOf([&] { DrawWindow(c.x1, c.y1, c.x2, c.y2, 15, 1); }),
            "LIB: Range error in DrawWindow");
  EXPECT_EQ(FatalMessageOf([&] { DrawTitledWindow(c.x1, c.y1, c.x2, c.y2, 15, 1, "T", 15, "", 15, 1); }),
            "LIB: Range error in DrawTitledWindow");
}

// Each entry is wrong on one axis only and keeps the other inside 1 to 80 or 1 to 25, so a failing
// case points to the axis whose check is missing. Equal corners count as an error too: 5 to 5
// leaves no room for two edges.
INSTANTIATE_TEST_SUITE_P(Corners, RangeErrorTest,
                         ::testing::Values(Corners{5, 5, 5, 10},    // no width
                                           Corners{5, 5, 10, 5},    // no height
                                           Corners{10, 5, 5, 10},   // right of left
                                           Corners{1, 1, 80, 26},   // below the screen
                                           Corners{1, 26, 80, 27},  // top below it
                                           Corners{1, 1, 81, 25},   // right of it
                                           Corners{81, 1, 82, 25},  // left right of it
                                           Corners{0, 1, 10, 5},    // no column 0
                                           Corners{1, 0, 10, 5}));  // no row 0

TEST_F(ScreenTest, TheRangeErrorIsWrittenAtTheCursorWithALineEnd) {
  // Cursor and attribute are set to values that the failing call does not use, to show that the
  // message takes the current ones and not the corners or attribute 15 passed to DrawWindow.
  screen().GotoXY(5, 3);
  screen().SetAttr(0x4F);
  EXPECT_EQ(FatalMessageOf([] { DrawWindow(5, 5, 5, 10, 15, 1); }), "LIB: Range error in DrawWindow");
  // The message has 30 characters, so from column 5 it ends at column 34. The line end then puts
  // the cursor at column 1 of row 4.
  EXPECT_EQ(RowText(3, 5, 34), "LIB: Range error in DrawWindow");
  EXPECT_EQ(AttrAt(5, 3), 0x4F);
  EXPECT_EQ(screen().WhereX(), 1);
  EXPECT_EQ(screen().WhereY(), 4);
}

TEST_F(ScreenTest, AnInvalidFrameTypeEndsTheProgramEvenWithoutRangeChecks) {
  // The frame number picks a row of the character table, so it is checked even when this switch
  // turns the corner check off.
  RangeCheck = false;
  // 0 and 5 are the neighbours of the valid range 1 to 4, and 255 is the largest value a byte can
  // pass.
  for (std::uint8_t frame : {0, 5, 255}) {
    EXPECT_EQ(FatalMessageOf([&] { DrawWindow(10, 5, 20, 10, 15, frame); }),
              "LIB: Invalid frame type in DrawWindow")
        << int(frame);
    // Title and footer are empty and the bracket set is valid, so the error can come only from the
    // frame number.
    EXPECT_EQ(FatalMessageOf([&] { DrawTitledWindow(10, 5, 20, 10, 15, frame, "", 15, "", 15, 1); }),
              "LIB: Invalid frame type in DrawTitledWindow")
        << int(frame);
  }
}

TEST_F(ScreenTest, WithoutRangeChecksBadCornersAreNotAnError) {
  RangeCheck = false;
  EXPECT_EQ(FatalMessageOf([] { DrawWindow(5, 5, 5, 10, 15, 1); }), "");
}

TEST_F(ScreenTest, TheRangeIsCheckedBeforeTheFrameType) {
  // The call has two mistakes, equal columns and frame 0. The message shows which check comes
  // first.
  EXPECT_EQ(FatalMessageOf([] { DrawWindow(5, 5, 5, 10, 15, 0); }), "LIB: Range error in DrawWindow");
}

TEST_F(ScreenTest, ATitleAndFooterSitBetweenBracketsInTheirOwnAttributes) {
  // Arguments after the corners: frame attribute and set, title and its attribute, footer and its
  // attribute, then the bracket set.
  DrawTitledWindow(10, 3, 40, 8, 0x0F, 1, "Paths", 0x1E, "Esc", 0x4F, 1);
  // The row is 31 cells wide: corner, two line cells, bracket, 5 letters, bracket, 20 line cells
  // and corner. The footer has 3 letters, so its edge has 22 line cells left.
  EXPECT_EQ(RowText(3, 10, 40), Chars({201, 205, 205, 185}) + "Paths" + Chars({204}) + Repeat(205, 20) +
                                    Chars({187}));
  EXPECT_EQ(RowText(8, 10, 40), Chars({200, 205, 205, 185}) + "Esc" + Chars({204}) + Repeat(205, 22) +
                                    Chars({188}));
  // Column 13 is the opening bracket, 14 to 18 the title and 19 the closing bracket. The brackets
  // keep the frame's attribute; only the text takes the title's.
  EXPECT_EQ(RowAttrs(3, 13, 20),
            (std::vector<std::uint8_t>{0x0F, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x0F, 0x0F}));
  EXPECT_EQ(RowAttrs(8, 14, 17), (std::vector<std::uint8_t>{0x4F, 0x4F, 0x4F, 0x0F}));
  EXPECT_EQ(screen().Window(), (platform::TextWindow{11, 4, 39, 7}));
  // The frame's attribute stays current afterwards, so text written into the window does not pick
  // up the title or footer colour.
  EXPECT_EQ(screen().Attr(), 0x0F);
}

TEST_F(ScreenTest, TheBracketsComeFromTheirOwnSet) {
  // Frame set 1 with bracket set 2 must give brackets 180 and 195 in a line of 205, which fails if
  // the brackets are taken from the frame's set.
  DrawTitledWindow(10, 3, 40, 8, 0x0F, 1, "Help", 0x0F, "", 0x0F, 2);
  EXPECT_EQ(RowText(3, 10, 19), Chars({201, 205, 205, 180}) + "Help" + Chars({195, 205}));
  EXPECT_EQ(RowText(8, 10, 12), Chars({200, 205, 205})) << "no footer: a plain bottom edge";
}

TEST_F(ScreenTest, ATitleOfTheFullRoomFillsTheTopRow) {
  // The room for a title is x2 - x1 - 5, here 25: the 31 cells of the row less two corners, two
  // leading line cells and two brackets. At that length the closing bracket touches the corner.
  const std::string title(40 - 10 - 5, 'T');
  DrawTitledWindow(10, 3, 40, 8, 0x0F, 1, title, 0x0F, "", 0x0F, 1);
  EXPECT_EQ(RowText(3, 10, 40), Chars({201, 205, 205, 185}) + title + Chars({204, 187}));
  EXPECT_EQ(RowText(4, 10, 11), Chars({186, ' '})) << "the frame did not wrap or shift";
}

TEST_F(ScreenTest, AFooterOnTheLastScreenRowDoesNotScroll) {
  // Checking row 1 after the footer is drawn shows that nothing moved: a scroll would have carried
  // the title off the screen.
  DrawTitledWindow(1, 1, 80, 25, 0x07, 2, "Top", 0x07, "Bottom", 0x07, 2);
  EXPECT_EQ(RowText(1, 1, 8), Chars({218, 196, 196, 180}) + "Top" + Chars({195}));
  EXPECT_EQ(RowText(25, 70, 80), Repeat(196, 10) + Chars({217}));
  EXPECT_EQ(RowText(25, 1, 11), Chars({192, 196, 196, 180}) + "Bottom" + Chars({195}));
}

TEST_F(ScreenTest, AnOverlongTitleIsCutAndTheFrameStaysWhole) {
  // The room is 20 - 10 - 5 = 5 characters, so the title is cut to "A muc" and the bracket and
  // corner still fit.
  DrawTitledWindow(10, 3, 20, 6, 0x0F, 1, "A much too long title", 0x0F, "", 0x0F, 1);
  EXPECT_EQ(RowText(3, 10, 20), Chars({201, 205, 205, 185}) + "A muc" + Chars({204, 187}));
  EXPECT_EQ(RowText(4, 10, 20), Chars({186}) + std::string(9, ' ') + Chars({186}));
}

TEST_F(ScreenTest, AnInvalidBracketSetIsAnErrorOnlyWhenBracketsAreDrawn) {
  // Bracket set 9 is outside 1 to 4 and is reported with the same text as a bad frame set. Without
  // title and footer no bracket is needed, and the second call draws without an error.
  EXPECT_EQ(FatalMessageOf([] { DrawTitledWindow(10, 3, 40, 8, 15, 1, "T", 15, "", 15, 9); }),
            "LIB: Invalid frame type in DrawTitledWindow");
  EXPECT_EQ(FatalMessageOf([] { DrawTitledWindow(10, 3, 40, 8, 15, 1, "", 15, "", 15, 9); }), "");
}

TEST_F(ScreenTest, ASlotGivesBackTheScreenWindowAndCursor) {
  DrawWindow(1, 1, 80, 25, 7, 2);
  // The text moves the cursor off its starting place, so a restore that merely homed the cursor
  // would be noticed.
  screen().Write("behind the pop-up");
  // This has to be a copy, because Memory() points at the live screen that the pop-up is about to
  // change. It covers characters and attributes alike.
  const std::vector<std::uint8_t> before(screen().Memory(), screen().Memory() + platform::kScreenBytes);
  const platform::TextWindow window = screen().Window();
  const int x = screen().WhereX(), y = screen().WhereY();

  SaveScreen(3);
  // The pop-up changes all that the slot holds, namely cells, window and cursor. The attribute and
  // cursor shape set after it must survive the restore.
  DrawWindow(10, 10, 70, 12, 0x4F, 4);
  screen().Write("pop-up");
  SetAttr(0x1E);
  BlockCursor();
  RestoreScreen(3);

  EXPECT_EQ(std::vector<std::uint8_t>(screen().Memory(), screen().Memory() + platform::kScreenBytes), before);
  EXPECT_EQ(screen().Window(), window);
  EXPECT_EQ(screen().WhereX(), x);
  EXPECT_EQ(screen().WhereY(), y);
  EXPECT_EQ(screen().Attr(), 0x1E) << "the attribute is not part of a slot";
  EXPECT_EQ(console().Cursor(), platform::CursorShape::Block) << "nor the cursor shape";

  // A different window is drawn before the second restore, so the slot has to supply the picture
  // again and cannot pass on an unchanged screen.
  DrawWindow(5, 5, 20, 8, 7, 1);
  RestoreScreen(3);
  EXPECT_EQ(std::vector<std::uint8_t>(screen().Memory(), screen().Memory() + platform::kScreenBytes), before)
      << "a slot can be restored again";
}

TEST_F(ScreenTest, EachSlotKeepsItsOwnScreen) {
  // All six slots are filled before the first is restored. If they shared storage, each restore
  // would show '5'.
  for (std::uint8_t slot = 0; slot <= 5; ++slot) {
    screen().Store(1, 1, static_cast<std::uint8_t>('0' + slot), 7);
    SaveScreen(slot);
  }
  for (std::uint8_t slot = 0; slot <= 5; ++slot) {
    RestoreScreen(slot);
    EXPECT_EQ(screen().CharAt(1, 1), '0' + slot);
  }
}

TEST_F(ScreenTest, SlotsAboveFiveChangeNothing) {
  screen().Store(1, 1, 'A', 7);
  SaveScreen(5);
  screen().Store(1, 1, 'B', 7);
  // The window is changed as well, so a restore from a slot that does not exist would show in the
  // window even if the characters matched.
  screen().SetWindow(3, 3, 9, 9);
  SaveScreen(6);
  // The write count also catches a restore that puts identical cells back, which comparing the
  // screen would miss.
  const std::uint64_t cells = screen().CellsWritten();
  RestoreScreen(6);
  RestoreScreen(255);
  EXPECT_EQ(screen().CellsWritten(), cells);
  EXPECT_EQ(screen().CharAt(1, 1), 'B');
  EXPECT_EQ(screen().Window(), (platform::TextWindow{3, 3, 9, 9}));
  RestoreScreen(5);
  EXPECT_EQ(screen().CharAt(1, 1), 'A') << "slot 5 was not overwritten by slot 6";
}

// The attrs list holds one entry for each byte of written, since codes take up no cell. The last
// field is the attribute left in force after the text.
struct CodedCase {
  std::string text;
  std::string written;
  std::vector<std::uint8_t> attrs;
  std::uint8_t final_attr;
};

class WriteCodedTest : public ScreenTest, public ::testing::WithParamInterface<CodedCase> {};

TEST_P(WriteCodedTest, ColourCodesSetTheAttributeAndOtherBytesAreWritten) {
  const CodedCase c = GetParam();
  SetAttr(0x07);
  WriteCoded(c.text);
  // Output starts at column 1, so the cursor must end one column past the visible bytes. A code
  // written as a character would push it further.
  const int last = static_cast<int>(c.written.size());
  EXPECT_EQ(RowText(1, 1, last), c.written);
  EXPECT_EQ(RowAttrs(1, 1, last), c.attrs);
  EXPECT_EQ(screen().Attr(), c.final_attr);
  EXPECT_EQ(screen().WhereX(), last + 1);
}

// A byte below 16 sets a colour, 19 adds blink (0x80) to the next attribute, and 20 takes the next
// byte as the whole attribute. So 19, 4 gives 0x84, and 19, 20, 0x1F gives 0x9F. The literals are
// split because a hex escape swallows following hex digits: "\x0eA" would be a single escape.
INSTANTIATE_TEST_SUITE_P(
    Codes, WriteCodedTest,
    ::testing::Values(
        // yellow; blinking red; white on blue
        CodedCase{"\x0e" "A\x13\x04" "B\x14\x1f" "C", "ABC", {0x0E, 0x84, 0x1F}, 0x1F},
        CodedCase{"plain", "plain", {7, 7, 7, 7, 7}, 0x07},
        // a code below 16 right after 20 is a whole attribute, not a colour
        CodedCase{"\x14\x05x", "x", {0x05}, 0x05},
        // blink lasts for one attribute only
        CodedCase{"\x13\x04" "B\x02" "C", "BC", {0x84, 0x02}, 0x02},
        // blink and a whole attribute together
        CodedCase{"\x13\x14\x1f" "D", "D", {0x9F}, 0x9F},
        // 19 and 20 taken as the whole attribute are not codes
        CodedCase{"\x14\x13" "E", "E", {0x13}, 0x13}));

TEST_F(ScreenTest, FatalErrorWritesTheMessageAndHandsItToTheHandler) {
  // With a window set, the message must start at its corner, screen cell 11,11. The final cursor
  // 1,2 is relative to the window and means screen cell 11,12.
  screen().SetWindow(11, 11, 69, 13);
  SetAttr(0x4F);
  try {
    FatalError("SETUPLIB: Invalid toggle value");
    ADD_FAILURE() << "FatalError returned";
  } catch (const FatalErrorRaised& e) {
    EXPECT_EQ(e.message(), "SETUPLIB: Invalid toggle value");
  }
  EXPECT_EQ(RowText(11, 11, 40), "SETUPLIB: Invalid toggle value");
  EXPECT_EQ(AttrAt(11, 11), 0x4F);
  EXPECT_EQ(screen().WhereX(), 1);
  EXPECT_EQ(screen().WhereY(), 2);
}

// Writes to stderr because that is the stream an exit test matches.
void ReportRestored() { std::fputs("terminal restored\n", stderr); }

TEST_F(ScreenTest, ByDefaultAFatalErrorRestoresTheTerminalReportsAndExitsNonZero) {
  // The null handler replaces the throwing one, giving the default end. The pattern is anchored at
  // both ends, so it fixes the order, cleanup before message, and allows no other output. Handler
  // and cleanup are set in the child process and do not reach later tests.
  EXPECT_EXIT(
      {
        platform::AddCleanup(ReportRestored);
        SetFatalHandler(nullptr);
        FatalError("LIB: Range error in DrawWindow");
      },
      ::testing::ExitedWithCode(1), "^terminal restored\nLIB: Range error in DrawWindow\n$");
}

TEST_F(ScreenTest, AHandlerThatReturnsStillEndsTheProgram) {
  // The handler here does nothing and returns, so the exit code and message must come from
  // FatalError itself. Callers may thus rely on it never coming back.
  EXPECT_EXIT(
      {
        SetFatalHandler([](std::string_view) {});
        FatalError("LIB: oops");
      },
      ::testing::ExitedWithCode(1), "LIB: oops");
}

TEST(VideoSegTest, ColourTextModesUseB800AndTheOthersB000) {
  const struct {
    std::uint8_t mode;
    std::uint16_t segment;
  } cases[] = {{0, 0xB800}, {2, 0xB800}, {3, 0xB800}, {4, 0xB000}, {7, 0xB000}, {0x13, 0xB000}};
  for (const auto& c : cases) EXPECT_EQ(VideoSegForMode(c.mode), c.segment) << int(c.mode);
  // Cleared first, so that the expected value can only come from VideoInit.
  VideoSeg = 0;
  VideoInit();
  EXPECT_EQ(VideoSeg, 0xB800);
}

TEST_F(ScreenTest, CursorShapesReachTheBackendWhenTheProgramWaits) {
  const struct {
    void (*operation)();
    platform::CursorShape shape;
  } cases[] = {{HideCursor, platform::CursorShape::Hidden},
               {BlockCursor, platform::CursorShape::Block},
               {LineCursor, platform::CursorShape::Line}};
  for (const auto& c : cases) {
    c.operation();
    // The operations only set the shape; presenting hands it to the sink. Each shape differs from
    // the one before, so a stale one would fail.
    console().Present();
    EXPECT_EQ(sink.LastCursor(), c.shape);
  }
}

}  // namespace
}  // namespace kit
