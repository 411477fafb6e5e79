// What --set, --add and --delete share with the import: the value of an
// assignment read as the document would hold it, and values for single
// entries applied together with a document by the one importer. Inside
// config_text only: it speaks toml++.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/text/toml.h"

#include "config/record.h"
#include "config/record_fields.h"
#include "config/text/document.h"

namespace config::text {

// One value for one entry of a list: restricted_site.3.site=FOO. The
// entry is closed afterwards as its edit window closes it (CloseEntry).
struct EntryValue {
  const RecordField* field;
  int entry;           // from 1
  toml::table holder;  // the value, under kHeldValue; none: the field's empty value
  std::string where;   // the key, as refusals name it
  bool new_entry = false;  // made by Ins
};
inline constexpr std::string_view kHeldValue = "value";

// VALUE of an assignment into table under name, as the document would hold
// it. single: the field that takes it when it is one field's value (a
// value that is no TOML is then a text, or a word); nullptr for a list or a
// table.
std::optional<Refused> AddAssignedValue(toml::table& table, std::string_view name, const std::string& value,
                                        const RecordField* single);

// The document parsed, or nothing and why it is no TOML.
std::optional<toml::table> ParseDocument(std::string_view document, Refused& refused);

// Applies document, then the values for single entries, to record as
// ImportDocument does; on any refusal record is unchanged, and every
// refusal is returned.
std::vector<Refused> ApplyDocument(const toml::table& document, std::span<const EntryValue> entries,
                                   ConfigRecord& record, std::vector<StoredOtherwise>* stored_otherwise);

// The problems of check.imported as a save writes it, at the places the
// document gives, each with its line in parsed.
void AddProblems(DocumentCheck& check, const toml::table& parsed);

}  // namespace config::text
