// Names, hashes, records and the indexing loop, without files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "kestrel_fixture.h"

namespace {

using kestrel_test::CapturedConsole;
using kestrel_test::MemoryReader;
using kestrel_test::OutputRecord;
using kestrel_test::Record;
using kestrel_test::ReferenceHash;

kestrel::PreparedName PreparedOf(const std::string& record) {
  kestrel::PreparedName name{};
  kestrel::PrepareName(reinterpret_cast<const std::uint8_t*>(record.data()), name);
  return name;
}

std::string Prepared(const std::string& record) {
  const kestrel::PreparedName name = PreparedOf(record);
  return std::string(reinterpret_cast<const char*>(name.text), name.length);
}

std::string Encoded(const std::string& record) {
  std::uint8_t out[8];
  kestrel::EncodeRecord(PreparedOf(record), out);
  return std::string(reinterpret_cast<const char*>(out), 8);
}

struct NameCase {
  const char* label;
  std::string record;
  std::string prepared;
  bool plain;
  bool control = false;
  bool long_length = false;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.label; }

const NameCase kNameCases[] = {
    {"lower_case", Record("joe user"), "JOE USER", true},
    {"blank_before", Record(" JOE USER"), "JOE USER", true},
    {"blank_after", Record("JOE USER "), "JOE USER", true},
    {"tabs_trimmed_inner_blanks_kept", Record("\tjoe  user\t"), "JOE  USER", true},
    {"accented", Record("ren\x82 \x85 l\x84ng"), "REN\x90 A L\x8ENG", false},  // é É, à A, ä Ä
    {"empty", Record(""), "", true},
    {"blanks_only", Record("     "), "", true},
    {"only_the_first_L_bytes", Record("JOE USERXXXX", 8), "JOE USER", true},
    {"zero_length_with_garbage", Record("GARBAGE", 0, 'Z'), "", true},
    {"length_above_36_cut", Record(std::string(36, 'a'), 200, 'q'), std::string(36, 'A'), true,
     false, true},
    {"length_37", Record(std::string(36, 'a'), 37), std::string(36, 'A'), true, false, true},
    {"control_byte_inside",
     Record("A\x01"
            "B"),
     "A\x01"
     "B",
     false, true},
    {"zero_byte_inside", Record(std::string("A\0B", 3)), std::string("A\0B", 3), false, true},
    {"delete_inside", Record("A\x7f"), "A\x7f", false, true},
    {"control_after_the_length", Record("AB", 2, '\x01'), "AB", true},
    {"full_36", Record(std::string(35, 'b') + "c"), std::string(35, 'B') + "C", true},
};

class NameCases : public ::testing::TestWithParam<NameCase> {};

TEST_P(NameCases, PreparedNameAndItsRecord) {
  const NameCase& c = GetParam();
  EXPECT_EQ(Prepared(c.record), c.prepared);
  EXPECT_EQ(PreparedOf(c.record).plain, c.plain);
  EXPECT_EQ(PreparedOf(c.record).control, c.control);
  EXPECT_EQ(PreparedOf(c.record).long_length, c.long_length);
  const std::uint32_t hash = kit::Crc32(c.prepared.data(), c.prepared.size(), 0xFFFFFFFF);
  EXPECT_EQ(Encoded(c.record), OutputRecord(hash));
}

INSTANTIATE_TEST_SUITE_P(Names, NameCases, ::testing::ValuesIn(kNameCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(Records, KnownValues) {
  // A blank name hashes no bytes: the initial value; "123456789" the check value.
  EXPECT_EQ(Encoded(Record("   ")), std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8));
  EXPECT_EQ(Encoded(Record("123456789")), std::string("\xD9\xC6\x0B\x34\xFF\xFF\xFF\xFF", 8));
  // Case and surrounding blanks give the same record.
  EXPECT_EQ(Encoded(Record("joe user")), Encoded(Record(" JOE USER")));
  EXPECT_EQ(Encoded(Record("joe user")), Encoded(Record("JOE USER ")));
  EXPECT_NE(Encoded(Record("joe user")), Encoded(Record("joe  user")));
}

class MemoryWriter : public kestrel::RecordWriter {
 public:
  explicit MemoryWriter(std::size_t fail_after = SIZE_MAX) : fail_after_(fail_after) {}
  bool Write(const std::uint8_t* buffer, std::size_t records) override {
    if (writes.size() >= fail_after_) return false;
    bytes.append(reinterpret_cast<const char*>(buffer), records * kestrel::kOutputRecordSize);
    writes.push_back(records);
    return true;
  }
  std::string bytes;
  std::vector<std::size_t> writes;

 private:
  std::size_t fail_after_;
};

kestrel::IndexOptions Options(unsigned workers, std::size_t slice_records,
                              std::size_t slices_in_flight = 3) {
  return {.workers = workers, .slice_records = slice_records, .slices_in_flight = slices_in_flight};
}

TEST(IndexUsers, TwentyFiveRecordsInBlocksOfTen) {
  std::string input, expected;
  std::string lines;
  for (int i = 0; i < 25; ++i) {
    const std::string name = "user " + std::to_string(i);
    input += Record(name);
    expected += OutputRecord(ReferenceHash(name));
    lines += " \xE2\x96\xA0 Indexed USER " + std::to_string(i) + "\n";
  }
  for (const unsigned workers : {1u, 3u}) {
    MemoryReader reader(input);
    MemoryWriter writer;
    CapturedConsole progress;
    const kestrel::IndexOutcome outcome =
        kestrel::IndexUsers(reader, writer, progress.console(), Options(workers, 10));
    EXPECT_EQ(outcome.names, 25u);
    EXPECT_FALSE(outcome.read_failed || outcome.write_failed);
    EXPECT_EQ(reader.blocks, (std::vector<std::size_t>{10, 10, 5, 0})) << workers;
    EXPECT_EQ(writer.writes, (std::vector<std::size_t>{10, 10, 5})) << workers;
    ASSERT_EQ(writer.bytes.size(), 200u);
    EXPECT_EQ(writer.bytes, expected);
    EXPECT_EQ(progress.Text(), lines);
  }
}

TEST(IndexUsers, ProgressLinesShowCodePage437AsUnicode) {
  MemoryReader reader(Record("  ren\x82 d\x81rr ") + Record("") + Record("a\x1b[2Jb"));
  MemoryWriter writer;
  CapturedConsole progress;
  kestrel::IndexUsers(reader, writer, progress.console());
  // É and Ü; an empty name still has its line; an escape byte is a glyph, never a control.
  EXPECT_EQ(progress.Text(),
            " \xE2\x96\xA0 Indexed REN\xC3\x89 D\xC3\x9CRR\n"
            " \xE2\x96\xA0 Indexed \n"
            " \xE2\x96\xA0 Indexed A\xE2\x86\x90[2JB\n");
  EXPECT_EQ(writer.bytes.substr(8, 8), std::string(8, '\xFF'));
}

// A read error still lets the slices read before it be written, as a
// single pass writes the blocks before it; a write error stops the writing
// at once. Either way no slice after the failure is written, whatever the
// workers.
TEST(IndexUsers, StopsAtTheFirstIoError) {
  std::string input;
  for (int i = 0; i < 40; ++i) input += Record("name " + std::to_string(i));
  for (const unsigned workers : {1u, 2u, 5u}) {
    {
      MemoryReader reader(input, 3);
      MemoryWriter writer;
      CapturedConsole progress;
      const kestrel::IndexOutcome outcome =
          kestrel::IndexUsers(reader, writer, progress.console(), Options(workers, 4));
      EXPECT_TRUE(outcome.read_failed);
      EXPECT_FALSE(outcome.write_failed);
      EXPECT_EQ(reader.blocks, (std::vector<std::size_t>{4, 4, 4})) << workers;
      EXPECT_EQ(writer.writes, (std::vector<std::size_t>{4, 4, 4})) << workers;
      const std::string text = progress.Text();
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 12) << workers;
    }
    {
      MemoryReader reader(input);
      MemoryWriter writer(2);
      CapturedConsole progress;
      const kestrel::IndexOutcome outcome =
          kestrel::IndexUsers(reader, writer, progress.console(), Options(workers, 4));
      EXPECT_TRUE(outcome.write_failed);
      EXPECT_FALSE(outcome.read_failed);
      EXPECT_EQ(writer.writes, (std::vector<std::size_t>{4, 4})) << workers;
      // The lines of the slice whose write failed came first, as before.
      const std::string text = progress.Text();
      EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 12) << workers;
      // Reading stops too: at most the slices in flight were read past it.
      EXPECT_LE(reader.blocks.size(), 3u + 3u) << workers;
    }
  }
}

// Any bytes at all: one record out per whole record in, every handle hash
// 0xFFFFFFFF, every name hash that of the text helpers, one line each.
TEST(IndexUsers, RandomBytesKeepTheShape) {
  std::mt19937 random(20260101);
  for (int round = 0; round < 200; ++round) {
    std::string input(random() % 2000, '\0');
    for (char& c : input) c = static_cast<char>(random());
    MemoryReader reader(input);
    MemoryWriter writer;
    CapturedConsole progress;
    const kestrel::IndexOutcome outcome = kestrel::IndexUsers(
        reader, writer, progress.console(), Options(1 + random() % 4, 1 + random() % 7));
    const std::size_t records = input.size() / kestrel::kInputRecordSize;
    ASSERT_EQ(outcome.names, records);
    ASSERT_EQ(writer.bytes.size(), records * 8);
    for (std::size_t i = 0; i < records; ++i) {
      const std::string record = input.substr(i * 39, 39);
      const std::size_t length = std::min<std::size_t>(static_cast<std::uint8_t>(record[0]), 36);
      ASSERT_EQ(writer.bytes.substr(i * 8, 8),
                OutputRecord(ReferenceHash(record.substr(1, length))))
          << "round " << round << " record " << i;
    }
    const std::string text = progress.Text();
    ASSERT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), records);
    ASSERT_EQ(text.find('\x1b'), std::string::npos);
    ASSERT_EQ(text.find('\r'), std::string::npos);
  }
}

}  // namespace
