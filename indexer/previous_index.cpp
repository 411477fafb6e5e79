// The previous index, held past its replacement so that the freeing of its
// blocks, milliseconds per megabyte on some file systems, can be left to a
// process nobody waits for.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <utility>

#include "indexer/kestrel.h"
#include "platform/links.h"

namespace kestrel {
namespace {

// Closes every descriptor but a and b.
void CloseAllBut(int a, int b) {
  const auto low = static_cast<unsigned>(std::min(a, b));
  const auto high = static_cast<unsigned>(std::max(a, b));
  if (low > 0) close_range(0, low - 1, 0);
  if (high > low + 1) close_range(low + 1, high - 1, 0);
  close_range(high + 1, ~0U, 0);
}

}  // namespace

// Only a plain file is held, opened through no link (the replace judged
// the name's links; one there now came since): the name lies in a
// directory that other users may write, and opening a device can have
// effects of its own.
PreviousIndex::PreviousIndex(const std::string& path)
    : fd_(platform::links::Open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW)) {
  struct stat st {};
  if (fd_ >= 0 && (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(fd_);
    fd_ = -1;
  }
}

PreviousIndex::~PreviousIndex() {
  if (fd_ >= 0) close(fd_);
}

void PreviousIndex::CloseInBackground() {
  const int fd = std::exchange(fd_, -1);
  if (fd < 0) return;
  // The grandchild holds the last reference until this process has let go
  // of its own (the end of the pipe), then drops it; the system reaps it.
  int go[2];
  if (pipe2(go, O_CLOEXEC) != 0) {
    close(fd);
    return;
  }
  const pid_t child = fork();
  if (child == 0) {
    if (fork() == 0) {
      // Nothing else of the program's: a reader of its output sees the end
      // when the program ends.
      CloseAllBut(fd, go[0]);
      char byte;
      while (read(go[0], &byte, 1) > 0) {
      }
      _exit(0);
    }
    _exit(0);
  }
  // Without a child this is the last reference, and the freeing is done here.
  close(fd);
  close(go[1]);
  close(go[0]);
  if (child > 0) waitpid(child, nullptr, 0);
}

}  // namespace kestrel
