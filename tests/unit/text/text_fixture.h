// Records for the text form's tests: the defaults an empty directory gives,
// records of any bytes, and what "every meaningful byte" compares.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "config/defaults.h"
#include "config/document_layout.h"
#include "config/legacy_import.h"
#include "config/record.h"
#include "config/store.h"
#include "config/table.h"
#include "config/text/document.h"
#include "tests/unit/config/support.h"

namespace config::text::testing {

using config::testing::BytesOf;
using config::testing::SameRecord;

inline const std::vector<std::string> kHeading = {"norvcfg test export"};

inline std::string Export(const ConfigRecord& record) { return ExportDocument(record, kHeading); }

// What --import starts from in a directory without a configuration: the
// editor's new record, its counts as its save will write them.
inline ConfigRecord Defaults() {
  ConfigRecord record;
  std::memset(&record, 0, sizeof record);
  ApplyDefaults(record, "/srv/norvane/");
  CorrectHandleLengths(record);
  record.RecordRevision = kCurrentRevision;
  RecountTables(record);
  return record;
}

inline ConfigRecord Zeroed() {
  ConfigRecord record;
  std::memset(&record, 0, sizeof record);
  return record;
}

// bytes cut or padded with zeros to a record.
inline ConfigRecord RecordOf(std::string_view bytes) {
  ConfigRecord record = Zeroed();
  std::memcpy(&record, bytes.data(), std::min(bytes.size(), kRecordSize));
  return record;
}

// The refusals, one a line, for a failure message.
inline std::string Described(const std::vector<Refused>& refusals) {
  std::string text;
  for (const Refused& r : refusals)
    text += r.key + " at " + std::to_string(r.line) + ":" + std::to_string(r.column) + " (" +
            std::to_string(static_cast<int>(r.what)) + ") " + r.detail + "\n";
  return text;
}

// Equal in every meaningful byte: every text by its length, every value,
// every table's entries up to its count (all of them where the document
// holds all) and the number of entries the document holds.
inline ::testing::AssertionResult SameMeaning(const ConfigRecord& actual, const ConfigRecord& expected) {
  auto differ = [](const RecordField& field, const std::uint8_t* a, const std::uint8_t* b) {
    if (field.kind == ValueKind::Text || field.kind == ValueKind::Address) return TextAt(a, field) != TextAt(b, field);
    return std::memcmp(a, b, field.size) != 0;
  };
  auto check_key = [&](const DocumentKey& key, const RecordTable* table, Entries entries,
                       const std::string& where) -> std::string {
    const RecordField& field = FieldOf(key);
    if (table == nullptr)
      return differ(field, FieldBytes(actual, field), FieldBytes(expected, field)) ? where : "";
    const int held = EntriesInDocument(expected, *table, entries);
    if (EntriesInDocument(actual, *table, entries) != held) return where + " (entries)";
    for (int i = 1; i <= held; ++i)
      if (differ(field, FieldBytes(actual, field, i), FieldBytes(expected, field, i)))
        return where + "[" + std::to_string(i) + "]";
    return "";
  };
  std::string first = check_key(kRevisionKey, nullptr, Entries::UpToCount, "revision");
  for (const DocumentSection& section : DocumentSections()) {
    for (const DocumentKey& key : section.keys) {
      if (!first.empty()) break;
      const RecordTable* table = section.list != nullptr ? section.list : BareList(key);
      const Entries entries = section.list != nullptr ? Entries::UpToCount : key.entries;
      first = check_key(key, table, entries, KeyPath(section, key));
    }
  }
  if (first.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "differs at " << first;
}

}  // namespace config::text::testing
