// The mouse in the kit's windows: the event behind the keystroke key::Mouse
// and what it asks of the window on top. Every window follows the same
// rules: a click outside it, or the right button, closes it as Esc does; a
// click on the help area is F1 where the window has help; the second click
// of a double click belongs to the first.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/mouse.h"

namespace kit {

// The event of the key::Mouse read last.
const platform::MouseEvent& LastMouse();

// Corners of a window on the screen, its frame included: 1-based, inclusive.
struct ScreenArea {
  int x1 = 1, y1 = 1, x2 = 80, y2 = 25;
  bool Contains(platform::ScreenCell cell) const {
    return cell.x >= x1 && cell.x <= x2 && cell.y >= y1 && cell.y <= y2;
  }
};

// The cells that stand for F1, such as a "F1 = Help" on the bottom line;
// nothing (the default) for none.
void SetHelpArea(std::optional<ScreenArea> area);

// A screen cell in the coordinates of the current text window (1-based;
// below 1 or past its size where the cell lies outside it).
platform::ScreenCell WindowCellOf(platform::ScreenCell cell);

// What a mouse event asks of the window on top.
enum class MouseIntent : std::uint8_t {
  None,         // nothing: the middle button, an event of no kind
  Click,        // a left click inside the window
  SecondClick,  // the second left click of a double click, anywhere
  Close,        // as Esc: a left click outside the window, or a right click
  Help,         // as F1: a click on the help area, where the window has help
  WheelUp,      // a notch of the wheel, anywhere
  WheelDown,
};
MouseIntent IntentOf(const platform::MouseEvent& event, const ScreenArea& window, bool has_help);

}  // namespace kit
