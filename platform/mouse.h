// The mouse as the programs see it: clicks and wheel notches on cells of the
// screen, made from the reports a terminal sends. A program reads one as the
// keystroke key::Mouse and takes its details from the console.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/key_modifiers.h"
#include "platform/screen_placement.h"

namespace platform {

enum class MouseButton : std::uint8_t { None, Left, Middle, Right };

// One report of the terminal, as the key decoder reads it.
struct MouseReport {
  enum class Action : std::uint8_t { Press, Release, Motion, WheelUp, WheelDown };
  Action action = Action::Press;
  MouseButton button = MouseButton::None;  // None: a release that does not say which
  unsigned modifiers = 0;                  // kShift, kAlt and kCtrl
  int column = 1, row = 1;                 // the cell, from 1
  bool operator==(const MouseReport&) const = default;
};

// The report of an xterm button code (press, release and wheel, with the
// modifier bits 4, 8 and 16) at a terminal cell; sgr_release: the SGR
// form's release, which keeps the button's code. Nothing for a code no
// program uses (more buttons, a sideways wheel) or a cell before the first.
std::optional<MouseReport> MouseReportOf(int code, int column, int row, bool sgr_release = false);

// What a program reads behind key::Mouse.
struct MouseEvent {
  enum class Kind : std::uint8_t { None, Click, WheelUp, WheelDown };
  Kind kind = Kind::None;
  MouseButton button = MouseButton::None;
  ScreenCell cell;
  unsigned modifiers = 0;
  int clicks = 0;            // of a click: 1, or 2 for the second click of a double click
  std::int64_t time_ms = 0;  // on the steady count of the platform clock
  bool operator==(const MouseEvent&) const = default;
};

// The longest time from one click to the next that makes them a double click.
inline constexpr std::int64_t kDoubleClickMs = 400;

// Makes events of reports: a press and a release of the same button on the
// same cell are a click, and a click on the cell of the click before it,
// within kDoubleClickMs, is its second. A drag, or a press or a release off
// the screen, gives nothing.
class ClickTracker {
 public:
  // cell: the report's screen cell, nothing when it lies off the screen.
  std::optional<MouseEvent> Take(const MouseReport& report, std::optional<ScreenCell> cell,
                                 std::int64_t time_ms);

 private:
  struct Press {
    MouseButton button;
    ScreenCell cell;
  };
  std::optional<Press> press_;
  std::optional<MouseEvent> last_click_;  // a first click, which a second may follow
};

// Whether a terminal reports the mouse when asked: its terminfo entry has
// kmous, or its name is of the xterm, tmux, screen, rxvt or linux family.
bool TerminalReportsMouse(std::string_view term, bool has_kmous);

}  // namespace platform
