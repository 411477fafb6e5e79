#include "platform/screen_placement.h"

#include "platform/screen_model.h"

namespace platform {

ScreenPlacement PlaceScreen(int lines, int columns) {
  ScreenPlacement placement;
  placement.fits = lines >= kRows && columns >= kColumns;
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
