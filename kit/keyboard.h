// The input side of the kit: the one-line field editor, keystroke reads and
// the pending-key queue, the message box, the Yes/No reader, and a whole
// seconds clock with a wait for a key or a time-out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

// How EditLine filters and changes typed characters (0 to 255).
using FieldKind = std::uint8_t;

// Edits text in place on the current row from the cursor, over width
// columns, accepting at most max_len characters. True when Enter ended it,
// false for Esc; text receives the final value in both cases.
bool EditLine(std::string& text, std::uint8_t max_len, std::uint8_t width,
              std::uint8_t normal_attr, std::uint8_t edit_attr, FieldKind kind);

// Waits for a keystroke; code = scan code * 256 + character. Returns the
// character byte (0 or 0xE0 for extended keys).
std::uint8_t ReadKeyWord(std::uint16_t& code);

// Places a keystroke at the end of the pending-key queue, as if typed.
void StuffKey(std::uint16_t code);

inline constexpr std::uint8_t MessageFrameAttr = 0x4F;
inline constexpr std::uint8_t MessageTextAttr = 0x4F;
inline constexpr std::uint8_t MessageFrame = 4;

// The one-row message box over rows 10 to 12; does not wait.
void ShowMessage(std::string_view text, bool keep_state);

inline constexpr char YesKey = 'Y';
inline constexpr char NoKey = 'N';
inline constexpr std::string_view YesText = "Yes";
inline constexpr std::string_view NoText = "No ";

// Waits for Y or N (Enter stands for def), echoes "Yes" or "No " at the
// cursor and returns 'Y' or 'N'.
char AskYesNo(char def);

// Whole seconds of the local date and time, counted as SecondsOf does.
std::int32_t NowSeconds();
std::int32_t SecondsOf(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                       std::uint16_t hour, std::uint16_t minute, std::uint16_t second);

// Waits until the seconds have passed or a key is pressed (every waiting key
// is consumed); 0 waits for a key only.
void Pause(std::int32_t seconds);

}  // namespace kit
