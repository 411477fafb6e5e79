/*
 * Holds an flock through an open directory descriptor, which fd_ keeps from a successful TryTake
 * until Release; -1 means that no lock is held.
 */
#include "platform/replace_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/dos_file.h"
#include "platform/links.h"

namespace platform {

int ReplaceLock::TryTake(const std::string& path) {
  // While a lock is held, path is not looked at.
  if (fd_ >= 0) return kIoOk;
  std::string directory, name;
  links::SplitPath(ReplaceTarget(path), directory, name);
  const int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno == EACCES ? kIoOk : IoResultFromErrno(errno);
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    // Saved first, because close may change errno.
    const int error = errno;
    close(fd);
    return error == EWOULDBLOCK ? kIoSharingViolation : IoResultFromErrno(error);
  }
  fd_ = fd;
  return kIoOk;
}

void ReplaceLock::Release() {
  if (fd_ < 0) return;
  close(fd_);  // the lock goes with the descriptor
  fd_ = -1;
}

}  // namespace platform
