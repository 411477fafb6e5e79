/*
 * Turns one field of the record into a TOML value and back. On the way out ExportScalar reads the
 * bytes into a Scalar, which FormatScalar prints and Same compares with a parsed node. On the way
 * in IsTyped picks the path: a typed text is converted by TypedText and stored later by
 * StoreTyped, and other values go straight into the bytes through ImportScalar. A refusal carries
 * no key or place, which the caller adds, and it leaves the bytes as they were. FormatScalar keeps
 * one stream between calls, so two calls must not overlap.
 */
#include "config/text/values.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string_view>
#include <type_traits>

#include "config/document_layout.h"
#include "config/flags.h"
#include "base/text.h"
#include "platform/cp437.h"

namespace config::text {
namespace {

// Literal strings where they can stand ('M:\FD\'), basic strings with
// escapes where they must; other characters as themselves, never a real tab.
// A flag pair that is no flag in hexadecimal: its group, then its mask.
constexpr toml::format_flags kFormat = toml::format_flags::allow_literal_strings |
                                       toml::format_flags::allow_unicode_strings |
                                       toml::format_flags::allow_hexadecimal_integers;
// toml++ 3.3 writes a text with a line break as a literal string, which
// cannot hold one: such a text is written as a basic string.
constexpr toml::format_flags kFormatWithLineBreak = kFormat & ~toml::format_flags::allow_literal_strings;

std::optional<Refused> WrongType(Wants wants) {
  Refused refused{Refusal::WrongType};
  refused.wants = wants;
  return refused;
}

std::optional<Refused> OutOfRange(std::int64_t value, long limit) {
  Refused refused{Refusal::OutOfRange};
  refused.value = static_cast<long>(value);
  refused.limit = limit;
  return refused;
}

// A flag as the screens show it (B3), when the two bytes are one.
std::optional<std::string> FlagText(std::uint8_t group, std::uint8_t mask) {
  // The pair that stands for no flag passes too, so it is shown as a word and not as a number.
  if (!IsFlagOrNone(group, mask)) return std::nullopt;
  return FlagFieldText(group, mask);
}

// A flag pair that is no flag, as one number: the group, then the mask.
constexpr int kGroupShift = 8;

bool SameWord(std::string_view a, std::string_view b) { return base::UpperStr(a) == base::UpperStr(b); }

// Stores an integer of size bytes, low byte first: 0x1234 in two bytes becomes 0x34, 0x12. The
// limit follows from the size, 255 for one byte and 65535 for two, and it is checked before the
// first byte is written, so a refused number changes nothing.
std::optional<Refused> ImportNumber(const toml::node& node, std::uint8_t* bytes, std::size_t size) {
  const auto* number = node.as_integer();
  if (number == nullptr) return WrongType(Wants::Number);
  const long limit = (1L << (8 * size)) - 1;
  if (number->get() < 0 || number->get() > limit) return OutOfRange(number->get(), limit);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(number->get() >> (8 * i));
  return std::nullopt;
}

// Names a character for a refusal by itself and its code, such as "€ (U+20AC)". The buffer has
// room for eight hexadecimal digits, more than a code point needs.
std::string CodePointName(char32_t u) {
  std::string name;
  platform::AppendUtf8(name, u);
  char code[16];
  std::snprintf(code, sizeof code, " (U+%04X)", static_cast<unsigned>(u));
  return name + code;
}

// Takes a choice by its word, in either case, or by its number. The position of the word in
// ChoiceWords is the byte stored, so the order of that list is part of the record's format. A
// number is held only to 0 to 255, not to the words there are, because ExportScalar writes a byte
// without a word as its number and that must come back unchanged.
std::optional<Refused> ImportChoice(const toml::node& node, const RecordField& field, std::uint8_t* bytes) {
  if (node.is_integer()) return ImportNumber(node, bytes, 1);
  const auto* word = node.as_string();
  if (word == nullptr) return WrongType(Wants::Choice);
  const std::vector<std::string_view> words = ChoiceWords(field.choices);
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (SameWord(word->get(), words[i])) {
      bytes[0] = static_cast<std::uint8_t>(i);
      return std::nullopt;
    }
  }
  Refused refused{Refusal::NotAChoice};
  refused.detail = word->get();
  refused.words = field.choices;
  return refused;
}

// Takes a pair written as one number, group in the high byte: 0x203 gives group 2 and mask 3. The
// group is stored first, so the bytes lie the other way round than those of a Word. A flag given
// as text does not come here, since IsTyped sends it to TypedText.
std::optional<Refused> ImportFlagPair(const toml::node& node, std::uint8_t* bytes) {
  const auto* number = node.as_integer();
  if (number == nullptr) return WrongType(Wants::Flag);
  constexpr long kPairs = 0xFFFF;
  if (number->get() < 0 || number->get() > kPairs) return OutOfRange(number->get(), kPairs);
  bytes[0] = static_cast<std::uint8_t>(number->get() >> kGroupShift);
  bytes[1] = static_cast<std::uint8_t>(number->get());
  return std::nullopt;
}

}  // namespace

// Picks the most readable form that still imports to the same bytes. A case that finds no word for
// its byte breaks out of the switch and ends at the plain number below.
Scalar ExportScalar(const RecordField& field, const std::uint8_t* bytes) {
  switch (field.kind) {
    case ValueKind::Text:
    case ValueKind::Address:
      return {platform::Cp437ToUtf8Text(TextAt(bytes, field))};
    case ValueKind::YesNo:
      // Only 0 and 1 have a boolean. A byte of 7 is exported as the number 7, which ImportScalar
      // accepts for this kind, so it is not flattened to true.
      if (bytes[0] <= 1) return {bytes[0] == 1};
      break;
    case ValueKind::Choice: {
      const std::vector<std::string_view> words = ChoiceWords(field.choices);
      if (bytes[0] < words.size()) return {std::string(words[bytes[0]])};
      break;
    }
    case ValueKind::FlagPair:
      if (const std::optional<std::string> flag = FlagText(bytes[0], bytes[1])) return {*flag};
      return {std::int64_t{bytes[0]} << kGroupShift | bytes[1], true};
    case ValueKind::Word:
      return {std::int64_t{bytes[0] | bytes[1] << 8}};
    case ValueKind::Byte:
    case ValueKind::Count:
    case ValueKind::Reserved:
      break;
  }
  return {std::int64_t{bytes[0]}};
}

namespace {

// What toml++ writes for a text it can leave as it stands: the text in
// single quotes. Most texts are such; toml++'s way to the same bytes costs
// more than all else an export does.
std::optional<std::string> PlainLiteral(std::string_view text) {
  // Read as unsigned, since the bytes of a UTF-8 character beyond ASCII would be negative in a
  // signed char and count as control characters.
  for (unsigned char c : text)
    if (c < 0x20 || c == 0x7F || c == '\'') return std::nullopt;
  return "'" + std::string(text) + "'";
}

}  // namespace

std::string FormatScalar(const Scalar& scalar) {
  if (const auto* text = std::get_if<std::string>(&scalar.value))
    if (std::optional<std::string> literal = PlainLiteral(*text)) return *literal;
  // One stream for every value: making a stream costs more than the value.
  static std::ostringstream out;
  // Drops the text of the previous call, which would otherwise stand before this value.
  out.str({});
  std::visit(
      [&](const auto& value) {
        using Value = std::decay_t<decltype(value)>;
        toml::value<Value> node(value);
        if (scalar.hexadecimal) node.flags(toml::value_flags::format_as_hexadecimal);
        bool line_break = false;
        if constexpr (std::is_same_v<Value, std::string>) line_break = value.find('\n') != std::string::npos;
        out << toml::toml_formatter(node, line_break ? kFormatWithLineBreak : kFormat);
      },
      scalar.value);
  return out.str();
}

// Compares type and value without converting: the integer 1 is not the same as true. How a number
// was written does not count, so 515 equals 0x203.
bool Same(const toml::node& node, const Scalar& scalar) {
  return std::visit(
      [&](const auto& value) {
        const auto* held = node.as<std::decay_t<decltype(value)>>();
        return held != nullptr && held->get() == value;
      },
      scalar.value);
}

// A text field counts as typed whatever the node holds, so that TypedText refuses a wrong type
// there. A flag pair is typed only when given as a string; its number goes to ImportScalar.
bool IsTyped(const RecordField& field, const toml::node& node) {
  return TakesText(field) || (field.kind == ValueKind::FlagPair && node.is_string());
}

// Sets text only on success. The length is not checked here, because StoreTyped cuts the text to
// what the field holds.
std::optional<Refused> TypedText(const toml::node& node, const RecordField& field, std::string& text) {
  const auto* given = node.as_string();
  if (given == nullptr) return WrongType(TakesText(field) ? Wants::Text : Wants::Flag);
  char32_t unmapped = 0;
  std::optional<std::string> cp437 = platform::Utf8TextToCp437(given->get(), &unmapped);
  if (!cp437) {
    Refused refused{Refusal::NoCodePage437};
    refused.detail = CodePointName(unmapped);
    return refused;
  }
  text = std::move(*cp437);
  return std::nullopt;
}

// Stays in code page 437, as TypedText does, so the importer can compare the two directly;
// ExportScalar gives UTF-8 instead.
std::optional<std::string> ShownText(const RecordField& field, const std::uint8_t* bytes) {
  if (TakesText(field)) return std::string(TextAt(bytes, field));
  return FlagText(bytes[0], bytes[1]);
}

// A flag pair that is no flag has no shown text and falls through to its hexadecimal number. A
// choice's word is returned bare, without the quotes FormatScalar would add.
std::string ValueText(const RecordField& field, const std::uint8_t* bytes) {
  if (TakesText(field) || field.kind == ValueKind::FlagPair)
    if (std::optional<std::string> shown = ShownText(field, bytes)) return *shown;
  const Scalar value = ExportScalar(field, bytes);
  const auto* word = std::get_if<std::string>(&value.value);
  return word != nullptr ? *word : FormatScalar(value);
}

// Writes the edited text first and the stored one over it, so the bytes behind a shorter result
// are those of the edited text: "AB  " and then "AB" leaves length 2 with two blanks after it. The
// length goes into one byte, so a field's capacity may not exceed 255. For a flag only the stored
// text counts.
void StoreTyped(const RecordField& field, const ScreenStores& stores, std::uint8_t* bytes) {
  if (TakesText(field)) {
    for (const std::string_view text : {std::string_view(stores.edited), std::string_view(stores.stored)}) {
      const std::size_t length = std::min(text.size(), TextCapacity(field));
      bytes[0] = static_cast<std::uint8_t>(length);
      std::memcpy(bytes + 1, text.data(), length);
    }
    return;
  }
  const FlagSpec flag = ParseFlagSpec(stores.stored);
  bytes[0] = flag.group;
  bytes[1] = flag.mask;
}

// Handles the values IsTyped turns away; a text field has none and is refused. Yes/no fields take
// a number as well, for the bytes ExportScalar could not write as true or false.
std::optional<Refused> ImportScalar(const toml::node& node, const RecordField& field, std::uint8_t* bytes) {
  switch (field.kind) {
    case ValueKind::Text:
    case ValueKind::Address:
      return WrongType(Wants::Text);
    case ValueKind::YesNo:
      if (const auto* yes = node.as_boolean()) {
        bytes[0] = yes->get() ? 1 : 0;
        return std::nullopt;
      }
      if (node.is_integer()) return ImportNumber(node, bytes, 1);
      return WrongType(Wants::YesNo);
    case ValueKind::Choice:
      return ImportChoice(node, field, bytes);
    case ValueKind::FlagPair:
      return ImportFlagPair(node, bytes);
    case ValueKind::Byte:
    case ValueKind::Count:
    case ValueKind::Reserved:
      return ImportNumber(node, bytes, 1);
    case ValueKind::Word:
      return ImportNumber(node, bytes, 2);
  }
  return WrongType(Wants::Number);
}

// Zeroing a field that is no text gives No for a yes/no field and the first word for a choice.
void ClearScalar(const RecordField& field, std::uint8_t* bytes) {
  if (field.kind == ValueKind::Text || field.kind == ValueKind::Address)
    bytes[0] = 0;  // the characters behind stay, as after any shorter text
  else
    std::memset(bytes, 0, field.size);
}

bool TakesText(const RecordField& field) {
  return field.kind == ValueKind::Text || field.kind == ValueKind::Address;
}

bool TakesWord(const RecordField& field) {
  return field.kind == ValueKind::Choice || field.kind == ValueKind::FlagPair;
}

}  // namespace config::text
