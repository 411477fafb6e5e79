// Keystrokes: reads with their scan codes, the pending-key queue, and a
// whole seconds clock with a wait for a key or a time-out.
#pragma once

#include <cstdint>

namespace kit {

// Waits for a keystroke; code = scan code * 256 + character. Returns the
// character byte (0 or 0xE0 for extended keys).
std::uint8_t ReadKeyWord(std::uint16_t& code);

// Places a keystroke at the end of the pending-key queue, as if typed.
void StuffKey(std::uint16_t code);

// Reads and drops every key waiting, the second half of an extended one too.
void DiscardWaitingKeys();

// Whole seconds of the local date and time, counted as SecondsOf does.
std::int32_t NowSeconds();
std::int32_t SecondsOf(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                       std::uint16_t hour, std::uint16_t minute, std::uint16_t second);

// Waits until the seconds have passed or a key is pressed (every waiting key
// is consumed); 0 waits for a key only. The mouse answers nothing here: its
// events are dropped.
void Pause(std::int32_t seconds);

// Waits for a key or a click, either of which ends a box that asks for
// nothing; a notch of the wheel, or the second click of a double click
// (whose first click opened the box), does not. Returns the keystroke,
// key::Mouse for the click.
std::uint16_t ReadKeyOrClick();

}  // namespace kit
