#include "platform/terminal_style.h"

#include <gtest/gtest.h>

#include <string>

#include <set>
#include <string_view>

namespace platform::terminal_style {
namespace {

TEST(TerminalStyle, PcColourOrderBecomesAnsiOrder) {
  // PC: 0 black, 1 blue, 2 green, 3 cyan, 4 red, 5 magenta, 6 brown, 7 grey.
  // ANSI: 0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white.
  constexpr int kAnsiOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(AnsiColour(pc), kAnsiOfPc[pc]) << pc;
}

TEST(TerminalStyle, AttributesTheProgramsUse) {
  struct Case {
    const char* what;
    std::uint8_t attr;
    ColourMode mode;
    int foreground, background;
    bool bold, blink, reverse;
  };
  const Case cases[] = {
      {"light grey on black", 0x07, ColourMode::Sixteen, 7, 0, false, false, false},
      {"white on black", 0x0F, ColourMode::Sixteen, 15, 0, false, false, false},
      {"white on red", 0x4F, ColourMode::Sixteen, 15, 1, false, false, false},
      {"yellow on blue", 0x1E, ColourMode::Sixteen, 11, 4, false, false, false},
      {"blinking red", 0x84, ColourMode::Sixteen, 1, 0, false, true, false},
      {"white on black, 8 colours", 0x0F, ColourMode::Eight, 7, 0, true, false, false},
      {"yellow on blue, 8 colours", 0x1E, ColourMode::Eight, 3, 4, true, false, false},
      {"white on red, 8 colours", 0x4F, ColourMode::Eight, 7, 1, true, false, false},
      {"bright, no colours", 0x0F, ColourMode::Mono, 7, 0, true, false, false},
      {"on red, no colours", 0x4F, ColourMode::Mono, 7, 0, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CellStyle style = StyleOf(c.attr, c.mode);
    if (c.mode != ColourMode::Mono) {
      EXPECT_EQ(style.foreground, c.foreground);
      EXPECT_EQ(style.background, c.background);
    }
    EXPECT_EQ(style.bold, c.bold);
    EXPECT_EQ(style.blink, c.blink);
    EXPECT_EQ(style.reverse, c.reverse);
  }
}

// Each foreground and background pair of colours gets a pair of its own,
// inside what the terminal offers; with 8 colours, grey on black is pair 0.
TEST(TerminalStyle, ColourPairsAreDistinctAndInRange) {
  for (ColourMode mode : {ColourMode::Sixteen, ColourMode::Eight}) {
    std::set<std::pair<int, int>> colours;
    std::set<int> pairs;
    for (int attr = 0; attr < 0x80; ++attr) {
      const CellStyle style = StyleOf(static_cast<std::uint8_t>(attr), mode);
      if (!colours.insert({style.foreground, style.background}).second) continue;
      EXPECT_TRUE(pairs.insert(style.pair).second) << attr;
      if (mode == ColourMode::Sixteen) {
        EXPECT_GE(style.pair, 1);
        EXPECT_LE(style.pair, 128);
      } else {
        EXPECT_GE(style.pair, 0);
        EXPECT_LE(style.pair, 63);
      }
    }
    EXPECT_EQ(pairs.size(), mode == ColourMode::Sixteen ? 128u : 64u);
  }
  EXPECT_EQ(StyleOf(0x07, ColourMode::Eight).pair, 0);
  EXPECT_EQ(StyleOf(0x07, ColourMode::Mono).pair, 0);
}

TEST(TerminalStyle, ModeFollowsColoursAndPairs) {
  EXPECT_EQ(ModeFor(true, 256, 65536), ColourMode::Sixteen);
  EXPECT_EQ(ModeFor(true, 16, 256), ColourMode::Sixteen);
  EXPECT_EQ(ModeFor(true, 8, 64), ColourMode::Eight);   // the Linux console
  EXPECT_EQ(ModeFor(true, 16, 64), ColourMode::Eight);  // too few pairs for 16
  EXPECT_EQ(ModeFor(true, 8, 8), ColourMode::Mono);
  EXPECT_EQ(ModeFor(false, 0, 0), ColourMode::Mono);
}

TEST(TerminalStyle, FrameCharactersFallBackToLineDrawing) {
  struct Case {
    std::uint8_t cp437;
    char acs;
  };
  // Sets 1 to 4 of the frames: corners, lines and junctions.
  const Case cases[] = {
      {201, 'l'}, {187, 'k'}, {200, 'm'}, {188, 'j'}, {205, 'q'}, {186, 'x'}, {204, 't'},
      {185, 'u'}, {202, 'v'}, {203, 'w'}, {206, 'n'}, {218, 'l'}, {191, 'k'}, {192, 'm'},
      {217, 'j'}, {196, 'q'}, {179, 'x'}, {195, 't'}, {180, 'u'}, {214, 'l'}, {183, 'k'},
      {211, 'm'}, {189, 'j'}, {213, 'l'}, {184, 'k'}, {212, 'm'}, {190, 'j'}, {198, 't'},
      {181, 'u'}, {176, 'a'}, {219, '0'}, {250, '~'}, {24, '-'}, {25, '.'},
  };
  for (const Case& c : cases) EXPECT_EQ(AcsFallback(c.cp437), c.acs) << int(c.cp437);
}

TEST(TerminalStyle, EveryBoxCharacterHasAValidFallbackAndAsciiNone) {
  constexpr std::string_view kAcsLetters = "`afgjklmnopqrstuvwxyz{|}~0+,-.";
  for (int c = 179; c <= 218; ++c) {
    const char acs = AcsFallback(static_cast<std::uint8_t>(c));
    EXPECT_NE(kAcsLetters.find(acs), std::string_view::npos) << c;
    EXPECT_NE(acs, 0) << c;
  }
  for (int c = 32; c < 127; ++c) EXPECT_EQ(AcsFallback(static_cast<std::uint8_t>(c)), 0) << c;
  EXPECT_EQ(AcsFallback(130), 0);  // é has no line-drawing form: shown as '?'
}

TEST(TerminalStyle, BlanksTakeTheForegroundThatCostsLeast) {
  // A menu row: three blanks, two words in light cyan on black, blanks to
  // the end, and a frame character in white.
  std::uint8_t row[160];
  const std::string text = std::string("   File path") + std::string(67, ' ') + "\xBA";
  ASSERT_EQ(text.size(), 80u);
  for (int c = 0; c < 80; ++c) {
    row[2 * c] = static_cast<std::uint8_t>(text[c]);
    row[2 * c + 1] = c == 79 ? 0x0F : 0x0B;
  }
  std::uint8_t shown[80];
  ShownAttributes(row, shown);
  EXPECT_EQ(shown[0], 0x07);   // before the text: light grey
  EXPECT_EQ(shown[3], 0x0B);   // the text keeps its colour
  EXPECT_EQ(shown[7], 0x0B);   // the gap between two cyan words: cyan
  EXPECT_EQ(shown[20], 0x07);  // between cyan and white: light grey
  EXPECT_EQ(shown[79], 0x0F);
  // The background of a blank always shows: a red box stays red.
  row[2 * 0 + 1] = 0x4F;
  ShownAttributes(row, shown);
  EXPECT_EQ(shown[0], 0x47);
  EXPECT_TRUE(IsBlank(' ') && IsBlank(0) && IsBlank(255));
  EXPECT_FALSE(IsBlank(176) || IsBlank('A') || IsBlank(219));
}

}  // namespace
}  // namespace platform::terminal_style
