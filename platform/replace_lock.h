// The lock that keeps two replaces of one file apart, from the checks
// before the write to the rename.
#pragma once

#include <string>

namespace platform {

// An exclusive flock on the directory of the file that a replace of path
// writes (its trusted links followed), taken the same way by every program
// that replaces it; the kernel lets go of it when the process ends. A
// directory that the process may not read cannot carry it: the replace then
// goes on without.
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

 private:
  int fd_ = -1;
};

}  // namespace platform
