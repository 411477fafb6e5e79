#include "platform/replace_lock.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/file_types.h"
#include "platform/links.h"
#include "platform/temp_files.h"

namespace platform {
namespace {

// A lock file that keeps changing under its name is given up on.
constexpr int kTakeAttempts = 5;

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  void Reset(int fd = -1) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

// The directory of the lock file, and what its mode says.
struct Place {
  int dir_fd;
  std::string directory;  // for the temporary file's registry
  std::string name;       // of the lock file
  struct stat dir;
  bool group_shares() const { return (dir.st_mode & S_IWGRP) != 0; }
};

// Whether only those who may replace files in the directory anyway can open
// the lock file: a plain file of this user, of root or of the directory's
// owner, open to nobody else; or, where the directory's group may write
// it, a file of that group open to the group alone (only its members and
// root can give a file that group).
bool OnlyReplacersCanOpen(const struct stat& lock, const Place& place) {
  if (!S_ISREG(lock.st_mode) || (lock.st_mode & S_IRWXO) != 0) return false;
  const bool groups = place.group_shares() && lock.st_gid == place.dir.st_gid;
  if ((lock.st_mode & S_IRWXG) != 0 && !groups) return false;
  const uid_t owner = lock.st_uid;
  return owner == geteuid() || owner == 0 || owner == place.dir.st_uid || groups;
}

// A lock file just created: its mode whatever the umask, and in a directory
// its group may write, the group's (or 0600 where it cannot be theirs).
void MakeLockFile(int fd, const Place& place) {
  mode_t mode = 0600;
  if (place.group_shares() && fchown(fd, static_cast<uid_t>(-1), place.dir.st_gid) == 0) mode = 0660;
  fchmod(fd, mode);
}

int CreateAt(const Place& place, const std::string& name) {
  return openat(place.dir_fd, name.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

// What became of a look for the lock file: its descriptor, or none, and
// then whether the name changed meanwhile and is worth another look.
struct Found {
  int fd = -1;
  bool look_again = false;
};
constexpr Found kNone{};
constexpr Found kLookAgain{-1, true};

// Puts a new lock file of ours, locked already, in place of what stands
// under the name (judged: a file others could open, a link, a FIFO).
// renameat2 trades the two, so that if the name changed since it was
// judged (another process of ours traded it first), nothing of ours is
// pushed aside: the trade is undone.
Found TradeForOurOwn(const Place& place, const struct stat& judged) {
  temp_files::RemoveStale(place.directory, place.name);
  std::string temp;
  Descriptor fd;
  for (unsigned attempt = 0; fd.get() < 0; ++attempt) {
    temp = temp_files::Name(place.name, attempt);
    fd.Reset(CreateAt(place, temp));
    if (fd.get() < 0 && (errno != EEXIST || attempt > 100)) return kNone;
  }
  const std::string temp_path = place.directory + "/" + temp;
  temp_files::Register(temp_path);
  MakeLockFile(fd.get(), place);
  const int dir = place.dir_fd;
  const bool traded = flock(fd.get(), LOCK_EX | LOCK_NB) == 0 &&
                      renameat2(dir, temp.c_str(), dir, place.name.c_str(), RENAME_EXCHANGE) == 0;
  bool ours = false, undone = false;
  if (traded) {
    struct stat out {};
    ours = fstatat(dir, temp.c_str(), &out, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(out, judged);
    undone = !ours && renameat2(dir, temp.c_str(), dir, place.name.c_str(), RENAME_EXCHANGE) == 0;
  }
  // Under the temporary name now: what was judged, or our own file. Should
  // an undo fail, what another process of ours traded in is not removed
  // here.
  if (ours || undone || !traded) unlinkat(dir, temp.c_str(), 0);
  temp_files::Unregister(temp_path);
  if (ours) return Found{fd.release()};
  return undone ? kLookAgain : kNone;
}

// The lock file under the name, opened, or one of ours put in its place.
Found OpenLockFile(const Place& place) {
  const int created = CreateAt(place, place.name);
  if (created >= 0) {
    MakeLockFile(created, place);
    return Found{created};
  }
  if (errno != EEXIST) return kNone;
  // Looked at before it is opened: a FIFO or device is never opened.
  struct stat found {};
  if (fstatat(place.dir_fd, place.name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0)
    return errno == ENOENT ? kLookAgain : kNone;
  if (S_ISDIR(found.st_mode)) return kNone;
  if (!OnlyReplacersCanOpen(found, place)) return TradeForOurOwn(place, found);
  Descriptor fd(openat(place.dir_fd, place.name.c_str(),
                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT || errno == ELOOP) return kLookAgain;
    // One we may not open (root's, in a directory of ours) is traded too.
    return errno == EACCES || errno == EPERM ? TradeForOurOwn(place, found) : kNone;
  }
  struct stat opened {};
  if (fstat(fd.get(), &opened) != 0 || !SameFile(opened, found)) return kLookAgain;
  return Found{fd.release()};
}

}  // namespace

std::string LockFileName(const std::string& final_name) { return "." + final_name + ".lock"; }

int ReplaceLock::TryTake(const std::string& path) {
  if (fd_ >= 0) return kIoOk;
  Place place{};
  links::SplitPath(ReplaceTarget(path), place.directory, place.name);
  if (place.name.empty()) return kIoOk;
  Descriptor dir(links::Open(place.directory, O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0 || fstat(dir.get(), &place.dir) != 0) return kIoOk;
  place.dir_fd = dir.get();
  place.name = LockFileName(place.name);
  for (int attempt = 0; attempt < kTakeAttempts; ++attempt) {
    const Found found = OpenLockFile(place);
    if (found.fd < 0) {
      if (found.look_again) continue;
      return kIoOk;
    }
    Descriptor fd(found.fd);
    while (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
      if (errno == EINTR) continue;
      return errno == EWOULDBLOCK ? kIoSharingViolation : kIoOk;
    }
    // Held; but only the file under the name counts, not one traded away
    // while this process waited for it.
    struct stat held {}, now {};
    if (fstat(fd.get(), &held) == 0 &&
        fstatat(place.dir_fd, place.name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(held, now)) {
      fd_ = fd.release();
      return kIoOk;
    }
  }
  return kIoOk;
}

void ReplaceLock::Release() {
  if (fd_ < 0) return;
  close(fd_);  // the lock goes with the descriptor
  fd_ = -1;
}

}  // namespace platform
