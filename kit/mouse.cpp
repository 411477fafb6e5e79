/*
 * Sorts a mouse event into what it asks of the top window, from its kind, button, click count and
 * cell, with one help area shared by all windows.
 */
#include "kit/mouse.h"

#include "kit/screen.h"
#include "platform/console.h"

namespace kit {
namespace {

std::optional<ScreenArea> help_area;

}  // namespace

const platform::MouseEvent& LastMouse() { return platform::TheConsole().LastMouse(); }

void SetHelpArea(std::optional<ScreenArea> area) { help_area = area; }

platform::ScreenCell WindowCellOf(platform::ScreenCell cell) {
  const platform::TextWindow window = Screen().Window();
  // With the window's left edge at column 11, screen column 11 becomes 1 and column 10 becomes 0.
  return {cell.x - window.left + 1, cell.y - window.top + 1};
}

MouseIntent IntentOf(const platform::MouseEvent& event, const ScreenArea& window, bool has_help) {
  using Kind = platform::MouseEvent::Kind;
  using Button = platform::MouseButton;
  switch (event.kind) {
    case Kind::WheelUp: return MouseIntent::WheelUp;
    case Kind::WheelDown: return MouseIntent::WheelDown;
    case Kind::None: return MouseIntent::None;
    case Kind::Click: break;
  }
  // A second click would close or open a window the first one did not see.
  const bool second = event.clicks > 1;
  if (event.button == Button::Right) return second ? MouseIntent::None : MouseIntent::Close;
  if (event.button != Button::Left) return MouseIntent::None;
  if (second) return MouseIntent::SecondClick;
  // Tested before the window's own area: a help area outside the window would otherwise close it.
  if (has_help && help_area && help_area->Contains(event.cell)) return MouseIntent::Help;
  return window.Contains(event.cell) ? MouseIntent::Click : MouseIntent::Close;
}

}  // namespace kit
