/*
 * Checks the conversion between code page 437 bytes and Unicode in both directions, with chosen
 * glyphs, a round trip over the printable bytes, refused characters and a whole string.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Each glyph is given as a code point and as UTF-8, which tests the two lookups against each
// other. Byte 0 shows as a space.
TEST(Cp437, GlyphsTheScreensUse) {
  struct Case { std::uint8_t byte; char32_t glyph; const char* utf8; };
  const Case cases[] = {
      {0, U' ', " "},          {'A', U'A', "A"},         {176, U'░', "░"},
      {196, U'─', "─"},        {201, U'╔', "╔"},         {188, U'╝', "╝"},
      {205, U'═', "═"},        {186, U'║', "║"},         {24, U'↑', "↑"},
      {25, U'↓', "↓"},         {250, U'·', "·"},         {254, U'■', "■"},
      {130, U'é', "é"},        {144, U'É', "É"},         {255, U'\u00A0', "\u00A0"},
      {127, U'⌂', "⌂"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << int(c.byte);
    const Utf8Glyph& g = Cp437Utf8(c.byte);
    // The glyph's size is passed along, so the bytes need no terminator.
    EXPECT_EQ(std::string(g.bytes, g.size), c.utf8) << int(c.byte);
  }
}

TEST(Cp437, EveryPrintableByteRoundTrips) {
  // Starts at 32 because glyphs of control bytes are not accepted back.
  for (int c = 32; c < 256; ++c) {
    if (c == 127) continue;  // the house glyph is not something one types
    const auto back = UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(c)));
    ASSERT_TRUE(back.has_value()) << c;
    EXPECT_EQ(*back, c);
  }
}

TEST(Cp437, CharactersWithoutAFormAreRefused) {
  EXPECT_FALSE(UnicodeToCp437(U'€'));
  EXPECT_FALSE(UnicodeToCp437(U'\u263A'));  // a control glyph is not typed text
  EXPECT_FALSE(UnicodeToCp437(U'\n'));
  // A value beyond 16 bits must be refused, not shortened to fit.
  EXPECT_FALSE(UnicodeToCp437(0x1F600));
}

TEST(Cp437, TextToUtf8) {
  EXPECT_EQ(Cp437ToUtf8("\xFE Indexed J\x82R\x94" "ME"), "■ Indexed JéRöME");
}

}  // namespace
}  // namespace platform
