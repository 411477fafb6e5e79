// The PC keystrokes (scan code << 8 | character) of the keys whose
// keystroke depends on Shift, Ctrl and Alt, and of typed characters, as
// the BIOS gives them.
#pragma once

#include <cstdint>

#include "platform/key_modifiers.h"

namespace platform {

// The keys whose keystroke depends on Shift, Ctrl and Alt.
enum class NamedKey : std::uint8_t {
  Up, Down, Right, Left, Home, End, PgUp, PgDn, Ins, Del,
  Center,  // keypad 5 with Num Lock off
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  BackTab,
};

// The BIOS keystroke of a key with modifiers: the BIOS has one code per key
// and shift state, so Ctrl wins over Alt and Alt over Shift.
std::uint16_t KeystrokeOf(NamedKey key, unsigned modifiers);

// F1 to F12 by number.
constexpr NamedKey FunctionKey(int n) {
  return static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + n - 1);
}

// The keystroke of a typed character (code page 437 byte): US-layout scan
// codes for ASCII, Ctrl+letter as the BIOS gives it for control bytes,
// Backspace for 8 and 127, scan code 0 for the upper half.
std::uint16_t KeystrokeOfChar(std::uint8_t c);

}  // namespace platform
