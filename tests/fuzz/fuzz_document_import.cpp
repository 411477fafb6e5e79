// Any bytes as a TOML document imported onto the record of an empty
// directory, and checked: nothing may crash; the check refuses what the
// import refuses; a refused document changes nothing; an accepted one
// leaves every text within its field, makes the record the check says, and
// the export of what it made, imported onto it, changes none of its bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "config/defaults.h"
#include "config/document_layout.h"
#include "config/table.h"
#include "config/legacy_import.h"
#include "config/record.h"
#include "config/store.h"
#include "config/text/document.h"
#include "fuzz_support.h"

namespace {

config::ConfigRecord Defaults() {
  config::ConfigRecord record;
  std::memset(&record, 0, sizeof record);
  config::ApplyDefaults(record, "/srv/norvane/");
  config::CorrectHandleLengths(record);
  config::RecountTables(record);
  record.RecordRevision = config::kCurrentRevision;
  return record;
}

bool TextsWithinTheirFields(const config::ConfigRecord& record) {
  for (const config::RecordField& field : config::RecordFields()) {
    if (field.kind != config::ValueKind::Text && field.kind != config::ValueKind::Address) continue;
    const int entries = field.table != nullptr ? field.table->capacity : 1;
    for (int i = 1; i <= entries; ++i)
      if (config::FieldBytes(record, field, i)[0] > config::TextCapacity(field)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const config::ConfigRecord defaults = Defaults();
  config::ConfigRecord record = defaults;
  const std::vector<config::text::Refused> refused = config::text::ImportDocument(fuzz::AsText(data, size), record);
  const config::text::DocumentCheck check = config::text::CheckDocument(fuzz::AsText(data, size), defaults);
  fuzz::Check(check.refusals.size() == refused.size(), "a check refuses what an import refuses");
  if (!refused.empty()) {
    fuzz::Check(std::memcmp(&record, &defaults, sizeof record) == 0, "a refused document changes nothing");
    return 0;
  }
  fuzz::Check(TextsWithinTheirFields(record), "every text within its field");
  fuzz::Check(std::memcmp(&check.imported, &record, sizeof record) == 0, "the check makes what the import makes");
  const std::string document = config::text::ExportDocument(record, {});
  config::ConfigRecord again = record;
  fuzz::Check(config::text::ImportDocument(document, again).empty(), "an export is always taken back");
  fuzz::Check(std::memcmp(&again, &record, sizeof record) == 0, "an export onto its record changes nothing");
  return 0;
}
