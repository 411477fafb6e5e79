// Where the 80x25 screen stands on a terminal of another size: which of its
// rows are shown, and at which terminal row and column its first shown cell
// lies. The terminal backend draws by it and turns terminal cells (mouse
// reports) back into screen cells by it.
#pragma once

#include <optional>

namespace platform {

struct ScreenPlacement {
  bool fits = false;  // the terminal can show the screen; otherwise a notice
  int first_row = 1;  // the first screen row shown (from 1)
  int top = 0;        // terminal row (from 0) of screen row first_row
  int left = 0;       // terminal column (from 0) of screen column 1
};

// The placement of the screen on a terminal of lines rows and columns
// columns.
ScreenPlacement PlaceScreen(int lines, int columns);

// A cell of the screen, 1-based.
struct ScreenCell {
  int x = 1, y = 1;
  bool operator==(const ScreenCell&) const = default;
};

// The screen cell shown at a terminal cell (row and column from 0), or
// nothing where the terminal cell lies off the screen or the screen is not
// shown.
std::optional<ScreenCell> ScreenCellAt(const ScreenPlacement& placement, int row, int column);

}  // namespace platform
