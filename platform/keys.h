// Keystrokes as a PC BIOS delivers them: scan code in the high byte, the
// character in the low byte. Keys of the grey cursor block carry the
// character 0xE0; function keys and keypad keys carry 0.
#pragma once

#include <cstdint>

namespace platform::key {

inline constexpr std::uint16_t Right = 0x4DE0;
inline constexpr std::uint16_t Left = 0x4BE0;
inline constexpr std::uint16_t Up = 0x48E0;
inline constexpr std::uint16_t Down = 0x50E0;
inline constexpr std::uint16_t Home = 0x47E0;
inline constexpr std::uint16_t End = 0x4FE0;
inline constexpr std::uint16_t PgUp = 0x49E0;
inline constexpr std::uint16_t PgDn = 0x51E0;
inline constexpr std::uint16_t Ins = 0x52E0;
inline constexpr std::uint16_t Del = 0x53E0;
inline constexpr std::uint16_t CtrlLeft = 0x73E0;
inline constexpr std::uint16_t CtrlRight = 0x74E0;
inline constexpr std::uint16_t F1 = 0x3B00;
inline constexpr std::uint16_t Enter = 0x1C0D;
inline constexpr std::uint16_t KeypadEnter = 0xE00D;
inline constexpr std::uint16_t Esc = 0x011B;
inline constexpr std::uint16_t Backspace = 0x0E08;
inline constexpr std::uint16_t Tab = 0x0F09;
// No key: a mouse event, whose details the console holds (Console::LastMouse).
// No BIOS key has scan code 0xFF, so every reader that does not know the
// mouse passes over it as an unknown extended key.
inline constexpr std::uint16_t Mouse = 0xFF00;

inline constexpr std::uint8_t ScanOf(std::uint16_t keystroke) { return keystroke >> 8; }
inline constexpr std::uint8_t CharOf(std::uint16_t keystroke) { return keystroke & 0xFF; }

// The keystroke of a plain character (scan code 0 where the layout does not
// matter to the programs). Typed characters get their US-layout scan codes
// from the decoder; this is for building test scripts and stuffed text.
inline constexpr std::uint16_t OfChar(std::uint8_t c) { return c; }

}  // namespace platform::key
