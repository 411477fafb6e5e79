// The input side of the kit: the one-line field editor, keystroke reads and
// the pending-key queue, the message box, the Yes/No reader, and a whole
// seconds clock with a wait for a key or a time-out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kit {

// How EditLine filters and changes typed characters. The numbers are those
// the forms store; 18 to 255 act as Plain.
enum class FieldKind : std::uint8_t {
  Plain = 0,            // every character, unchanged
  Text = 1,             // every character; a leading space is taken, trailing ones stay
  Plain2 = 2,           // as Plain
  LowerCase = 3,        // A-Z lowered
  UpperCase = 4,        // a-z raised
  Name = 5,             // letters and ( ) * + , - . / and space; capitals after a break
  Digits = 6,           // 0-9
  Letters = 7,          // A-Z, raised
  Phone = 8,            // space ( ) - 0-9; Enter wants 7 characters
  UpperFirst = 9,       // raised at the start only
  Directory = 10,       // DOS path characters, raised; a closing "\" added
  FileWithOptions = 11, // raised until a space stands before the cursor
  SignedDigits = 12,    // - 0-9
  Time = 13,            // 0-9 :
  Address = 14,         // . / 0-9 : (zone:net/node.point)
  AddressPattern = 15,  // * . / 0-9 :
  Decimal = 16,         // . 0-9
  Hex = 17,             // 0-9 A-F, raised
};
inline constexpr int kFieldKinds = 18;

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

// Reads and drops every key waiting, the second half of an extended one too.
void DiscardWaitingKeys();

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
