// The export of a record, imported onto that record, changes none of its
// bytes; imported onto the defaults of an empty directory, it carries every
// entry, and every meaningful byte but those of the values it tells as
// stored otherwise (as their screens store them). Over the records of the
// fuzz corpora and a few hundred generated ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "config/flags.h"
#include "tests/unit/text/text_fixture.h"

namespace config::text::testing {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Sample {
  std::string name;
  ConfigRecord record;
};

// The screens' corpus holds records (cut or padded to the size); the
// import's holds keyword texts, which give the records the editor builds.
std::vector<Sample> CorpusRecords() {
  std::vector<Sample> samples;
  const fs::path corpus = NORVANE_FUZZ_CORPUS;
  for (const auto& entry : fs::directory_iterator(corpus / "config_screens"))
    samples.push_back({"config_screens/" + entry.path().filename().string(), RecordOf(ReadAll(entry.path()))});
  for (const auto& entry : fs::directory_iterator(corpus / "legacy_import")) {
    ConfigRecord record = Zeroed();
    const std::string text = ReadAll(entry.path());
    std::size_t start = 0;
    while (start <= text.size()) {
      const std::size_t end = std::min(text.find_first_of("\r\n", start), text.size());
      ApplyLegacyLine(record, std::string_view(text).substr(start, end - start));
      start = end + 1;
    }
    CorrectHandleLengths(record);
    samples.push_back({"legacy_import/" + entry.path().filename().string(), record});
  }
  return samples;
}

// Any bytes, but every length byte and count byte within its capacity.
ConfigRecord Generated(std::mt19937& rng) {
  ConfigRecord record;
  std::uniform_int_distribution<int> byte(0, 255);
  for (std::size_t i = 0; i < kRecordSize; ++i) BytesOf(record)[i] = static_cast<std::uint8_t>(byte(rng));
  for (const RecordField& field : RecordFields()) {
    if (field.kind != ValueKind::Text && field.kind != ValueKind::Address) continue;
    const int entries = field.table != nullptr ? field.table->capacity : 1;
    std::uniform_int_distribution<int> length(0, static_cast<int>(TextCapacity(field)));
    for (int i = 1; i <= entries; ++i) {
      // Now and then an empty text: gaps inside the tables.
      std::uint8_t* bytes = FieldBytes(record, field, i);
      bytes[0] = byte(rng) < 32 ? 0 : static_cast<std::uint8_t>(length(rng));
    }
  }
  for (const RecordTable* table : RecordTables()) {
    std::uniform_int_distribution<int> count(0, table->capacity);
    CountOf(record, *table) = static_cast<std::uint8_t>(count(rng));
  }
  return record;
}

// What an import of record's export onto the defaults must give: record,
// with every list counted as long as the document holds it, each value
// told as stored otherwise set to what was stored, and the first site
// address following a site address that the import changed.
ConfigRecord Expected(const ConfigRecord& record, const std::vector<StoredOtherwise>& told) {
  ConfigRecord expected = record;
  for (const DocumentSection& section : DocumentSections()) {
    const RecordTable* list = section.list;
    for (const DocumentKey& key : section.keys)
      if (BareList(key) && key.entries == Entries::UpToCount) list = BareList(key);
    if (list != nullptr)
      CountOf(expected, *list) = static_cast<std::uint8_t>(EntriesInDocument(record, *list, Entries::UpToCount));
  }
  for (const StoredOtherwise& value : told) {
    std::uint8_t* bytes = FieldBytes(expected, *value.field, value.entry);
    if (value.field->kind == ValueKind::FlagPair) {
      const FlagSpec flag = ParseFlagSpec(value.stored);
      bytes[0] = flag.group, bytes[1] = flag.mask;
    } else if (value.field->kind == ValueKind::Choice) {
      // The choice an entry's closing decides: one of its words.
      const std::vector<std::string_view> words = ChoiceWords(value.field->choices);
      const auto word = std::find(words.begin(), words.end(), value.stored);
      if (word == words.end()) {
        ADD_FAILURE() << value.key << " stored as " << value.stored << ", no word of its choice";
        continue;
      }
      bytes[0] = static_cast<std::uint8_t>(word - words.begin());
    } else {
      bytes[0] = static_cast<std::uint8_t>(value.stored.size());
      std::memcpy(bytes + 1, value.stored.data(), value.stored.size());
    }
  }
  if (expected.SiteAddress.View() != Defaults().SiteAddress.View()) expected.SiteAkas[0] = expected.SiteAddress.View();
  return expected;
}

void ExpectRoundTrip(const std::string& name, const ConfigRecord& record) {
  SCOPED_TRACE(name);
  const std::string document = Export(record);

  ConfigRecord onto_itself = record;
  std::vector<StoredOtherwise> told;
  const std::vector<Refused> refused = ImportDocument(document, onto_itself, &told);
  ASSERT_TRUE(refused.empty()) << Described(refused) << document;
  EXPECT_TRUE(SameRecord(onto_itself, record)) << document;
  EXPECT_TRUE(told.empty()) << told.front().key;

  // Onto the defaults every entry travels, and every value as it was given
  // but those told: what their screens store of them.
  ConfigRecord onto_defaults = Defaults();
  ASSERT_TRUE(ImportDocument(document, onto_defaults, &told).empty());
  EXPECT_TRUE(SameMeaning(onto_defaults, Expected(record, told))) << document;
  // With nothing told, the second export is the first.
  if (told.empty()) {
    EXPECT_EQ(Export(onto_defaults), document);
  }
  // And what the import made goes back onto itself unchanged.
  const std::string second = Export(onto_defaults);
  ConfigRecord again = onto_defaults;
  ASSERT_TRUE(ImportDocument(second, again, &told).empty());
  EXPECT_TRUE(SameRecord(again, onto_defaults));
  EXPECT_TRUE(told.empty());
}

TEST(RoundTrip, EveryRecordOfTheFuzzCorpora) {
  const std::vector<Sample> samples = CorpusRecords();
  ASSERT_GT(samples.size(), 100u) << "the corpora are where they were";
  for (const Sample& sample : samples) ExpectRoundTrip(sample.name, sample.record);
}

TEST(RoundTrip, GeneratedRecordsWithLengthsAndCountsWithinCapacity) {
  std::mt19937 rng(17);
  for (int round = 0; round < 300; ++round) ExpectRoundTrip("round " + std::to_string(round), Generated(rng));
}

TEST(RoundTrip, TheDefaultsAndTheRecordOfAllOnes) {
  ExpectRoundTrip("defaults", Defaults());
  ExpectRoundTrip("zeroed", Zeroed());
  ExpectRoundTrip("all 0xFF", RecordOf(std::string(kRecordSize, '\xFF')));
}

}  // namespace
}  // namespace config::text::testing
