/*
 * Joins the screen model to an output sink and a key source, and hands out keystrokes in order.
 * Input read ahead or stuffed by the program waits in one queue, which the readers empty before
 * they ask the source again. The screen is presented just before a read that may wait, so the user
 * sees the current picture while the program is idle.
 */
#include "platform/console.h"

#include <algorithm>
#include <climits>

#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/keys.h"

namespace platform {
namespace {

// A blocking read with nothing to read from would hang for ever; ending the
// program says why instead.
[[noreturn]] void NoKeySource() { Terminate(1, "No keyboard is attached to the console."); }

}  // namespace

// Neither object is owned, and both may be null: without a sink Present does nothing, without keys
// only queued input can be read.
void Console::Attach(ScreenSink* sink, KeySource* keys) {
  sink_ = sink;
  keys_ = keys;
}

void Console::Present() {
  if (sink_) sink_->Present(screen_, cursor_);
}

std::optional<Console::Pending> Console::FromSource(int timeout_ms) {
  const std::optional<std::uint16_t> keystroke = keys_->NextKey(timeout_ms);
  if (!keystroke) return std::nullopt;
  Pending pending{*keystroke, {}};
  // The event is fetched together with its keystroke, since a later read may replace the source's
  // last one.
  if (*keystroke == key::Mouse) pending.mouse = keys_->LastMouseEvent();
  return pending;
}

std::uint16_t Console::Take(const Pending& pending) {
  // Set on delivery, not on arrival, so a mouse event still in the queue does not overwrite the
  // one the caller is handling.
  if (pending.keystroke == key::Mouse) last_mouse_ = pending.mouse;
  return pending.keystroke;
}

std::uint16_t Console::ReadKeyWord() {
  if (!pending_.empty()) {
    const Pending front = pending_.front();
    pending_.pop_front();
    return Take(front);
  }
  Present();
  if (!keys_) NoKeySource();
  for (;;) {
    HonourTerminationSignal();
    const std::optional<Pending> pending = FromSource(-1);
    HonourTerminationSignal();
    if (pending) return Take(*pending);
  }
}

std::uint8_t Console::ReadChar() {
  if (pending_scan_) {
    const std::uint8_t scan = *pending_scan_;
    pending_scan_.reset();
    return scan;
  }
  const std::uint16_t keystroke = ReadKeyWord();
  const std::uint8_t character = key::CharOf(keystroke);
  const std::uint8_t scan = key::ScanOf(keystroke);
  // Extended keys come out in two calls, 0 and then the scan code: character 0 with scan 0x48
  // gives 0, then 0x48. 0xE0 counts as extended only with a scan code; without one it is an
  // ordinary character.
  if (character == 0 || (character == 0xE0 && scan != 0)) {
    pending_scan_ = scan;
    return 0;
  }
  return character;
}

bool Console::KeyPressed() {
  if (pending_scan_ || !pending_.empty()) return true;
  if (!keys_) return false;
  HonourTerminationSignal();
  if (const std::optional<Pending> pending = FromSource(0)) {
    // Polling takes the keystroke from the source, so it is queued for the next read.
    pending_.push_back(*pending);
    return true;
  }
  return false;
}

std::optional<std::uint16_t> Console::PeekKeyWord() {
  // After the first half of an extended key there is no whole keystroke to show. Otherwise a true
  // KeyPressed means the queue has a front.
  if (pending_scan_ || !KeyPressed()) return std::nullopt;
  return pending_.front().keystroke;
}

bool Console::WaitForKey(int timeout_ms) {
  if (KeyPressed()) return true;
  if (timeout_ms == 0) return false;
  Present();
  if (!keys_) {
    if (timeout_ms < 0) NoKeySource();
    // With no source nothing can arrive, so a timed wait just passes its time.
    TheClock().PauseMs(timeout_ms);
    return false;
  }
  // The source may return early (a signal, a resize): wait again for what
  // is left of the time.
  Clock& clock = TheClock();
  const std::int64_t deadline = clock.SteadyMillis() + timeout_ms;
  int wait_ms = timeout_ms;
  for (;;) {
    HonourTerminationSignal();
    const std::optional<Pending> pending = FromSource(wait_ms);
    HonourTerminationSignal();
    if (pending) {
      pending_.push_back(*pending);
      return true;
    }
    if (timeout_ms < 0) continue;
    const std::int64_t left = deadline - clock.SteadyMillis();
    if (left <= 0) return false;
    wait_ms = static_cast<int>(std::min<std::int64_t>(left, INT_MAX));
  }
}

void Console::StuffKey(std::uint16_t keystroke) {
  // Keys already typed are queued first, so the stuffed one comes after them.
  DrainSource();
  pending_.push_back({keystroke, {}});
}

void Console::StuffMouse(const MouseEvent& event) {
  DrainSource();
  pending_.push_back({key::Mouse, event});
}

void Console::Reset() {
  pending_.clear();
  pending_scan_.reset();
  last_mouse_ = {};
}

void Console::DrainSource() {
  if (!keys_) return;
  while (const std::optional<Pending> pending = FromSource(0)) pending_.push_back(*pending);
}

Console& TheConsole() {
  static Console console;
  return console;
}

}  // namespace platform
