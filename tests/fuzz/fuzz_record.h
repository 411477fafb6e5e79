// What the fuzz targets of the text form share: the record of an empty
// directory, and the promise that every text stays within its field.
#pragma once

#include <cstring>

#include "config/defaults.h"
#include "config/document_layout.h"
#include "config/legacy_import.h"
#include "config/record.h"
#include "config/store.h"
#include "config/table.h"

namespace fuzz {

// The defaults as a new configuration saves them.
inline config::ConfigRecord EmptyDirectoryRecord() {
  config::ConfigRecord record;
  std::memset(&record, 0, sizeof record);
  config::ApplyDefaults(record, "/srv/norvane/");
  config::CorrectHandleLengths(record);
  config::RecountTables(record);
  record.RecordRevision = config::kCurrentRevision;
  return record;
}

inline bool TextsWithinTheirFields(const config::ConfigRecord& record) {
  for (const config::RecordField& field : config::RecordFields()) {
    if (field.kind != config::ValueKind::Text && field.kind != config::ValueKind::Address) continue;
    const int entries = field.table != nullptr ? field.table->capacity : 1;
    for (int i = 1; i <= entries; ++i)
      if (config::FieldBytes(record, field, i)[0] > config::TextCapacity(field)) return false;
  }
  return true;
}

}  // namespace fuzz
