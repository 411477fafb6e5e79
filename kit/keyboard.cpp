/*
 * Reads, drops and waits for keystrokes on the shared console, and counts local time in whole
 * seconds. ReadKeyOrClick loops over ReadKeyWord and looks up the mouse event behind each mouse
 * word. Pause measures its time-out with SecondsCount and asks KeyWaiting whether a real key, not
 * a mouse event, has ended the wait.
 */
#include "kit/keyboard.h"

#include <algorithm>
#include <climits>

#include "kit/mouse.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace kit {
namespace {

constexpr std::int64_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// The count of SecondsOf without the 32-bit limit.
std::int64_t SecondsCount(int year, int month, int day, int hour, int minute, int second) {
  // Days are counted from 1, so midnight on 1 January 1970 gives 86400, not 0; Pause uses only
  // differences between counts.
  std::int64_t days = static_cast<std::int64_t>(year - 1970) * 365 + day;
  if (month >= 1 && month <= 12) days += kDaysBeforeMonth[month - 1];
  if (year > 1971) days += (year - 1972) / 4;
  // The division above credits a leap day from January on, so January and February give it back:
  // 29 February 1976 is day 2190 + 29 + 31 + 1 - 1 = 2250, and 1 March is 2251.
  if (year % 4 == 0 && (month == 1 || month == 2)) days -= 1;
  return days * 86400 + static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second;
}

std::int64_t SecondsCount(const platform::LocalDateTime& t) {
  return SecondsCount(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

// Whether a key is waiting; mouse events waiting before it are dropped.
bool KeyWaiting(platform::Console& console) {
  while (console.KeyPressed()) {
    // The key is only peeked at and stays queued; Pause discards it afterwards.
    if (console.PeekKeyWord() != platform::key::Mouse) return true;
    console.ReadKeyWord();
  }
  return false;
}

}  // namespace

std::uint8_t ReadKeyWord(std::uint16_t& code) {
  code = platform::TheConsole().ReadKeyWord();
  return static_cast<std::uint8_t>(code & 0xFF);
}

void StuffKey(std::uint16_t code) { platform::TheConsole().StuffKey(code); }

void DiscardWaitingKeys() {
  platform::Console& console = platform::TheConsole();
  while (console.KeyPressed()) console.ReadChar();
}

std::uint16_t ReadKeyOrClick() {
  for (;;) {
    std::uint16_t code = 0;
    ReadKeyWord(code);
    if (code != platform::key::Mouse) return code;
    // This is the event of the last mouse word read, so look at it before reading another key.
    const platform::MouseEvent& event = LastMouse();
    if (event.kind == platform::MouseEvent::Kind::Click && event.clicks == 1) return code;
  }
}

std::int32_t SecondsOf(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                       std::uint16_t hour, std::uint16_t minute, std::uint16_t second) {
  return static_cast<std::int32_t>(SecondsCount(year, month, day, hour, minute, second));
}

std::int32_t NowSeconds() {
  const platform::LocalDateTime now = platform::TheClock().Now();
  return SecondsOf(now.year, now.month, now.day, now.hour, now.minute, now.second);
}

// One wait on the console for the time until the whole-second count passes
// the deadline, repeated only when the wait ended early without a key.
void Pause(std::int32_t seconds) {
  platform::Console& console = platform::TheConsole();
  if (seconds == 0) {
    // A mouse event may end the wait; KeyWaiting drops it and the loop waits again.
    do console.WaitForKey(-1);
    while (!KeyWaiting(console));
    DiscardWaitingKeys();
    return;
  }
  platform::Clock& clock = platform::TheClock();
  // Kept in 64 bits, so a deadline near the 32-bit limit still compares correctly.
  const std::int64_t deadline = SecondsCount(clock.Now()) + seconds;
  while (!KeyWaiting(console)) {
    const platform::LocalDateTime now = clock.Now();
    const std::int64_t now_seconds = SecondsCount(now);
    if (now_seconds > deadline) return;
    // Aims at the start of the second after the deadline, so no pause is short: 1 second from 10.9
    // s gives deadline 11 and a wait of 2 * 1000 - 900 = 1100 ms.
    const std::int64_t wait_ms = (deadline + 1 - now_seconds) * 1000 - now.millisecond;
    console.WaitForKey(static_cast<int>(std::clamp<std::int64_t>(wait_ms, 1, INT_MAX)));
  }
  DiscardWaitingKeys();
}

}  // namespace kit
