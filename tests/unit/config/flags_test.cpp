/*
 * Checks the translation between a typed flag such as "B8" and its stored form, a group number and
 * a one-bit mask. Each table-driven test covers one direction or the validity check, and the later
 * tests chain parser and formatter. The two directions are not exact opposites: the parser accepts
 * lower case and ignores trailing text, while the formatter gives one upper-case spelling or an
 * empty string.
 */
#include "config/flags.h"

#include <gtest/gtest.h>

namespace config {
namespace {

TEST(ParseFlagSpec, ReadsLetterAndDigitEachOnItsOwn) {
  struct Case { const char* text; std::uint8_t group, mask; };
  // "B8x" gives group 2 and mask 1 << 7 = 128. A bad letter or digit zeroes only its own half:
  // "A9" keeps group 1 and "E3" keeps mask 4. A lone "A" gives nothing at all.
  const Case cases[] = {
      {"a1", 1, 1},  {"B8x", 2, 128}, {"", 0, 0},   {"A", 0, 0},   {"A9", 1, 0},  {"E3", 0, 4},
      {"d8", 4, 128}, {"C5", 3, 16},  {"b2", 2, 2}, {"A3", 1, 4},  {"D4", 4, 8},  {"A6", 1, 32},
      {"A7", 1, 64}, {"A0", 1, 0},    {"**", 0, 0}, {"No", 0, 0},  {"1A", 0, 0},  {" A1", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseFlagSpec(c.text), (FlagSpec{c.group, c.mask})) << '"' << c.text << '"';
  }
}

TEST(FormatFlagSpec, GivesLetterAndDigitOrNothing) {
  struct Case { std::uint8_t group, mask; const char* text; };
  // A group outside 1 to 4 or a zero mask gives an empty text. Several bits in a valid group give
  // "?" for the digit, as 192 = 128 + 64 does in "D?".
  const Case cases[] = {
      {1, 0, ""},    {0, 4, ""},     {5, 1, ""},     {2, 3, "B?"},  {1, 1, "A1"},  {4, 128, "D8"},
      {3, 16, "C5"}, {2, 255, "B?"}, {4, 64, "D7"},  {1, 2, "A2"},  {2, 8, "B4"},  {3, 32, "C6"},
      {1, 4, "A3"},  {0, 0, ""},     {255, 1, ""},   {4, 192, "D?"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FormatFlagSpec(c.group, c.mask), c.text) << int(c.group) << "," << int(c.mask);
}

TEST(IsFlagOrNone, NoneOrAGroupWithOneBit) {
  struct Case { std::uint8_t group, mask; bool flag; };
  // Zero in both fields means no flag and passes; zero in only one of them fails.
  const Case cases[] = {
      {0, 0, true},  {1, 1, true},  {4, 128, true}, {2, 8, true},   {0, 4, false},
      {1, 0, false}, {5, 1, false}, {2, 3, false},  {255, 1, false}, {4, 192, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsFlagOrNone(c.group, c.mask), c.flag) << int(c.group) << "," << int(c.mask);
}

TEST(FlagSpec, EverySettingSurvivesTheRoundTrip) {
  for (std::uint8_t group = 1; group <= 4; ++group) {
    for (int bit = 0; bit < 8; ++bit) {
      const std::uint8_t mask = static_cast<std::uint8_t>(1u << bit);
      EXPECT_EQ(ParseFlagSpec(FormatFlagSpec(group, mask)), (FlagSpec{group, mask}));
    }
  }
  // A mask of several bits is shown as "?", which reads back as no mask.
  EXPECT_EQ(ParseFlagSpec(FormatFlagSpec(2, 3)), (FlagSpec{2, 0}));
}

TEST(FlagSpec, NormalisingTypedTextKeepsOnlyCompleteSettings) {
  // What a flag field shows once left: an incomplete setting shows nothing.
  const auto normalise = [](const char* typed) {
    const FlagSpec f = ParseFlagSpec(typed);
    return FormatFlagSpec(f.group, f.mask);
  };
  EXPECT_EQ(normalise("a9"), "");
  EXPECT_EQ(normalise("d8"), "D8");
  EXPECT_EQ(normalise("No"), "");
  EXPECT_EQ(normalise("c3 and more"), "C3");
}

}  // namespace
}  // namespace config
