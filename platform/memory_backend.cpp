/*
 * Plays scripted input to a program and records the screens it presents. NextKey serves
 * typed-ahead keys first, then the script, whose entries only a wait can take. Delays and timeouts
 * pass on the attached clock or, without one, on the global clock. Mouse entries go through a
 * click tracker, which decides whether a wait ends with an event.
 */
#include "platform/memory_backend.h"

#include "platform/keys.h"

namespace platform {

KeyScriptExhausted::KeyScriptExhausted()
    : std::logic_error("the program waits for a key, but the key script has run out") {}

void MemorySink::Present(const ScreenModel& screen, CursorShape cursor) {
  ++presents_;
  last_ = Shown{screen, cursor};
  if (keep_history_) history_.push_back(last_);
}

void MemoryKeys::Type(std::uint16_t keystroke, int delay_ms) {
  // A negative delay is stored as 0.
  script_.push_back(Scripted{keystroke, delay_ms < 0 ? 0 : delay_ms, std::nullopt});
}

void MemoryKeys::Mouse(const MouseReport& report, int delay_ms) {
  script_.push_back(Scripted{key::Mouse, delay_ms < 0 ? 0 : delay_ms, report});
}

void MemoryKeys::Click(int column, int row, int delay_ms, MouseButton button) {
  using Action = MouseReport::Action;
  Mouse({.action = Action::Press, .button = button, .column = column, .row = row}, delay_ms);
  // The release has no delay and is an entry of its own, so a click uses up two waits.
  Mouse({.action = Action::Release, .button = button, .column = column, .row = row});
}

void MemoryKeys::Type(std::initializer_list<std::uint16_t> keystrokes) {
  for (std::uint16_t keystroke : keystrokes) Type(keystroke);
}

void MemoryKeys::TypeText(std::string_view text) {
  for (std::uint16_t keystroke : KeysOfText(text)) Type(keystroke);
}

void MemoryKeys::TypeAhead(std::uint16_t keystroke) { ahead_.push_back(keystroke); }

std::optional<std::uint16_t> MemoryKeys::NextKey(int timeout_ms) {
  // Keys taken here count neither as looks nor as waits, whatever the timeout.
  if (!ahead_.empty()) {
    const std::uint16_t keystroke = ahead_.front();
    ahead_.pop_front();
    return keystroke;
  }
  if (timeout_ms == 0) {
    ++looks_;
    return std::nullopt;
  }
  ++waits_;
  if (script_.empty()) {
    // Only a wait without limit (negative timeout) throws; a timed one lets its time pass and
    // returns nothing.
    if (timeout_ms < 0) throw KeyScriptExhausted();
    PassTime(timeout_ms);
    return std::nullopt;
  }
  Scripted& next = script_.front();
  if (timeout_ms > 0 && next.delay_ms > timeout_ms) {
    // The entry keeps what is left of its delay for later waits: with 250 ms and timeouts of 100,
    // two waits return nothing and the third delivers after 50.
    next.delay_ms -= timeout_ms;
    PassTime(timeout_ms);
    return std::nullopt;
  }
  PassTime(next.delay_ms);
  // Copied because next refers to the element that pop_front destroys.
  const Scripted scripted = next;
  script_.pop_front();
  return Deliver(scripted);
}

// A report comes from a screen cell; it is an event when the tracker makes
// one of it, at the time it is made.
std::optional<std::uint16_t> MemoryKeys::Deliver(const Scripted& scripted) {
  if (!scripted.mouse) return scripted.keystroke;
  const MouseReport& report = *scripted.mouse;
  std::optional<ScreenCell> cell;
  // Columns and rows count from 1; a report outside the screen reaches the tracker with an empty
  // cell.
  if (report.column >= 1 && report.column <= kColumns && report.row >= 1 && report.row <= kRows)
    cell = ScreenCell{report.column, report.row};
  // NextKey has already passed the entry's delay, so the tracker sees the time at which the report
  // is made.
  const std::int64_t now = clock_ ? clock_->SteadyMillis() : TheClock().SteadyMillis();
  const std::optional<MouseEvent> event = clicks_.Take(report, cell, now);
  if (!event) return std::nullopt;
  // Stored before key::Mouse is returned, so LastMouseEvent matches the key just read.
  last_mouse_ = *event;
  return key::Mouse;
}

void MemoryKeys::Clear() {
  ahead_.clear();
  script_.clear();
  // A fresh tracker keeps earlier presses from affecting later reports. The attached clock and its
  // time stay as they are.
  clicks_ = ClickTracker();
  last_mouse_ = {};
  waits_ = 0;
  looks_ = 0;
}

void MemoryKeys::PassTime(int milliseconds) {
  if (milliseconds <= 0) return;
  if (clock_)
    clock_->Advance(milliseconds);
  else
    TheClock().PauseMs(milliseconds);
}

std::vector<std::uint16_t> KeysOfText(std::string_view text) {
  std::vector<std::uint16_t> keystrokes;
  keystrokes.reserve(text.size());
  for (char c : text) {
    switch (static_cast<std::uint8_t>(c)) {
      case 13: keystrokes.push_back(key::Enter); break;
      case 27: keystrokes.push_back(key::Esc); break;
      case 8: keystrokes.push_back(key::Backspace); break;
      case 9: keystrokes.push_back(key::Tab); break;
      // Other control bytes land here too: a line feed becomes 0x000A, not Enter.
      default: keystrokes.push_back(key::OfChar(static_cast<std::uint8_t>(c)));
    }
  }
  return keystrokes;
}

}  // namespace platform
