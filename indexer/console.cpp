// Console lines of kestrel: code page 437 shown as UTF-8, buffered so that a
// million progress lines cost a few hundred writes.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "indexer/kestrel.h"
#include "platform/cp437.h"

namespace kestrel {
namespace {

constexpr std::size_t kBufferSize = 256 * 1024;
// The longest line the loop writes, with room for four-byte glyph stores:
// the prefix and 36 glyphs of up to three bytes.
constexpr std::size_t kLongestIndexedLine = 32 + kMaxNameLength * 4;

// The glyphs copied next to the loop that writes a million names, so that a
// byte costs one load and one four-byte store.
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

// " ■ Indexed " in UTF-8.
constexpr char kIndexedPrefixUtf8[] = " \xE2\x96\xA0 Indexed ";

}  // namespace

Console::Console(int fd, bool terminal) : fd_(fd), terminal_(terminal), buffer_(kBufferSize) {}

Console::~Console() { Flush(); }

void Console::Flush() {
  std::size_t done = 0;
  while (ok_ && done < used_) {
    const ssize_t n = write(fd_, buffer_.data() + done, used_ - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok_ = false;  // a closed pipe or a full disk: the index matters more than its log
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  used_ = 0;
}

void Console::Reserve(std::size_t bytes) {
  if (buffer_.size() - used_ < bytes) Flush();
}

void Console::AppendRaw(std::string_view bytes) {
  if (bytes.size() > buffer_.size()) {
    Flush();
    buffer_.resize(bytes.size());
  }
  Reserve(bytes.size());
  std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
}

void Console::AppendCp437(std::string_view text) {
  for (const char c : text) {
    const platform::Utf8Glyph& glyph = platform::Cp437Utf8(static_cast<std::uint8_t>(c));
    AppendRaw(std::string_view(glyph.bytes, glyph.size));
  }
}

void Console::ClearScreen() { AppendRaw("\x1b[0m\x1b[H\x1b[2J"); }

void Console::Line(std::string_view text) {
  AppendCp437(text);
  AppendRaw("\n");
}

void Console::LineWithPath(std::string_view text, std::string_view path, std::string_view after) {
  AppendCp437(text);
  AppendRaw(path);
  AppendCp437(after);
  AppendRaw("\n");
}

void Console::IndexedLine(const PreparedName& name) {
  Reserve(kLongestIndexedLine);
  char* out = buffer_.data() + used_;
  std::memcpy(out, kIndexedPrefixUtf8, sizeof kIndexedPrefixUtf8 - 1);
  out += sizeof kIndexedPrefixUtf8 - 1;
  const std::size_t length = std::min(name.length, kMaxNameLength);
  if (name.plain) {
    // The whole field in one fixed-size copy; only length bytes count.
    std::memcpy(out, name.text, sizeof name.text);
    out += length;
  } else {
    const GlyphTable& table = Glyphs();
    for (std::size_t i = 0; i < length; ++i) {
      const platform::Utf8Glyph& glyph = table.glyph[name.text[i]];
      std::memcpy(out, glyph.bytes, sizeof glyph.bytes);
      out += glyph.size;
    }
  }
  *out++ = '\n';
  used_ = static_cast<std::size_t>(out - buffer_.data());
}

}  // namespace kestrel
