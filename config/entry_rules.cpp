#include "config/entry_rules.h"

#include <cstdlib>
#include <cstring>

#include "config/document_layout.h"
#include "config/table.h"
#include "base/text.h"

namespace config {
namespace {

struct ClosingRules {
  std::string_view table;
  std::string_view trimmed[3];  // the texts trimmed, by field name
  // A first text cleared becomes kEmptyEntryWord, so that the entry stays in
  // use; without, the entry becomes free.
  bool stays_in_use = false;
  // choice becomes value when one of the texts needed is empty.
  std::string_view needed[2] = {};
  std::string_view choice = {};
  std::uint8_t value = 0;
};

constexpr ClosingRules kRules[] = {
    {"RestrictedSites", {"RestrictedSites.Site"}, true},
    {"InfobotResponses",
     {"InfobotResponses.Trigger", "InfobotResponses.Subject", "InfobotResponses.File"},
     false,
     {"InfobotResponses.Trigger", "InfobotResponses.File"},
     "InfobotResponses.Action",
     kReturnAction},
    {"Tables", {"Tables.Name", "Tables.File"}, false, {"Tables.Name", "Tables.File"}, "Tables.Action", kReturnAction},
    {"ListMergers",
     {"ListMergers.Trigger", "ListMergers.Basename"},
     false,
     {"ListMergers.Trigger", "ListMergers.Basename"},
     "ListMergers.MatchOn",
     kMergerDisabled},
    {"IgnoredAccounts", {"IgnoredAccounts"}, true},
    {"EncodedFilePermissions", {"EncodedFilePermissions"}, true},
};

// As a ShortStr's Set: the length byte and the new characters.
void SetText(std::uint8_t* bytes, const RecordField& field, std::string_view text) {
  const std::size_t length = std::min(text.size(), TextCapacity(field));
  std::memcpy(bytes + 1, text.data(), length);
  bytes[0] = static_cast<std::uint8_t>(length);
}

}  // namespace

bool CloseEntry(ConfigRecord& record, const RecordTable& table, int index, bool is_new) {
  const TableView view = ViewOf(record, table);
  for (const ClosingRules& rules : kRules) {
    if (rules.table != table.name) continue;
    for (std::string_view name : rules.trimmed) {
      if (name.empty()) continue;
      const RecordField& field = FieldNamed(name);
      std::uint8_t* bytes = FieldBytes(record, field, index);
      SetText(bytes, field, base::TrimStr(TextAt(bytes, field)));
    }
    std::uint8_t* first = view.Entry(index);
    if (rules.stays_in_use && first[0] == 0 && (!is_new || view.bare_names)) {
      // A new name left empty keeps the word behind its length byte, as
      // the name window has always left it.
      SetText(first, FieldNamed(rules.trimmed[0]), kEmptyEntryWord);
      if (is_new) first[0] = 0;
    }
    for (std::string_view name : rules.needed) {
      if (name.empty() || FieldBytes(record, FieldNamed(name), index)[0] != 0) continue;
      FieldBytes(record, FieldNamed(rules.choice), index)[0] = rules.value;
      break;
    }
  }
  return view.InUse(index);
}

const RecordTable& TableNamed(std::string_view name) {
  for (const RecordTable* table : RecordTables())
    if (table->name == name) return *table;
  std::abort();  // a name of no table of the record
}

}  // namespace config
