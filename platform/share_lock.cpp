#include "platform/share_lock.h"

#include <fcntl.h>

#include <cerrno>

namespace platform::share_lock {
namespace {

// The markers lie where no file of ours ever has data; the locks of other
// programs on the data itself are not disturbed.
constexpr off_t kMarkerBase = static_cast<off_t>(0x7FFFFFFF00000000LL);
enum Marker : off_t { kHasRead = 0, kHasWrite = 1, kDeniesRead = 2, kDeniesWrite = 3 };

flock MarkerLock(Marker marker, short type) {
  flock lock{};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = kMarkerBase + marker;
  lock.l_len = 1;
  lock.l_pid = 0;  // required for open-file-description locks
  return lock;
}

int SetMarker(int fd, Marker marker, short type) {
  flock lock = MarkerLock(marker, type);
  return fcntl(fd, F_OFD_SETLK, &lock) == 0 ? kIoOk : IoResultFromErrno(errno);
}

// True when any other open holds the marker; an exclusive probe conflicts
// with every shared lock but our own.
bool HeldByOthers(int fd, Marker marker, int& result) {
  flock probe = MarkerLock(marker, F_WRLCK);
  if (fcntl(fd, F_OFD_GETLK, &probe) != 0) {
    result = IoResultFromErrno(errno);
    return false;
  }
  return probe.l_type != F_UNLCK;
}

struct Pair {
  bool ShareMode::*flag;  // what this open does
  Marker mine;            // the marker that says so
  Marker against;         // the marker of the others it cannot coexist with
};
constexpr Pair kPairs[] = {
    {&ShareMode::read, kHasRead, kDeniesRead},
    {&ShareMode::write, kHasWrite, kDeniesWrite},
    {&ShareMode::deny_read, kDeniesRead, kHasRead},
    {&ShareMode::deny_write, kDeniesWrite, kHasWrite},
};

void Release(int fd) {
  for (const Pair& p : kPairs) SetMarker(fd, p.mine, F_UNLCK);
}

}  // namespace

int Take(int fd, const ShareMode& mode) {
  for (const Pair& p : kPairs) {
    if (!(mode.*p.flag)) continue;
    if (const int result = SetMarker(fd, p.mine, F_RDLCK); result != kIoOk) {
      Release(fd);
      return result;
    }
  }
  for (const Pair& p : kPairs) {
    if (!(mode.*p.flag)) continue;
    int result = kIoOk;
    const bool conflict = HeldByOthers(fd, p.against, result);
    if (conflict || result != kIoOk) {
      Release(fd);
      return conflict ? kIoSharingViolation : result;
    }
  }
  return kIoOk;
}

}  // namespace platform::share_lock
