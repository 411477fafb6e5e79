// The lock that keeps two replaces of one file apart, from the checks
// before the write to the rename.
#pragma once

#include <string>

namespace platform {

// An exclusive flock on the lock file ".NAME.lock" beside the file NAME
// that a replace of path writes (its trusted links followed), taken the
// same way by every program that replaces it; the kernel lets go of it when
// the process ends.
//
// Only someone who may replace the file can hold it. The lock file is
// created with mode 0600, or 0660 and the directory's group when the
// directory is group-writable, owned by the running user, and never
// removed. One that others could open or that is not a plain file (a link,
// a FIFO, a file of a user other than this one, root or the directory's
// owner, one open to other users) is first traded for a new one of this
// user's own. Where no lock file of ours can stand (a directory this user
// may not write, a planted name in a sticky directory, a directory under
// the name) the replace goes on without: its own checks then say why it
// cannot write, or nobody holds a lock that could stop it.
class ReplaceLock {
 public:
  ReplaceLock() = default;
  ~ReplaceLock() { Release(); }
  ReplaceLock(const ReplaceLock&) = delete;
  ReplaceLock& operator=(const ReplaceLock&) = delete;

  // kIoOk once held (or when it cannot be held at all), kIoSharingViolation
  // while another process holds it; never blocks.
  int TryTake(const std::string& path);
  void Release();
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The name of the lock file of a replace of the file final_name, in the
// same directory.
std::string LockFileName(const std::string& final_name);

}  // namespace platform
