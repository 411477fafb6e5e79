// Names, hashes, records and the indexing loop, without files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "kestrel_fixture.h"
#include "platform/cp437.h"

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
  bool plain;  // printable ASCII only: no glyphs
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
  EXPECT_EQ(PreparedOf(c.record).glyphs == 0, c.plain);
  EXPECT_EQ(PreparedOf(c.record).control, c.control);
  EXPECT_EQ(PreparedOf(c.record).long_length, c.long_length);
  const std::uint32_t hash = base::Crc32(c.prepared.data(), c.prepared.size(), 0xFFFFFFFF);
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

// What a prepared name must be, from the text helpers: UpperStr(TrimStr())
// of the field's first length bytes, and what its bytes are.
struct ExpectedName {
  std::string text;
  std::uint64_t glyphs = 0;  // not printable ASCII
  bool control = false;
  bool long_length = false;
};
ExpectedName Expected(const std::string& record) {
  const auto length_byte = static_cast<std::uint8_t>(record[0]);
  ExpectedName name;
  name.long_length = length_byte > kestrel::kMaxNameLength;
  name.text = base::UpperStr(
      base::TrimStr(record.substr(1, std::min<std::size_t>(length_byte, kestrel::kMaxNameLength))));
  for (std::size_t i = 0; i < name.text.size(); ++i) {
    const auto c = static_cast<std::uint8_t>(name.text[i]);
    if (c < 0x20 || c >= 0x7F) name.glyphs |= std::uint64_t{1} << i;
    if (c < 0x20 || c == 0x7F) name.control = true;
  }
  return name;
}

// "" when the prepared name is the expected one, else what differs.
std::string Differences(const kestrel::PreparedName& name, const ExpectedName& expected) {
  std::string differences;
  const std::string text(reinterpret_cast<const char*>(name.text),
                         std::min<std::size_t>(name.length, kestrel::kMaxNameLength));
  if (name.length != expected.text.size() || text != expected.text) differences += " text";
  if (name.glyphs != expected.glyphs) differences += " glyphs";
  if (name.control != expected.control) differences += " control";
  if (name.long_length != expected.long_length) differences += " long_length";
  return differences;
}

// What differs from the expected name in each way of preparing it: by
// 512-bit vectors where the processor has them, by 128-bit ones as most
// names are elsewhere, and byte by byte.
std::string BothDifferences(const std::string& record, const ExpectedName& expected) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(record.data());
  kestrel::PreparedName wide{}, narrow{}, bytewise{};
  kestrel::PrepareName(bytes, wide);
  {
    const files_test::ScopedSetting without_wide(kestrel::UseWideVectors, false);
    kestrel::PrepareName(bytes, narrow);
  }
  kestrel::PrepareNameBytewise(bytes, bytewise);
  std::string differences;
  for (const auto& [way, name] : {std::pair{"wide", &wide}, std::pair{"narrow", &narrow},
                                  std::pair{"bytewise", &bytewise}})
    if (const std::string d = Differences(*name, expected); !d.empty())
      differences += std::string(" ") + way + ":" + d;
  return differences;
}

// Both ways of preparing a name against the text helpers: every byte value at every place of the
// field, among letters, blanks or accented letters, at the lengths around
// the vectors' blocks and past the field.
TEST(PrepareName, EveryByteAnywhereInTheField) {
  int cases = 0, failures = 0;
  for (const int length : {1, 2, 15, 16, 17, 31, 32, 33, 35, 36, 37, 255}) {
    for (const char fill : {'x', ' ', '\x84'}) {
      for (std::size_t at = 0; at < std::min<std::size_t>(length, 36); ++at) {
        for (int byte = 0; byte < 256; ++byte) {
          std::string field(36, fill);
          field[at] = static_cast<char>(byte);
          const std::string record = Record(field, length);
          const ExpectedName expected = Expected(record);
          const std::string differences = BothDifferences(record, expected);
          ++cases;
          if (!differences.empty() && ++failures <= 10)
            ADD_FAILURE() << "length " << length << ", fill " << int{fill} << ", byte " << byte
                          << " at " << at << ":" << differences;
        }
      }
    }
  }
  EXPECT_EQ(failures, 0) << "of " << cases;
}

// Random records, with length bytes of any value and names of the bytes
// names are made of, and of any bytes.
TEST(PrepareName, RandomNames) {
  std::mt19937 random(20260102);
  const std::string usual = " \t\tAaZz09'.-\x81\x82\x84\x85\x8e\x99\xa1\xdb\x01\x1b\x7f\xff";
  int failures = 0;
  for (int round = 0; round < 100000; ++round) {
    std::string field(36, '\0');
    const bool any_bytes = round % 4 == 0;
    for (char& c : field)
      c = any_bytes ? static_cast<char>(random()) : usual[random() % usual.size()];
    const auto length = static_cast<int>(round % 8 == 0 ? random() % 256 : random() % 37);
    const std::string record = Record(field, length);
    const std::string differences = BothDifferences(record, Expected(record));
    if (!differences.empty() && ++failures <= 10)
      ADD_FAILURE() << "round " << round << ", length " << length << ":" << differences;
  }
  EXPECT_EQ(failures, 0);
}

// A line with glyphs anywhere, of two and three bytes, is the name in
// UTF-8, and the writing stays within the longest line's bytes, however
// many glyphs there are.
TEST(FormatIndexedLine, GlyphsAnywhereStayWithinTheLongestLine) {
  std::mt19937 random(20260103);
  const std::string glyphs = "\x81\x90\xdb\x01\x7f\x00";  // ü É █ ☺ ⌂ and a blank
  constexpr char kUntouched = '\x5a';
  for (int round = 0; round < 20000; ++round) {
    const std::size_t length = 1 + random() % 36;
    const std::size_t glyph_count = round % 37 < 36 ? round % 37 : length;
    std::string name(length, 'A');
    for (std::size_t g = 0; g < std::min(glyph_count, length); ++g)
      name[random() % length] = glyphs[random() % glyphs.size()];
    kestrel::PreparedName prepared{};
    const std::string record = Record(name);
    kestrel::PrepareName(reinterpret_cast<const std::uint8_t*>(record.data()), prepared);
    std::string line(kestrel::kLongestIndexedLine + 16, kUntouched);
    const std::size_t size = kestrel::FormatIndexedLine(prepared, line.data());
    const std::string expected = std::string(kestrel::kIndexedPrefix) +
                                 platform::Cp437ToUtf8(base::UpperStr(base::TrimStr(name))) + "\n";
    ASSERT_EQ(line.substr(0, size), expected) << "round " << round;
    ASSERT_EQ(line.substr(kestrel::kLongestIndexedLine), std::string(16, kUntouched))
        << "round " << round << ": written past the longest line";
  }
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

void ExpectRandomBytesKeepTheShape() {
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

// Any bytes at all: one record out per whole record in, every handle hash
// 0xFFFFFFFF, every name hash that of the text helpers, one line each;
// with the names prepared and hashed by the vectors this processor has,
// and as on a processor without them.
TEST(IndexUsers, RandomBytesKeepTheShape) {
  for (const bool wide : {true, false}) {
    for (const base::ShortCrcWay way : {base::ShortCrcWay::MultiplyFourAtOnce,
                                        base::ShortCrcWay::Multiply, base::ShortCrcWay::Table}) {
      const files_test::ScopedSetting wide_names(kestrel::UseWideVectors, wide);
      const base::ShortCrcWay way_before = base::UseShortCrcWay(way);
      SCOPED_TRACE(std::string(wide ? "wide" : "narrow") + " names, CRC way " +
                   std::to_string(static_cast<int>(base::ShortCrcWayInUse())));
      ExpectRandomBytesKeepTheShape();
      base::UseShortCrcWay(way_before);
    }
  }
}

}  // namespace
