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

// Stores the value of node into the field's bytes, or tells why not (the
// caller adds the key and the place). A text the field holds already keeps
// its bytes, whatever its length byte says.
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
