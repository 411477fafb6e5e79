/*
 * Creates a uniquely named temporary file and keeps its path registered with temp_files until the
 * destructor removes the file or Keep leaves it in place. When creation fails, error_ holds the
 * errno and path_ stays empty, which turns the later calls into no-ops or failures.
 */
#include "platform/scratch_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/fd_io.h"
#include "platform/temp_files.h"

namespace platform {
namespace {

std::string TemporaryDirectory() {
  const char* tmpdir = getenv("TMPDIR");
  std::string directory = tmpdir != nullptr && *tmpdir != '\0' ? tmpdir : "/tmp";
  if (directory.back() != '/') directory += '/';
  return directory;
}

}  // namespace

ScratchFile::ScratchFile(std::string_view prefix, std::string_view suffix) : directory_(TemporaryDirectory()) {
  std::string name = directory_ + std::string(prefix) + "XXXXXX" + std::string(suffix);
  // mkostemps writes the chosen name over the six X's, so it needs a writable, terminated copy.
  std::vector<char> pattern(name.begin(), name.end());
  pattern.push_back('\0');
  // mkostemps makes the file with O_CREAT | O_EXCL and mode 0600; it is not
  // handed on to the programs this one runs.
  fd_ = mkostemps(pattern.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  path_ = pattern.data();
  temp_files::Register(path_);
}

ScratchFile::~ScratchFile() {
  if (fd_ >= 0) close(fd_);
  if (path_.empty() || kept_) return;
  temp_files::Unregister(path_);
  unlink(path_.c_str());
}

bool ScratchFile::Write(std::string_view bytes) {
  if (fd_ < 0) return false;
  // Emptied and rewound first, so each call replaces the whole content.
  if (ftruncate(fd_, 0) != 0 || lseek(fd_, 0, SEEK_SET) != 0 || !WriteAll(fd_, bytes)) {
    error_ = errno;
    return false;
  }
  return true;
}

// The descriptor stays open, so Write still works afterwards; the destructor then closes it
// without unlinking.
void ScratchFile::Keep() {
  if (path_.empty()) return;
  temp_files::Unregister(path_);
  kept_ = true;
}

}  // namespace platform
