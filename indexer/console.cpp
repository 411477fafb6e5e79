// Console lines of kestrel: code page 437 shown as UTF-8. The few lines of
// the run are buffered; the progress lines come in large blocks that are
// written as they are.
#include "indexer/kestrel.h"
#include "platform/cp437.h"
#include "platform/fd_io.h"

namespace kestrel {
namespace {

constexpr std::size_t kBufferLimit = 64 * 1024;

}  // namespace

Console::Console(int fd, bool terminal) : fd_(fd), terminal_(terminal) {}

Console::~Console() { Flush(); }

void Console::Flush() {
  if (ok_ && !discards() && !buffer_.empty() && !platform::WriteAll(fd_, buffer_)) ok_ = false;
  buffer_.clear();
}

void Console::AppendRaw(std::string_view bytes) {
  buffer_.append(bytes);
  if (buffer_.size() >= kBufferLimit) Flush();
}

void Console::AppendCp437(std::string_view text) { buffer_ += platform::Cp437ToUtf8(text); }

void Console::ClearScreen() { AppendRaw("\x1b[0m\x1b[H\x1b[2J"); }

void Console::Line(std::string_view text) {
  AppendCp437(text);
  AppendRaw("\n");
}

void Console::LineWithPath(std::string_view text, std::string_view path, std::string_view after) {
  AppendCp437(text);
  buffer_.append(path);
  AppendCp437(after);
  AppendRaw("\n");
}

void Console::WriteLines(std::string_view utf8) {
  Flush();
  if (ok_ && !discards() && !platform::WriteAll(fd_, utf8)) ok_ = false;
}

}  // namespace kestrel
