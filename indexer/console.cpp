// Console lines of kestrel: code page 437 shown as UTF-8, buffered so that a
// million progress lines cost a few hundred writes.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "indexer/kestrel.h"
#include "platform/cp437.h"
#include "platform/fd_io.h"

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

// One buffer in flight at a time: the next hand-over waits for it.
class BackgroundWriter {
 public:
  explicit BackgroundWriter(int fd) : fd_(fd), thread_([this] { Loop(); }) {}
  ~BackgroundWriter() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // Takes buffer's first size bytes; buffer comes back holding the spare.
  void Submit(std::vector<char>& buffer, std::size_t size) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    std::swap(buffer, pending_);
    pending_size_ = size;
    busy_ = true;
    lock.unlock();
    changed_.notify_all();
  }
  void Drain() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
  }
  bool ok() const { return ok_.load(); }

 private:
  void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return busy_ || stop_; });
      if (!busy_) return;
      lock.unlock();
      if (ok_.load() && !platform::WriteAll(fd_, {pending_.data(), pending_size_})) ok_ = false;
      lock.lock();
      busy_ = false;
      changed_.notify_all();
    }
  }

  int fd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<char> pending_;
  std::size_t pending_size_ = 0;
  bool busy_ = false;
  bool stop_ = false;
  std::atomic<bool> ok_{true};
  std::thread thread_;  // last: it starts once the members above exist
};

Console::Console(int fd, bool terminal) : fd_(fd), terminal_(terminal), buffer_(kBufferSize) {}

Console::~Console() { Flush(); }

bool Console::ok() const { return ok_ && (!writer_ || writer_->ok()); }

void Console::WriteNow() {
  if (ok_ && !platform::WriteAll(fd_, {buffer_.data(), used_})) ok_ = false;
  used_ = 0;
}

void Console::HandOver() {
  if (!writer_ && !terminal_) {
    try {
      writer_ = std::make_unique<BackgroundWriter>(fd_);
    } catch (const std::system_error&) {
      // No thread to be had: the lines are written in turn.
    }
  }
  if (!writer_) return WriteNow();
  writer_->Submit(buffer_, used_);
  buffer_.resize(kBufferSize);
  used_ = 0;
}

void Console::Flush() {
  if (writer_) {
    if (used_ > 0) HandOver();
    writer_->Drain();
  } else {
    WriteNow();
  }
}

void Console::Reserve(std::size_t bytes) {
  if (buffer_.size() - used_ < bytes) HandOver();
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
