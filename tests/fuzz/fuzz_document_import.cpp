// Any bytes as a TOML document imported onto the record of an empty
// directory, and checked: nothing may crash; the check refuses what the
// import refuses; a refused document changes nothing; an accepted one
// leaves every text within its field, makes the record the check says, and
// the export of what it made, imported onto it, changes none of its bytes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "config/document_layout.h"
#include "config/table.h"
#include "config/record.h"
#include "config/text/document.h"
#include "fuzz_record.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const config::ConfigRecord defaults = fuzz::EmptyDirectoryRecord();
  config::ConfigRecord record = defaults;
  const std::vector<config::text::Refused> refused = config::text::ImportDocument(fuzz::AsText(data, size), record);
  const config::text::DocumentCheck check = config::text::CheckDocument(fuzz::AsText(data, size), defaults);
  fuzz::Check(check.refusals.size() == refused.size(), "a check refuses what an import refuses");
  if (!refused.empty()) {
    fuzz::Check(std::memcmp(&record, &defaults, sizeof record) == 0, "a refused document changes nothing");
    return 0;
  }
  fuzz::Check(fuzz::TextsWithinTheirFields(record), "every text within its field");
  fuzz::Check(std::memcmp(&check.imported, &record, sizeof record) == 0, "the check makes what the import makes");
  const std::string document = config::text::ExportDocument(record, {});
  config::ConfigRecord again = record;
  fuzz::Check(config::text::ImportDocument(document, again).empty(), "an export is always taken back");
  fuzz::Check(std::memcmp(&again, &record, sizeof record) == 0, "an export onto its record changes nothing");
  return 0;
}
