#include "platform/screen_placement.h"

#include <gtest/gtest.h>

#include <optional>

namespace platform {
namespace {

TEST(ScreenPlacement, CentresTheScreenAndLeavesOutTheTitleRowOnlyOnTwentyFourRows) {
  struct Case {
    int lines, columns;
    bool fits;
    int first_row, top, left;
  };
  const Case cases[] = {
      {25, 80, true, 1, 0, 0},    // exactly the screen
      {24, 80, true, 2, 0, 0},    // the usual default: rows 2 to 25
      {24, 100, true, 2, 0, 10},  // one row short, wider: centred across
      {31, 100, true, 1, 3, 10},  // 3 rows above and below, 10 columns either side
      {26, 81, true, 1, 0, 0},    // an odd margin: the extra row and column go below and right
      {27, 83, true, 1, 1, 1},
      {60, 200, true, 1, 17, 60},
      {25, 79, false, 1, 0, 0},   // one column short
      {23, 80, false, 1, 0, 0},   // two rows short
      {23, 200, false, 1, 0, 0},
      {0, 0, false, 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << "x" << c.lines);
    const ScreenPlacement placement = PlaceScreen(c.lines, c.columns);
    EXPECT_EQ(placement.fits, c.fits);
    if (!c.fits) continue;
    EXPECT_EQ(placement.first_row, c.first_row);
    EXPECT_EQ(placement.top, c.top);
    EXPECT_EQ(placement.left, c.left);
  }
}

TEST(ScreenPlacement, TerminalCellsBecomeScreenCellsThroughTheOffset) {
  struct Case {
    int lines, columns;
    int row, column;  // terminal, from 0
    std::optional<ScreenCell> cell;
  };
  const Case cases[] = {
      {25, 80, 0, 0, ScreenCell{1, 1}},
      {25, 80, 24, 79, ScreenCell{80, 25}},
      {25, 80, 25, 0, std::nullopt},
      {24, 80, 0, 0, ScreenCell{1, 2}},     // the first row shown is the screen's second
      {24, 80, 23, 79, ScreenCell{80, 25}},
      {24, 80, 0, 80, std::nullopt},
      {31, 100, 3, 10, ScreenCell{1, 1}},   // the frame's top-left corner
      {31, 100, 27, 89, ScreenCell{80, 25}},
      {31, 100, 2, 10, std::nullopt},       // the margin above
      {31, 100, 28, 50, std::nullopt},      // and below
      {31, 100, 10, 9, std::nullopt},       // left of the screen
      {31, 100, 10, 90, std::nullopt},      // right of it
      {24, 100, 0, 10, ScreenCell{1, 2}},
      {23, 80, 0, 0, std::nullopt},         // only the notice shows
      {25, 79, 0, 0, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << "x" << c.lines << " at row " << c.row
                                    << ", column " << c.column);
    EXPECT_EQ(ScreenCellAt(PlaceScreen(c.lines, c.columns), c.row, c.column), c.cell);
  }
}

}  // namespace
}  // namespace platform
