// The console backend for tests: a sink that remembers what it was shown and
// a key source that plays a script.
//
// Scripted keys model an operator who types each key when the program waits
// for one: a blocking or timed wait takes the next scripted key, a look
// (timeout 0) does not see it. Keys "typed ahead" are already waiting: a
// look sees them, and StuffKey keeps them in front of the stuffed keys.
// Scripted mouse reports are made the same way, each in a wait of its own,
// and become events as the terminal's do.
#pragma once

#include <cstdint>
#include <deque>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/mouse.h"
#include "platform/screen_model.h"

namespace platform {

// Thrown by a blocking read when the script has run out, so a test that
// waits for a key that never comes fails at once instead of hanging.
class KeyScriptExhausted : public std::logic_error {
 public:
  KeyScriptExhausted();
};

class MemorySink : public ScreenSink {
 public:
  struct Shown {
    ScreenModel screen;
    CursorShape cursor;
  };

  void Present(const ScreenModel& screen, CursorShape cursor) override;

  int Presents() const { return presents_; }
  // The cursor shape and the screen of the last Present (Line and a blank
  // screen before the first).
  CursorShape LastCursor() const { return last_.cursor; }
  const ScreenModel& LastScreen() const { return last_.screen; }

  // Keeps every Present from now on (what the operator saw at each wait).
  void KeepHistory(bool keep) { keep_history_ = keep; }
  const std::vector<Shown>& History() const { return history_; }

 private:
  int presents_ = 0;
  Shown last_{ScreenModel(), CursorShape::Line};
  bool keep_history_ = false;
  std::vector<Shown> history_;
};

class MemoryKeys : public KeySource {
 public:
  // Timed waits and key delays advance the attached clock; without one they
  // pass real time through TheClock().
  explicit MemoryKeys(FakeClock* clock = nullptr) : clock_(clock) {}
  void AttachClock(FakeClock* clock) { clock_ = clock; }

  // Appends a key typed during the next wait, after delay_ms of it.
  void Type(std::uint16_t keystroke, int delay_ms = 0);
  void Type(std::initializer_list<std::uint16_t> keystrokes);
  // Appends plain code page 437 text, one keystroke a byte (see KeysOfText).
  void TypeText(std::string_view text);
  // Appends a key that is already waiting before the program next looks.
  void TypeAhead(std::uint16_t keystroke);
  // Appends a mouse report made during the next wait, after delay_ms of it;
  // its column and row are a screen cell. A wait that takes a report that
  // makes no event (a press) ends without a key.
  void Mouse(const MouseReport& report, int delay_ms = 0);
  // A press and a release of button on the cell: a click.
  void Click(int column, int row, int delay_ms = 0, MouseButton button = MouseButton::Left);

  std::optional<std::uint16_t> NextKey(int timeout_ms) override;
  MouseEvent LastMouseEvent() const override { return last_mouse_; }

  // Keys not yet delivered (typed ahead and scripted).
  std::size_t Remaining() const { return ahead_.size() + script_.size(); }
  // Calls of NextKey that waited (timeout not 0) and that only looked.
  int Waits() const { return waits_; }
  int Looks() const { return looks_; }
  void Clear();

 private:
  struct Scripted {
    std::uint16_t keystroke;
    int delay_ms;
    std::optional<MouseReport> mouse;
  };
  void PassTime(int milliseconds);
  std::optional<std::uint16_t> Deliver(const Scripted& scripted);

  FakeClock* clock_;
  ClickTracker clicks_;
  MouseEvent last_mouse_;
  std::deque<std::uint16_t> ahead_;
  std::deque<Scripted> script_;
  int waits_ = 0;
  int looks_ = 0;
};

// The keystrokes of plain code page 437 text: each byte as key::OfChar,
// except carriage return, Esc, backspace and tab, which become the Enter,
// Esc, Backspace and Tab keystrokes with their scan codes.
std::vector<std::uint16_t> KeysOfText(std::string_view text);

}  // namespace platform
