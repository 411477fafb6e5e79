// The console seam: one screen model, one place that presents it, one
// source of keystrokes, and the pending-key queue that stands for the BIOS
// keyboard buffer. Nothing above platform/ sees a terminal.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/mouse.h"
#include "platform/screen_model.h"

namespace platform {

enum class CursorShape { Hidden, Line, Block };

// Shows the model. Called only when the program is about to wait (a key
// read, a pause) and at exit, so a burst of drawing costs one refresh.
class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  virtual void Present(const ScreenModel& screen, CursorShape cursor) = 0;
};

// Delivers keystrokes (scan code << 8 | character), and mouse events as the
// keystroke key::Mouse.
class KeySource {
 public:
  virtual ~KeySource() = default;
  // timeout_ms < 0 waits for ever, 0 only looks. nullopt when no key came.
  virtual std::optional<std::uint16_t> NextKey(int timeout_ms) = 0;
  // The event of the key::Mouse that NextKey returned last.
  virtual MouseEvent LastMouseEvent() const { return {}; }
};

class Console {
 public:
  ScreenModel& Screen() { return screen_; }

  // Sets the backends; nullptr detaches (then there is nothing to present
  // and no key ever arrives: a blocking read ends the program with a
  // message instead of hanging, a timed wait just lets the time pass).
  void Attach(ScreenSink* sink, KeySource* keys);

  // Presents the model now, whatever the program does next.
  void Present();

  void SetCursorShape(CursorShape shape) { cursor_ = shape; }
  CursorShape Cursor() const { return cursor_; }

  // The next keystroke: pending keys first, then the key source (after the
  // screen was presented).
  std::uint16_t ReadKeyWord();
  // One character a call, as the console layer's read-key: a keystroke whose
  // character is 0, or 0xE0 with a non-zero scan code, arrives as 0 and then
  // its scan code.
  std::uint8_t ReadChar();
  // Whether a key is waiting (the queue, or one the source has ready).
  bool KeyPressed();
  // Waits until a key is waiting or the time is up; the key stays queued.
  bool WaitForKey(int timeout_ms);
  // Appends a keystroke to the pending queue as if typed. Keys the source
  // already delivered are moved into the queue first, so they stay ahead.
  void StuffKey(std::uint16_t keystroke);
  // The same for a mouse event, read again as key::Mouse.
  void StuffMouse(const MouseEvent& event);
  // The keystroke the next ReadKeyWord returns, when one is waiting (a look,
  // as KeyPressed); nothing while ReadChar holds the second half of one.
  std::optional<std::uint16_t> PeekKeyWord();

  // The event of the key::Mouse read last: kind None before any, and for a
  // key::Mouse stuffed as a keystroke.
  const MouseEvent& LastMouse() const { return last_mouse_; }

  // Drops every pending key and the half-read extended key (tests).
  void Reset();

 private:
  // A keystroke in the queue, with its event when it is key::Mouse.
  struct Pending {
    std::uint16_t keystroke;
    MouseEvent mouse;
  };
  std::optional<Pending> FromSource(int timeout_ms);
  std::uint16_t Take(const Pending& pending);
  void DrainSource();

  ScreenModel screen_;
  ScreenSink* sink_ = nullptr;
  KeySource* keys_ = nullptr;
  CursorShape cursor_ = CursorShape::Line;
  std::deque<Pending> pending_;
  MouseEvent last_mouse_;
  std::optional<std::uint8_t> pending_scan_;  // second half of ReadChar
};

// The program's one console.
Console& TheConsole();

}  // namespace platform
