#include "editor/command_files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <optional>

#include "platform/fd_io.h"

namespace editor {
namespace {

// The names of descriptors the command was started with: the same
// descriptor, so that what was read before it or is written after it (the
// offset of a file, an append) stays in order.
std::optional<int> DescriptorNamed(std::string_view name) {
  if (name == "/dev/stdin") return 0;
  if (name == "/dev/stdout") return 1;
  if (name == "/dev/stderr") return 2;
  for (const std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
    if (!name.starts_with(prefix)) continue;
    const std::string_view number = name.substr(prefix.size());
    int fd = -1;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), fd);
    if (error == std::errc() && end == number.data() + number.size() && fd >= 0) return fd;
  }
  return std::nullopt;
}

// A pipe or a character device (/dev/null, a terminal): no file to read at
// will or to replace, but bytes that come and go in order.
bool IsStream(const std::string& name) {
  struct stat st {};
  return stat(name.c_str(), &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode));
}

// The descriptor of a Descriptor, or the stream opened; -1 with errno set.
int OpenFor(const CommandFile& file, int flags) {
  if (file.kind == CommandFile::Kind::Descriptor) return file.descriptor;
  return open(file.name.c_str(), flags | O_CLOEXEC | O_NOCTTY);
}

void CloseOpened(const CommandFile& file, int fd) {
  if (file.kind == CommandFile::Kind::Stream) close(fd);
}

}  // namespace

CommandFile CommandFileNamed(const std::string& name, FileUse use) {
  if (name == "-") return {CommandFile::Kind::Descriptor, name, use == FileUse::Read ? 0 : 1};
  if (const std::optional<int> fd = DescriptorNamed(name)) return {CommandFile::Kind::Descriptor, name, *fd};
  if (IsStream(name)) return {CommandFile::Kind::Stream, name};
  return {CommandFile::Kind::File, name};
}

int ReadWhole(const CommandFile& file, std::size_t limit, std::string& bytes) {
  const int fd = OpenFor(file, O_RDONLY);
  if (fd < 0) return errno;
  int result = 0;
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result = errno;
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
    if (bytes.size() > limit) {
      result = EFBIG;
      break;
    }
  }
  CloseOpened(file, fd);
  return result;
}

int WriteWhole(const CommandFile& file, std::string_view bytes) {
  const int fd = OpenFor(file, O_WRONLY);
  if (fd < 0) return errno;
  int result = platform::WriteAll(fd, bytes) ? 0 : errno;
  if (file.kind == CommandFile::Kind::Stream && close(fd) != 0 && result == 0) result = errno;
  return result;
}

bool IsSameFile(const CommandFile& file, const std::string& path) {
  struct stat behind {}, at {};
  const int found = file.kind == CommandFile::Kind::Descriptor ? fstat(file.descriptor, &behind)
                                                                : stat(file.name.c_str(), &behind);
  return found == 0 && stat(path.c_str(), &at) == 0 && behind.st_dev == at.st_dev && behind.st_ino == at.st_ino;
}

BytesAsFile::BytesAsFile(std::string_view bytes) {
  // A file in memory only, reopened by its name under /proc.
  fd_ = memfd_create("norvcfg", MFD_CLOEXEC);
  if (fd_ < 0 || !platform::WriteAll(fd_, bytes)) {
    error_ = errno;
    return;
  }
  path_ = "/proc/self/fd/" + std::to_string(fd_);
}

BytesAsFile::~BytesAsFile() {
  if (fd_ >= 0) close(fd_);
}

}  // namespace editor
