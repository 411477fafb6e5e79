// Code page 437, the character set of every text inside the programs, and
// its Unicode form for terminals and UTF-8 output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The glyph a byte stands for on a PC screen; byte 0 shows as a blank.
char32_t Cp437ToUnicode(std::uint8_t c);

// The byte for a typed character; nullopt when code page 437 has no form of
// it. Control characters are not glyphs here: only 32..126 and the upper
// half map back.
std::optional<std::uint8_t> UnicodeToCp437(char32_t u);

// The UTF-8 bytes of each glyph, ready for output without per-byte work.
struct Utf8Glyph {
  char bytes[4];
  std::uint8_t size;
};
const Utf8Glyph& Cp437Utf8(std::uint8_t c);

void AppendUtf8(std::string& out, char32_t u);
std::string Cp437ToUtf8(std::string_view text);

// Code page 437 as text in files (the configuration as a document): the
// control bytes 0 to 31 and 127 stand for the control characters of the
// same numbers, every other byte for its glyph. One to one, so that every
// byte comes back as itself.
std::string Cp437ToUtf8Text(std::string_view bytes);
// The bytes of UTF-8 text under that mapping. nullopt for a character that
// has none, or for bytes that are not UTF-8; unmapped, when given, receives
// the character (U+FFFD for bytes that are not UTF-8).
std::optional<std::string> Utf8TextToCp437(std::string_view text, char32_t* unmapped = nullptr);

}  // namespace platform
