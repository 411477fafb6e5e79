/*
 * Converts between single bytes and Unicode through one 256-entry glyph table. For output, the
 * table is encoded to UTF-8 once, and the conversions of whole strings copy those ready bytes. The
 * way back decodes UTF-8 strictly, one character at a time, and looks the result up in the same
 * table. Display conversion turns control bytes into pictures, while the text form keeps them as
 * control characters, so the text form can be reversed. Apart from the tables, which stay constant
 * once built, the functions share no state.
 */
#include "platform/cp437.h"

#include <array>
#include <cstddef>

namespace platform {
namespace {

// Indexed directly by the byte, so the order is the mapping. Every value is below 0x10000 and thus
// takes at most three UTF-8 bytes, which Cp437ToUtf8Text relies on for its buffer size.
constexpr char32_t kGlyphs[256] = {
    // 0x00: byte 0 is shown as a blank; 1..31 are the PC's control glyphs.
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    // 0x20..0x7E: ASCII
    0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F,
    0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F,
    0x40, 0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F,
    0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x5B, 0x5C, 0x5D, 0x5E, 0x5F,
    0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B, 0x6C, 0x6D, 0x6E, 0x6F,
    0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x2302,
    // 0x80: accented letters and currency
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    // 0xB0: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // 0xE0: Greek letters and mathematics
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Needs room for four bytes at out and writes no terminator; size tells how many count. For
// example 0x2551, the glyph of byte 0xBA, takes the three-byte branch and gives E2 95 91. The
// value is not checked for surrogates or the upper limit.
void EncodeUtf8(char32_t u, char* out, std::uint8_t& size) {
  if (u < 0x80) {
    out[0] = static_cast<char>(u);
    size = 1;
  } else if (u < 0x800) {
    out[0] = static_cast<char>(0xC0 | (u >> 6));
    out[1] = static_cast<char>(0x80 | (u & 0x3F));
    size = 2;
  } else if (u < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (u >> 12));
    out[1] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (u & 0x3F));
    size = 3;
  } else {
    out[0] = static_cast<char>(0xF0 | (u >> 18));
    out[1] = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (u & 0x3F));
    size = 4;
  }
}

const std::array<Utf8Glyph, 256> kUtf8 = [] {
  std::array<Utf8Glyph, 256> table{};
  for (int c = 0; c < 256; ++c) EncodeUtf8(kGlyphs[c], table[c].bytes, table[c].size);
  return table;
}();

// The control characters, which the text form keeps as themselves.
bool IsControl(char32_t c) { return c < 0x20 || c == 0x7F; }

// The next character of UTF-8 text at pos, moving pos past it; nullopt for
// bytes that are not UTF-8 (a stray continuation byte, a cut or overlong
// sequence, a surrogate).
std::optional<char32_t> NextUtf8(std::string_view text, std::size_t& pos) {
  struct Lead {
    std::uint8_t mask, value;
    int continuation_bytes;
    char32_t shortest;
  };
  // A lead byte matches when its masked bits equal value; the bits outside the mask start the
  // character. The last column is the smallest character that needs that length, used to reject
  // overlong forms.
  constexpr Lead kLeads[] = {{0x80, 0x00, 0, 0}, {0xE0, 0xC0, 1, 0x80}, {0xF0, 0xE0, 2, 0x800},
                             {0xF8, 0xF0, 3, 0x10000}};
  const auto byte = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  for (const Lead& lead : kLeads) {
    if ((byte(pos) & lead.mask) != lead.value) continue;
    const int extra = lead.continuation_bytes;
    // Checked before any continuation byte is read: with two to follow, pos + 2 must still lie
    // inside the text.
    if (pos + extra >= text.size()) return std::nullopt;
    char32_t u = byte(pos) & static_cast<std::uint8_t>(~lead.mask);
    for (int i = 1; i <= extra; ++i) {
      if ((byte(pos + i) & 0xC0) != 0x80) return std::nullopt;
      u = (u << 6) | (byte(pos + i) & 0x3F);
    }
    // C1 81 would decode to 0x41, below the 0x80 that two bytes must reach, so it is refused.
    // Letting it pass would give one character several spellings.
    if (u < lead.shortest || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return std::nullopt;
    // Moved only on success; after a failure pos still points at the bad sequence.
    pos += 1 + extra;
    return u;
  }
  return std::nullopt;
}

}  // namespace

char32_t Cp437ToUnicode(std::uint8_t c) { return kGlyphs[c]; }

std::optional<std::uint8_t> UnicodeToCp437(char32_t u) {
  if (u >= 0x20 && u < 0x7F) return static_cast<std::uint8_t>(u);
  // Starts at 0x80, so the pictures of bytes 1 to 31 and 127 find no match, U+263A for instance.
  for (int c = 0x80; c < 256; ++c)
    if (kGlyphs[c] == u) return static_cast<std::uint8_t>(c);
  return std::nullopt;
}

const Utf8Glyph& Cp437Utf8(std::uint8_t c) { return kUtf8[c]; }

void AppendUtf8(std::string& out, char32_t u) {
  char bytes[4];
  std::uint8_t size = 0;
  EncodeUtf8(u, bytes, size);
  out.append(bytes, size);
}

// Control bytes become glyphs here: byte 10 gives U+25D9, not a line feed.
std::string Cp437ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    const Utf8Glyph& g = kUtf8[c];
    out.append(g.bytes, g.size);
  }
  return out;
}

std::string Cp437ToUtf8Text(std::string_view bytes) {
  // Written through a pointer into room for the longest glyphs: appending
  // glyph by glyph costs more than the mapping.
  std::string out(bytes.size() * 3, '\0');
  char* next = out.data();
  for (unsigned char c : bytes) {
    if (IsControl(c)) {
      *next++ = static_cast<char>(c);
    } else {
      const Utf8Glyph& g = kUtf8[c];
      for (std::uint8_t i = 0; i < g.size; ++i) *next++ = g.bytes[i];
    }
  }
  // Cuts the unused room: the bytes 41 BA reserve six and fill four.
  out.resize(static_cast<std::size_t>(next - out.data()));
  return out;
}

std::optional<std::string> Utf8TextToCp437(std::string_view text, char32_t* unmapped) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size();) {
    const std::optional<char32_t> u = NextUtf8(text, pos);
    std::optional<std::uint8_t> c;
    // Control characters must be taken first, since UnicodeToCp437 refuses them.
    if (u && IsControl(*u))
      c = static_cast<std::uint8_t>(*u);
    else if (u)
      c = UnicodeToCp437(*u);
    if (!c) {
      // Conversion stops at the first failure and drops what was converted so far; on success
      // unmapped is left untouched.
      if (unmapped) *unmapped = u.value_or(0xFFFD);
      return std::nullopt;
    }
    bytes.push_back(static_cast<char>(*c));
  }
  return bytes;
}

}  // namespace platform
