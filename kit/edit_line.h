// The one-line field editor behind every editable field of the forms, and
// the kinds that filter and change what it takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/mouse.h"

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
//
// A click on the field puts the cursor at its column. A click off it ends
// the edit as Enter does (where Enter would), and is stored in
// *ending_click when that is given, for the caller to act on; the right
// button is Esc. The wheel and the second click of a double click do
// nothing.
bool EditLine(std::string& text, std::uint8_t max_len, std::uint8_t width,
              std::uint8_t normal_attr, std::uint8_t edit_attr, FieldKind kind,
              std::optional<platform::MouseEvent>* ending_click = nullptr);

}  // namespace kit
