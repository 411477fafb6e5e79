#include "base/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "base/crc32.h"

namespace base {
namespace {

TEST(NumStr, PadsTruncatesNeverAndPlacesTheSign) {
  struct Case { std::int32_t value; std::int16_t width; const char* text; };
  const Case cases[] = {
      {7, 3, "007"},      {-7, 3, "-07"},     {7, -3, "  7"},      {1234, 2, "1234"},
      {-5, 3, "-05"},     {0, 0, "0"},        {-1234, 3, "-1234"}, {42, 0, "42"},
      {-42, -5, "  -42"}, {-2147483647 - 1, 0, "-2147483648"},     {5, 1, "5"},
  };
  for (const Case& c : cases) EXPECT_EQ(NumStr(c.value, c.width), c.text) << c.value << " " << c.width;
}

TEST(PadStr, CutsAndPadsOnEitherSide) {
  EXPECT_EQ(PadStr("ABCDEF", 4), "ABCD");
  EXPECT_EQ(PadStr("AB", 4), "AB  ");
  EXPECT_EQ(PadStr("AB", -4), "  AB");
  EXPECT_EQ(PadStr("ABCDEF", -4), "ABCD");
  EXPECT_EQ(PadStr("AB", 0), "");
  EXPECT_EQ(PadStr("", 3), "   ");
}

TEST(StrToNum, TakesTheLeadingNumber) {
  struct Case { const char* text; std::int32_t value; };
  const Case cases[] = {
      {"12abc", 12},        {" 7 days", 7},        {"-", 0},          {"abc", 0},
      {"", 0},              {"42", 42},            {"  -15", -15},    {"+8", 8},
      {"$FF", 255},         {"$ff", 255},          {"$1g", 1},        {"$", 0},
      {"-$10", -16},        {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},            {"21474836470", 2147483647},
      {"99999999999", 999999999},                  {"\t5", 0},        {"12 ", 12},
  };
  for (const Case& c : cases) EXPECT_EQ(StrToNum(c.text), c.value) << '"' << c.text << '"';
}

TEST(MinMaxLong, PickTheRightOne) {
  EXPECT_EQ(MinLong(-3, 2), -3);
  EXPECT_EQ(MaxLong(-3, 2), 2);
}

TEST(CenterStr, LeadsWithBlanksAndCutsLongText) {
  EXPECT_EQ(CenterStr("Hi", 60), std::string(28, ' ') + "Hi");
  EXPECT_EQ(CenterStr("ABCDE", 5), "ABCD");
  EXPECT_EQ(CenterStr("ABC", 5), "ABC");
  EXPECT_EQ(CenterStr("AB", 5), " AB");
  EXPECT_EQ(CenterStr("Norvane Setup 3.0", 80), std::string(31, ' ') + "Norvane Setup 3.0");
  EXPECT_EQ(CenterStr("x", 0), "");
}

TEST(UpperStr, UsesTheCodePageTable) {
  EXPECT_EQ(UpperStr("\x84" "bc"), "\x8E" "BC");  // äbc -> ÄBC
  EXPECT_EQ(UpperStr("\x87"), "\x80");            // ç -> Ç
  EXPECT_EQ(UpperStr("\x85"), "A");               // à -> A
  EXPECT_EQ(UpperStr("\x82"), "\x90");            // é -> É
  EXPECT_EQ(UpperStr("joe user{}"), "JOE USER{}");
  // Outside a-z and 128..167 nothing changes.
  std::string others;
  for (int c = 168; c < 256; ++c) others.push_back(static_cast<char>(c));
  EXPECT_EQ(UpperStr(others), others);
  EXPECT_EQ(UpperTable[0], 128);
  EXPECT_EQ(UpperTable[39], 79);
}

TEST(LowerStr, OnlyAsciiLetters) {
  EXPECT_EQ(LowerStr("Mixed.Case\x8E"), "mixed.case\x8E");
}

TEST(TrimStr, BlanksAndTabsAtBothEnds) {
  EXPECT_EQ(TrimStr(" \t \t"), "");
  EXPECT_EQ(TrimStr("\t a b \t"), "a b");
  EXPECT_EQ(TrimStr("a\tb"), "a\tb");
}

TEST(SplitWord, SplitsAtTheFirstBlankOnly) {
  struct Case { const char* text; const char* first; const char* rest; };
  const Case cases[] = {
      {"  KEY   some value ", "KEY", "some value"},
      {"KEY\tvalue", "KEY\tvalue", ""},
      {"single", "single", ""},
      {"", "", ""},
      {"A B C", "A", "B C"},
      {"\tKEY  \t value", "KEY", "value"},
  };
  for (const Case& c : cases) {
    std::string first, rest;
    SplitWord(c.text, first, rest);
    EXPECT_EQ(first, c.first) << c.text;
    EXPECT_EQ(rest, c.rest) << c.text;
  }
  // The parts may be the very strings that were split.
  std::string line = "ONE TWO THREE", rest;
  SplitWord(line, line, rest);
  EXPECT_EQ(line, "ONE");
  EXPECT_EQ(rest, "TWO THREE");
}

TEST(AddBackslash, TrimsInPlaceAndReturnsThePath) {
  std::string path = "  C:\\WORK ";
  EXPECT_EQ(AddBackslash(path), "C:\\WORK\\");
  EXPECT_EQ(path, "C:\\WORK\\");
  std::string root = "C:\\";
  EXPECT_EQ(AddBackslash(root), "C:\\");
  std::string blank = "   ";
  EXPECT_EQ(AddBackslash(blank), "\\");
  std::string host = " /srv/bbs";
  EXPECT_EQ(AddSlash(host), "/srv/bbs/");
}

TEST(DirOf, UpToTheLastBackslash) {
  EXPECT_EQ(DirOf("C:\\A\\B\\PROG.EXE"), "C:\\A\\B\\");
  EXPECT_EQ(DirOf("PROG.EXE"), "");
  EXPECT_EQ(DirOf("\\"), "\\");
}

TEST(Crc32, MatchesTheReflectedCrcWithoutFinalInversion) {
  EXPECT_EQ(Crc32("123456789", 9, 0xFFFFFFFF), 0x340BC6D9u);
  EXPECT_EQ(Crc32("", 0, 0xFFFFFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(Crc32("", 0, 0x12345678), 0x12345678u);
}

TEST(Crc32, AnyLengthAndSplitGiveTheBytewiseValue) {
  // Every length through the eight-byte loop and its tail, against the
  // plain bit-by-bit definition; and a value carried over a split.
  std::string data;
  for (int i = 0; i < 300; ++i) data.push_back(static_cast<char>(i * 37 + 11));
  auto reference = [](const std::string& s, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFF;
    for (std::size_t i = 0; i < n; ++i) {
      crc ^= static_cast<std::uint8_t>(s[i]);
      for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return crc;
  };
  for (std::size_t n = 0; n <= data.size(); ++n)
    ASSERT_EQ(Crc32(data.data(), n, 0xFFFFFFFF), reference(data, n)) << n;
  const std::uint32_t head = Crc32(data.data(), 13, 0xFFFFFFFF);
  EXPECT_EQ(Crc32(data.data() + 13, data.size() - 13, head), reference(data, data.size()));
}

// Each way the short CRCs can work here: the table, and the instructions
// this processor has, each as on a processor with none beyond them.
std::vector<ShortCrcWay> WaysHere() {
  const ShortCrcWay before = UseShortCrcWay(ShortCrcWay::MultiplyFourAtOnce);
  const ShortCrcWay best = ShortCrcWayInUse();
  UseShortCrcWay(before);
  std::vector<ShortCrcWay> ways;
  for (int way = 0; way <= static_cast<int>(best); ++way) ways.push_back(static_cast<ShortCrcWay>(way));
  return ways;
}

const char* NameOf(ShortCrcWay way) {
  switch (way) {
    case ShortCrcWay::Table: return "by the table";
    case ShortCrcWay::Multiply: return "by multiplication";
    case ShortCrcWay::MultiplyFourAtOnce: return "four at once";
  }
  return "?";
}

// Every length a short text can have, with random bytes in it and after it
// (which do not count), in a buffer of just the bytes it reads, so that a
// read past them shows under the address sanitizer.
TEST(Crc32, ShortTextsGiveTheValueOfTheTable) {
  std::mt19937 random(19);
  std::vector<std::uint8_t> text(kShortCrcReads);
  std::set<std::size_t> mismatched_lengths;
  for (int round = 0; round < 2000; ++round) {
    for (std::size_t count = 0; count <= kShortCrcLimit; ++count) {
      for (std::uint8_t& c : text) c = static_cast<std::uint8_t>(random());
      if (Crc32Short(text.data(), count) != Crc32(text.data(), count, 0xFFFFFFFF))
        mismatched_lengths.insert(count);
    }
  }
  EXPECT_EQ(mismatched_lengths, std::set<std::size_t>{}) << NameOf(ShortCrcWayInUse());
  // The check value, and the texts of one byte value, zero and all ones,
  // where a wrong constant for a length shows most plainly.
  std::memcpy(text.data(), "123456789", 9);
  EXPECT_EQ(Crc32Short(text.data(), 9), 0x340BC6D9u);
  for (const std::uint8_t fill : {0x00, 0xFF}) {
    std::fill(text.begin(), text.end(), fill);
    for (std::size_t count = 0; count <= kShortCrcLimit; ++count)
      EXPECT_EQ(Crc32Short(text.data(), count), Crc32(text.data(), count, 0xFFFFFFFF)) << count;
  }
}

void ExpectManyShortTextsGiveTheValueOfEach() {
  constexpr std::size_t kStride = 56;
  std::mt19937 random(23);
  std::vector<std::uint8_t> texts(10 * kStride + kShortCrcReads);
  std::uint8_t counts[11];
  std::uint32_t crcs[11];
  std::set<std::size_t> mismatched_lengths;
  for (int round = 0; round < 100; ++round) {
    for (std::size_t count = 0; count <= kShortCrcLimit; ++count) {
      for (std::size_t n = 1; n <= 11; ++n) {
        for (std::uint8_t& c : texts) c = static_cast<std::uint8_t>(random());
        for (std::size_t i = 0; i < n; ++i)
          counts[i] = static_cast<std::uint8_t>(i == n - 1 || static_cast<int>(i % 4) == round % 4
                                                    ? count
                                                    : random() % (kShortCrcLimit + 1));
        Crc32ShortOfMany(texts.data(), kStride, counts, n, crcs);
        for (std::size_t i = 0; i < n; ++i)
          if (crcs[i] != Crc32(texts.data() + i * kStride, counts[i], 0xFFFFFFFF))
            mismatched_lengths.insert(counts[i]);
      }
    }
  }
  EXPECT_EQ(mismatched_lengths, std::set<std::size_t>{});
  // The check value four times, and beside empty texts.
  for (std::size_t i = 0; i < 4; ++i) std::memcpy(texts.data() + i * kStride, "123456789", 9);
  const std::uint8_t nines[4] = {9, 9, 9, 9}, mixed[4] = {0, 9, 0, 9};
  Crc32ShortOfMany(texts.data(), kStride, nines, 4, crcs);
  EXPECT_EQ(std::vector<std::uint32_t>(crcs, crcs + 4), std::vector<std::uint32_t>(4, 0x340BC6D9u));
  Crc32ShortOfMany(texts.data(), kStride, mixed, 4, crcs);
  EXPECT_EQ(std::vector<std::uint32_t>(crcs, crcs + 4),
            (std::vector<std::uint32_t>{0xFFFFFFFF, 0x340BC6D9u, 0xFFFFFFFF, 0x340BC6D9u}));
}

// Many texts at once give the CRC of each, whatever the mix of lengths:
// every length in every place of a group of four, beside texts short and
// long, and runs of any number of texts, in one buffer of the bytes they
// read; in every way this processor has.
TEST(Crc32, ManyShortTextsAtOnceGiveTheValueOfEach) {
  for (const ShortCrcWay way : WaysHere()) {
    SCOPED_TRACE(NameOf(way));
    const ShortCrcWay before = UseShortCrcWay(way);
    EXPECT_EQ(ShortCrcWayInUse(), way);
    ExpectManyShortTextsGiveTheValueOfEach();
    UseShortCrcWay(before);
  }
}

}  // namespace
}  // namespace base
