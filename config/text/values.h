// One field's value between the record's bytes and the document: as the
// screens show it, or as its number where it has no word. Inside
// config_text only: it speaks toml++.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "config/text/toml.h"

#include "config/document_layout.h"
#include "config/field_rules.h"
#include "config/record.h"
#include "config/record_fields.h"
#include "config/text/document.h"

namespace config::text {

// A value as the document writes it.
struct Scalar {
  std::variant<bool, std::int64_t, std::string> value;
  bool hexadecimal = false;  // a number written in hexadecimal
};

Scalar ExportScalar(const RecordField& field, const std::uint8_t* bytes);
// The value in TOML: 'text', true, 12, 0x203.
std::string FormatScalar(const Scalar& scalar);
// Whether node holds exactly scalar.
bool Same(const toml::node& node, const Scalar& scalar);

// Whether node gives field a value that its screen takes typed: a text for
// a text field or a flag.
bool IsTyped(const RecordField& field, const toml::node& node);
// The text of such a node in code page 437, whatever its length, or why it
// cannot be the field's: not a text, a character code page 437 has not.
std::optional<Refused> TypedText(const toml::node& node, const RecordField& field, std::string& text);
// What the export writes of a typed field's bytes, as a text: the text, or
// the flag (B3, No); nothing for a flag pair that is no flag.
std::optional<std::string> ShownText(const RecordField& field, const std::uint8_t* bytes);
// A value as a message names it: a text or a flag as ShownText gives it,
// the word of a choice, otherwise as the document writes it.
std::string ValueText(const RecordField& field, const std::uint8_t* bytes);
// Stores what the field's screen stores of a text into its bytes, in the
// same steps: a text its length and characters, as much as the field holds;
// a flag its two bytes, both 0 for a text the screen makes No.
void StoreTyped(const RecordField& field, const ScreenStores& stores, std::uint8_t* bytes);

// Stores the value of node, given otherwise than typed, into the field's
// bytes, or tells why not (the caller adds the key and the place).
std::optional<Refused> ImportScalar(const toml::node& node, const RecordField& field, std::uint8_t* bytes);
// The field's empty value: an empty text, No, 0.
void ClearScalar(const RecordField& field, std::uint8_t* bytes);

// Entry (from 1) of a section's list as an inline table on one line:
// {site = 'FOO', flag_override = 'B3'}.
std::string InlineEntry(const ConfigRecord& record, const DocumentSection& list, int entry);

// Whether the field takes a text, or a word (as well as a number).
bool TakesText(const RecordField& field);
bool TakesWord(const RecordField& field);

}  // namespace config::text
