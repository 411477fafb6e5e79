// One input record: its prepared name, its output record and its progress
// line. A million of them per run, so the tables sit next to the code.
#include <algorithm>
#include <cstring>

#include "indexer/kestrel.h"
#include "kit/crc32.h"
#include "kit/text.h"
#include "platform/cp437.h"

namespace kestrel {
namespace {

bool IsBlank(std::uint8_t c) { return c == ' ' || c == '\t'; }

// What a byte of a prepared name is, besides printable ASCII: bits that
// a name gathers from its bytes.
enum ByteKind : std::uint8_t { kPrintable = 0, kNotPlain = 1, kControl = 2 };

// UpperChar for every byte, with the kind of the result.
struct UpperCaseTable {
  std::uint8_t upper[256];
  std::uint8_t kind[256];
  UpperCaseTable() {
    for (int c = 0; c < 256; ++c) {
      upper[c] = kit::UpperChar(static_cast<std::uint8_t>(c));
      kind[c] = kPrintable;
      if (c < 0x20 || c >= 0x7F) kind[c] |= kNotPlain;
      if (c < 0x20 || c == 0x7F) kind[c] |= kControl;
    }
  }
};
const UpperCaseTable kUpper;

// The UTF-8 glyphs, so that a byte costs one load and one four-byte store.
// Made at the first use: the table it copies is itself built at start-up.
struct GlyphTable {
  platform::Utf8Glyph glyph[256];
  GlyphTable() {
    for (int c = 0; c < 256; ++c) glyph[c] = platform::Cp437Utf8(static_cast<std::uint8_t>(c));
  }
};
const GlyphTable& Glyphs() {
  static const GlyphTable table;
  return table;
}

}  // namespace

void PrepareName(const std::uint8_t* record, PreparedName& name) {
  const std::uint8_t* raw = record + 1;
  std::size_t begin = 0;
  name.long_length = record[0] > kMaxNameLength;
  std::size_t end = std::min<std::size_t>(record[0], kMaxNameLength);
  while (begin < end && IsBlank(raw[begin])) ++begin;
  while (end > begin && IsBlank(raw[end - 1])) --end;
  std::uint8_t kinds = kPrintable;
  for (std::size_t i = begin; i < end; ++i) {
    const std::uint8_t c = kUpper.upper[raw[i]];
    name.text[i - begin] = c;
    kinds |= kUpper.kind[c];
  }
  name.length = end - begin;
  name.plain = (kinds & kNotPlain) == 0;
  name.control = (kinds & kControl) != 0;
}

void EncodeRecord(const PreparedName& name, std::uint8_t* out) {
  const std::uint32_t hash = kit::Crc32(name.text, name.length, 0xFFFFFFFF);
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<std::uint8_t>(hash >> (8 * i));
    out[4 + i] = static_cast<std::uint8_t>(kHandleHash >> (8 * i));
  }
}

std::size_t FormatIndexedLine(const PreparedName& name, char* out) {
  char* const start = out;
  std::memcpy(out, kIndexedPrefix.data(), kIndexedPrefix.size());
  out += kIndexedPrefix.size();
  const std::size_t length = std::min(name.length, kMaxNameLength);
  if (name.plain) {
    // The whole field in one fixed-size copy; only length bytes count.
    std::memcpy(out, name.text, sizeof name.text);
    out += length;
  } else {
    // A four-byte store of a glyph of three bytes or less: the stores reach
    // no further than a line of three-byte glyphs would.
    const GlyphTable& glyphs = Glyphs();
    for (std::size_t i = 0; i < length; ++i) {
      const platform::Utf8Glyph& glyph = glyphs.glyph[name.text[i]];
      std::memcpy(out, glyph.bytes, sizeof glyph.bytes);
      out += glyph.size;
    }
  }
  *out++ = '\n';
  return static_cast<std::size_t>(out - start);
}

}  // namespace kestrel
