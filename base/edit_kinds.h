// The edit kinds of the line editor as pure functions: how a typed
// character is filtered and changed, and what becomes of the text when the
// edit ends. The line editor calls them key by key; whatever stores a value
// as typing it into its field would store it calls them on the whole value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// How typed characters are filtered and changed. The numbers are those the
// forms store; 18 to 255 act as Plain. Upper and lower case are plain ASCII
// (a to z), never the code page table.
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

// The longest text the line editor holds.
inline constexpr std::size_t kMaxEditText = 255;

// Where a character is typed.
struct TypingPlace {
  std::string_view text;  // as it stands before the key
  std::size_t pos;        // the cursor: 0 before the first character
  std::size_t max_len;    // the most characters the field takes
  bool first_key;         // the first accepted key replaces the whole text
  bool insert;            // insert, not overwrite
};

// The character the line editor stores for c typed at place, or nothing
// when it ignores the key: a space at the start (but for Text), a full
// field, a character the kind does not take.
std::optional<std::uint8_t> TypedChar(FieldKind kind, std::uint8_t c, const TypingPlace& place);

// Whether Enter ends an edit of a text of length characters.
bool EnterEnds(FieldKind kind, std::size_t length);

// The text as an edit that ends stores it: a closing "\" for Directory,
// trailing spaces removed but for Text, at most kMaxEditText characters.
std::string FinishedText(FieldKind kind, std::string text);

// What the line editor stores of typed, typed key by key into an empty
// field that takes max_len characters, and ended with Enter.
std::string TypedIntoEmptyField(FieldKind kind, std::string_view typed, std::size_t max_len);

}  // namespace base
