/*
 * Decodes xterm button codes into reports and makes click and wheel events of them. MouseReportOf
 * only splits the bits of one code and keeps nothing. ClickTracker::Take needs the reports in the
 * order they came, since it holds a press until the release and a first click until the next one.
 * Motion and wheel reports leave both held values as they are.
 */
#include "platform/mouse.h"

namespace platform {
namespace {

// The bits of an xterm button code.
constexpr int kButtonBits = 3, kReleased = 3;  // X10: a release of any button
constexpr int kShiftBit = 4, kMetaBit = 8, kCtrlBit = 16, kMotionBit = 32, kWheelBit = 64;
constexpr int kMoreButtonsBit = 128;

// Indexed by the low two bits of the code, so the order matters; 3 names no button.
constexpr MouseButton kButtons[] = {MouseButton::Left, MouseButton::Middle, MouseButton::Right,
                                    MouseButton::None};

}  // namespace

// Code 20 is 16 + 4 + 0, a left press with Ctrl and Shift; 65 is 64 + 1, a notch down.
std::optional<MouseReport> MouseReportOf(int code, int column, int row, bool sgr_release) {
  if (code < 0 || column < 1 || row < 1 || (code & kMoreButtonsBit) != 0) return std::nullopt;
  MouseReport report;
  report.column = column;
  report.row = row;
  if (code & kShiftBit) report.modifiers |= kShift;
  if (code & kMetaBit) report.modifiers |= kAlt;
  if (code & kCtrlBit) report.modifiers |= kCtrl;
  const int button = code & kButtonBits;
  if (code & kWheelBit) {
    // Notches up and down; 2 and 3 are the sideways wheel. No release.
    if (sgr_release || button > 1) return std::nullopt;
    report.action = button == 0 ? MouseReport::Action::WheelUp : MouseReport::Action::WheelDown;
    return report;
  }
  report.button = kButtons[button];
  // The SGR release comes first because its code still names the button. Motion comes before
  // kReleased: 35 is 32 + 3, a move with no button held, not a release.
  if (sgr_release)
    report.action = MouseReport::Action::Release;
  else if (code & kMotionBit)
    report.action = MouseReport::Action::Motion;
  else if (button == kReleased)
    report.action = MouseReport::Action::Release;
  else
    report.action = MouseReport::Action::Press;
  return report;
}

std::optional<MouseEvent> ClickTracker::Take(const MouseReport& report,
                                             std::optional<ScreenCell> cell,
                                             std::int64_t time_ms) {
  using Action = MouseReport::Action;
  switch (report.action) {
    case Action::WheelUp:
    case Action::WheelDown:
      if (!cell) return std::nullopt;
      return MouseEvent{.kind = report.action == Action::WheelUp ? MouseEvent::Kind::WheelUp
                                                                 : MouseEvent::Kind::WheelDown,
                        .cell = *cell,
                        .modifiers = report.modifiers,
                        .time_ms = time_ms};
    case Action::Motion:
      return std::nullopt;
    case Action::Press:
      // Dropped even when the new press is off the screen, so a later release cannot pair with an
      // older press.
      press_.reset();
      if (cell && report.button != MouseButton::None) press_ = Press{report.button, *cell};
      return std::nullopt;
    case Action::Release:
      break;
  }
  const std::optional<Press> press = press_;
  // Cleared whatever the outcome, so one press gives at most one click.
  press_.reset();
  if (!press || !cell || !(press->cell == *cell)) return std::nullopt;
  // A release without a button fits any press; the click takes its button from the press.
  if (report.button != MouseButton::None && report.button != press->button) return std::nullopt;

  MouseEvent click{.kind = MouseEvent::Kind::Click,
                   .button = press->button,
                   .cell = *cell,
                   .modifiers = report.modifiers,
                   .clicks = 1,
                   .time_ms = time_ms};
  // After a first click at 1000 ms, one at 1400 is its second, while one at 1401 becomes a new
  // first click.
  if (last_click_ && last_click_->button == click.button && last_click_->cell == click.cell &&
      time_ms - last_click_->time_ms <= kDoubleClickMs) {
    click.clicks = 2;
    last_click_.reset();  // a third click starts again
  } else {
    last_click_ = click;
  }
  return click;
}

bool TerminalReportsMouse(std::string_view term, bool has_kmous) {
  if (has_kmous) return true;
  for (std::string_view family : {"xterm", "tmux", "screen", "rxvt", "linux"}) {
    if (!term.starts_with(family)) continue;
    // The name must end here or go on with a separator: "xterm-256color" matches, "xtermite" does
    // not.
    if (term.size() == family.size()) return true;
    const char after = term[family.size()];
    if (after == '-' || after == '.' || after == '+') return true;
  }
  return false;
}

}  // namespace platform
