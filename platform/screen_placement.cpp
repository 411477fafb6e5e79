#include "platform/screen_placement.h"

#include "platform/screen_model.h"

namespace platform {

// A terminal one row short of the screen leaves out its first row, which
// holds only the title; the terminal backend folds that title into the row
// below (see title_fold.h).
ScreenPlacement PlaceScreen(int lines, int columns) {
  ScreenPlacement placement;
  placement.fits = lines >= kRows - 1 && columns >= kColumns;
  if (!placement.fits) return placement;
  placement.first_row = lines >= kRows ? 1 : 2;
  const int shown_rows = kRows - placement.first_row + 1;
  placement.top = (lines - shown_rows) / 2;
  placement.left = (columns - kColumns) / 2;
  return placement;
}

std::optional<ScreenCell> ScreenCellAt(const ScreenPlacement& placement, int row, int column) {
  if (!placement.fits) return std::nullopt;
  const ScreenCell cell{column - placement.left + 1, row - placement.top + placement.first_row};
  if (cell.x < 1 || cell.x > kColumns || cell.y < placement.first_row || cell.y > kRows)
    return std::nullopt;
  return cell;
}

}  // namespace platform
