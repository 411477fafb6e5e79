/*
 * Checks FoldTitleRow, which works in place on a full screen of character and attribute pairs. It
 * moves a copy of the title in row 1 onto the frame line in row 2, with a blank on either side
 * where there is room, but only if plain horizontal line lies under the whole stretch. Cases give
 * both rows and the expected second row as text; ScreenOf turns the rows into cells and Row2Of
 * reads the result back. A case whose expected row equals its given row 2 expects no fold.
 */
#include "platform/title_fold.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/screen_model.h"

namespace platform {
namespace {

// The two rows need different attributes, or the colour check at the end could not tell a folded
// cell from an untouched one.
constexpr std::uint8_t kTitleAttr = 0x1F;  // white on blue
constexpr std::uint8_t kFrameAttr = 0x0F;

// The single and double horizontal lines of code page 437, one byte each.
const std::string kSingle(1, '\xC4'), kDouble(1, '\xCD');

std::string Repeated(const std::string& cell, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += cell;
  return text;
}

// A top frame line across the screen: corners around horizontal lines.
std::string FrameTop(const std::string& line, char left, char right) {
  return std::string(1, left) + Repeated(line, kColumns - 2) + std::string(1, right);
}

// text at column (from 1) on an 80-column row of blanks.
std::string Placed(const std::string& text, int column, char blank = ' ') {
  // The text must end by column 80, since replace would otherwise lengthen the row. "Title" at
  // column 76 just fits.
  std::string row(kColumns, blank);
  row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return row;
}

using Cells = std::array<std::uint8_t, kScreenBytes>;

// Both strings must hold 80 characters, as they are indexed without a check. Rows 3 to 25 stay
// zero.
Cells ScreenOf(const std::string& row1, const std::string& row2) {
  Cells cells{};
  for (int column = 0; column < kColumns; ++column) {
    cells[column * 2] = static_cast<std::uint8_t>(row1[column]);
    cells[column * 2 + 1] = kTitleAttr;
    cells[(kColumns + column) * 2] = static_cast<std::uint8_t>(row2[column]);
    cells[(kColumns + column) * 2 + 1] = kFrameAttr;
  }
  return cells;
}

std::string Row2Of(const Cells& cells) {
  std::string row;
  for (int column = 0; column < kColumns; ++column) row += static_cast<char>(cells[(kColumns + column) * 2]);
  return row;
}

TEST(TitleFold, TheTitleTakesTheFrameLineBeneathItAndNothingElse) {
  const std::string title = "Norvane Setup 3.0";
  const std::string desktop = FrameTop(kSingle, '\xDA', '\xBF');  // ┌───┐
  std::string desktop_folded = desktop;
  // The title has 17 characters and starts at column 32, index 31. Its two blanks make that 19
  // cells from index 30.
  desktop_folded.replace(30, 19, " " + title + " ");
  const std::string viewer =  // ╔══╡ Help ╞═══╗
      "\xC9" + Repeated(kDouble, 2) + "\xB5 Help \xC6" + Repeated(kDouble, 68) + "\xBB";
  std::string viewer_folded = viewer;
  viewer_folded.replace(30, 19, " " + title + " ");
  // The caption covers columns 37 to 42, inside the title's 32 to 48, so the line beneath is
  // broken.
  const std::string captioned = Placed(" Edit ", 37, '\xCD');  // a caption beneath the title
  const std::string corner_at_end = Repeated(kDouble, 79) + "\xBB";

  struct Case {
    const char* what;
    std::string row1, row2, folded;
  };
  const Case cases[] = {
      {"the desktop's top line", Placed(title, 32), desktop, desktop_folded},
      {"the help viewer's, beside its caption", Placed(title, 32), viewer, viewer_folded},
      {"a caption beneath", Placed(title, 32), captioned, captioned},
      {"a corner beneath the blank before it", Placed(title, 2), FrameTop(kDouble, '\xC9', '\xBB'),
       FrameTop(kDouble, '\xC9', '\xBB')},
      {"a text row beneath", Placed(title, 32), Placed("Norvane", 1), Placed("Norvane", 1)},
      {"a blank title row", std::string(kColumns, ' '), desktop, desktop},
      {"blanks of every kind", Placed(std::string("\0\xFF", 2), 40), desktop, desktop},
      {"from the first column: no blank before", Placed("Title", 1), Repeated(kDouble, 80),
       "Title " + Repeated(kDouble, 74)},
      {"to the last column, over a corner", Placed("Title", 76), corner_at_end, corner_at_end},
      {"words apart are one run", Placed("A   B", 10), desktop,
       std::string(desktop).replace(8, 7, " A   B ")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(c.row1.size(), 80u);
    ASSERT_EQ(c.row2.size(), 80u);
    Cells cells = ScreenOf(c.row1, c.row2);
    // The fold overwrites its input, so the comparison needs a copy taken first.
    const Cells before = cells;
    FoldTitleRow(cells.data());
    EXPECT_EQ(Row2Of(cells), c.folded);
    // Row 1 and every row below row 2 stay; row 2's changed cells carry the title's colour.
    EXPECT_TRUE(std::equal(cells.begin(), cells.begin() + kColumns * 2, before.begin()));
    EXPECT_TRUE(std::equal(cells.begin() + kColumns * 4, cells.end(), before.begin() + kColumns * 4));
    for (int column = 0; column < kColumns; ++column) {
      // The title's characters and its blanks all differ from the line characters they replace, so
      // this comparison finds the whole folded stretch.
      const bool changed = c.folded[column] != c.row2[column];
      if (changed) {
        EXPECT_EQ(cells[(kColumns + column) * 2 + 1], kTitleAttr) << column;
      }
    }
  }
}

}  // namespace
}  // namespace platform
