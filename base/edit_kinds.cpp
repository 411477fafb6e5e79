/*
 * Filters and changes typed characters by a table with one row per field kind, and completes or
 * trims the text when an edit ends. TypedChar judges one key against the text before it;
 * TypedIntoEmptyField runs a whole value through TypedChar and then FinishedText. Nothing is kept
 * between calls, so the caller passes text, cursor and first-key flag each time.
 */
#include "base/edit_kinds.h"

#include <array>
#include <utility>

#include "base/text.h"

namespace base {
namespace {

enum class Change : std::uint8_t {
  None,
  Lower,
  Upper,
  NameCase,          // lowered, upper after a word break or at the start
  UpperAtStart,      // upper at position 0 only
  UpperBeforeSpace,  // upper until a space precedes the cursor
};

struct KindRule {
  Change change;
  // Pairs of first and last accepted character; empty accepts everything.
  std::string_view accepted;
  bool space_at_start = false;  // and trailing spaces stay
  bool first_key_upper = false;
  bool closing_backslash = false;
  std::size_t enter_min_length = 0;
};

// The row number is the FieldKind value, so the rows must keep their order. A single character is
// written as a pair of itself; "0:" is one range, as the colon follows 9 in ASCII.
constexpr std::array<KindRule, kFieldKinds> kKindRules = {{
    /* 0 */ {Change::None, ""},
    /* 1 */ {Change::None, "", true},
    /* 2 */ {Change::None, ""},
    /* 3 */ {Change::Lower, ""},
    /* 4 */ {Change::Upper, ""},
    /* 5 */ {Change::NameCase, "  (/AZaz", false, true},
    /* 6 */ {Change::None, "09"},
    /* 7 */ {Change::Upper, "AZ"},
    /* 8 */ {Change::None, "  ()--09", false, false, false, 7},
    /* 9 */ {Change::UpperAtStart, ""},
    /* 10 */ {Change::Upper, "!!#$-.0:AZ\\\\__~~", false, false, true},
    /* 11 */ {Change::UpperBeforeSpace, " ;==@z~~", false, true},
    /* 12 */ {Change::None, "--09"},
    /* 13 */ {Change::None, "0:"},
    /* 14 */ {Change::None, ".:"},
    /* 15 */ {Change::None, "**.:"},
    /* 16 */ {Change::None, "..09"},
    /* 17 */ {Change::Upper, "09AF"},
}};

const KindRule& RuleOf(FieldKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  return index < kKindRules.size() ? kKindRules[index] : kKindRules[0];
}

bool Accepts(const KindRule& rule, std::uint8_t c) {
  if (rule.accepted.empty()) return true;
  for (std::size_t i = 0; i + 1 < rule.accepted.size(); i += 2) {
    if (c >= static_cast<std::uint8_t>(rule.accepted[i]) &&
        c <= static_cast<std::uint8_t>(rule.accepted[i + 1]))
      return true;
  }
  return false;
}

bool IsNameBreak(std::uint8_t c) { return std::string_view(" ()*+,-./").find(c) != std::string_view::npos; }

std::uint8_t ApplyChange(Change change, std::uint8_t c, std::string_view text, std::size_t pos) {
  switch (change) {
    case Change::None: return c;
    case Change::Lower: return AsciiLower(c);
    case Change::Upper: return AsciiUpper(c);
    case Change::NameCase:
      c = AsciiLower(c);
      // Only the character before the cursor matters: d typed after "Mc-" becomes D, D typed after
      // "Mc" becomes d.
      return pos == 0 || IsNameBreak(static_cast<std::uint8_t>(text[pos - 1])) ? AsciiUpper(c) : c;
    case Change::UpperAtStart: return pos == 0 ? AsciiUpper(c) : c;
    case Change::UpperBeforeSpace:
      return text.substr(0, pos).find(' ') != std::string_view::npos ? c : AsciiUpper(c);
  }
  return c;
}

}  // namespace

std::optional<std::uint8_t> TypedChar(FieldKind kind, std::uint8_t c, const TypingPlace& place) {
  const KindRule& rule = RuleOf(kind);
  if (place.pos == 0 && c == ' ' && !rule.space_at_start) return std::nullopt;
  // Overwriting inside a full field does not lengthen the text: with max_len 8 and 8 characters,
  // overwriting at position 7 passes, while position 8 or any insert is refused.
  if (place.text.size() >= place.max_len && !place.first_key && (place.pos >= place.max_len || place.insert))
    return std::nullopt;
  // Changed before it is tested, so that a typed into a Letters field passes the range AZ as A.
  c = ApplyChange(rule.change, c, place.text, place.pos);
  if (!Accepts(rule, c)) return std::nullopt;
  // The text about to be replaced may hold a space before the cursor, which keeps ApplyChange from
  // raising this key for FileWithOptions.
  if (place.first_key && rule.first_key_upper) c = AsciiUpper(c);
  return c;
}

bool EnterEnds(FieldKind kind, std::size_t length) { return length >= RuleOf(kind).enter_min_length; }

std::string FinishedText(FieldKind kind, std::string text) {
  const KindRule& rule = RuleOf(kind);
  if (rule.closing_backslash && (text.empty() || text.back() != '\\')) text += '\\';
  // For spaces alone find_last_not_of gives npos, which plus 1 wraps to 0, so the whole text goes.
  if (!rule.space_at_start) text.erase(text.find_last_not_of(' ') + 1);
  if (text.size() > kMaxEditText) text.resize(kMaxEditText);
  return text;
}

std::string TypedIntoEmptyField(FieldKind kind, std::string_view typed, std::size_t max_len) {
  std::string text;
  bool first_key = true;
  for (const char key : typed) {
    const TypingPlace place{text, text.size(), max_len, first_key, true};
    // A refused key is dropped and the rest go on: "12-34" in a Digits field with room gives
    // "1234".
    if (const std::optional<std::uint8_t> c = TypedChar(kind, static_cast<std::uint8_t>(key), place)) {
      first_key = false;
      text.push_back(static_cast<char>(*c));
    }
  }
  return FinishedText(kind, std::move(text));
}

}  // namespace base
