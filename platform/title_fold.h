// What a terminal one row short of the screen shows of the row it leaves
// out. Such a terminal shows rows 2 to 25; row 1, a full-screen program's
// title row, is folded into row 2 where that row is the top line of a frame:
// row 1's text, from its first to its last non-blank cell with one cell more
// on either side (its own blanks, as a caption has), takes the place of the
// cells of row 2 beneath it when each of them is a horizontal frame line
// (─ or ═). Nothing else is ever covered: beneath a corner, a caption or any
// text, and on a blank row 1, row 2 stays as it is.
#pragma once

#include <cstdint>

namespace platform {

// Folds row 1 into row 2 of cells, the 4000 bytes of a screen.
void FoldTitleRow(std::uint8_t* cells);

}  // namespace platform
