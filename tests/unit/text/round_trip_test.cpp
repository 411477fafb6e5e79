// The export of a record, imported onto that record, changes none of its
// bytes; imported onto the defaults of an empty directory, it carries every
// meaningful byte. Over the records of the fuzz corpora and a few hundred
// generated ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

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

void ExpectRoundTrip(const std::string& name, const ConfigRecord& record) {
  SCOPED_TRACE(name);
  const std::string document = Export(record);

  ConfigRecord onto_itself = record;
  const std::vector<Refused> refused = ImportDocument(document, onto_itself);
  ASSERT_TRUE(refused.empty()) << Described(refused) << document;
  EXPECT_TRUE(SameRecord(onto_itself, record)) << document;

  ConfigRecord onto_defaults = Defaults();
  ASSERT_TRUE(ImportDocument(document, onto_defaults).empty());
  EXPECT_TRUE(SameMeaning(onto_defaults, record)) << document;
  // And the second export is the first.
  EXPECT_EQ(Export(onto_defaults), document);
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
