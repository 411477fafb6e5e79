#include "platform/dos_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/links.h"
#include "platform/replace_lock.h"
#include "platform/share_lock.h"
#include "platform/temp_files.h"

namespace platform {
namespace {

constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
// A replace that keeps meeting a newly renamed file gives up as in use.
constexpr int kStaleOpenRetries = 3;
constexpr std::size_t kWriteBackChunk = 1 << 20;

bool anonymous_temp_files = true;

int LastResult() { return IoResultFromErrno(errno); }

// A failed open of a walked target: a link met there now was put on the
// way since the walk.
int OpenFailure() {
  return errno == ELOOP && links::EveryLinkJudged() ? kIoUntrustedLink : LastResult();
}

bool ReadOnlyMode(mode_t mode) { return (mode & 0222) == 0; }

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// A directory, FIFO, device or socket is never data.
int CheckRegular(const struct stat& st) { return S_ISREG(st.st_mode) ? kIoOk : kIoAccessDenied; }

// Whether the file under a name a replace takes is ours to replace (see
// CheckReplace); sealed tells a file of our own with no access at all.
int OldFileRefusal(int dir_fd, const std::string& name, const struct stat& old, bool& sealed) {
  sealed = false;
  if (CheckRegular(old) != kIoOk) return kIoAccessDenied;
  if (!ReadOnlyMode(old.st_mode) && faccessat(dir_fd, name.c_str(), W_OK, AT_EACCESS) == 0)
    return kIoOk;
  const int error = ReadOnlyMode(old.st_mode) ? EACCES : errno;
  sealed = old.st_uid == geteuid() && faccessat(dir_fd, name.c_str(), R_OK, AT_EACCESS) != 0 &&
           faccessat(dir_fd, name.c_str(), W_OK, AT_EACCESS) != 0;
  return sealed ? kIoOk : IoResultFromErrno(error);
}

}  // namespace

bool UseAnonymousTempFiles(bool use) { return std::exchange(anonymous_temp_files, use); }

void RemoveStaleTempFiles(const std::string& path) {
  auto sweep_beside = [](const std::string& place) {
    std::string directory, name;
    links::SplitPath(place, directory, name);
    if (name.empty()) return;
    temp_files::RemoveStale(directory, name);
    temp_files::RemoveStale(directory, LockFileName(name));
  };
  const links::Walk walk = links::Follow(path);
  // Nothing is swept where an untrusted link leads, when every link counts.
  if (walk.refused && links::EveryLinkJudged()) return;
  sweep_beside(path);
  if (walk.target != path) sweep_beside(walk.target);
}

void RemoveStaleTempFilesOfNumbered(const std::string& path) {
  std::string directory, name;
  links::SplitPath(path, directory, name);
  if (!name.empty()) temp_files::RemoveStale(directory, name, true);
}

int CheckReplace(const std::string& path) {
  const links::Walk walk = links::Follow(path);
  if (walk.refused) return kIoUntrustedLink;
  std::string directory, name;
  links::SplitPath(walk.target, directory, name);
  if (name.empty()) return kIoAccessDenied;
  struct stat dir {};
  if (stat(directory.c_str(), &dir) != 0) return LastResult();
  if (!S_ISDIR(dir.st_mode)) return kIoPathNotFound;
  if (faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return LastResult();
  struct stat old {};
  if (stat(walk.target.c_str(), &old) != 0) return errno == ENOENT ? kIoOk : LastResult();
  bool sealed = false;
  return OldFileRefusal(AT_FDCWD, walk.target, old, sealed);
}

DosFile::~DosFile() { Discard(); }

DosFile::DosFile(DosFile&& other) noexcept { *this = std::move(other); }

DosFile& DosFile::operator=(DosFile&& other) noexcept {
  if (this != &other) {
    Discard();
    fd_ = std::exchange(other.fd_, -1);
    lock_fd_ = std::exchange(other.lock_fd_, -1);
    dir_fd_ = std::exchange(other.dir_fd_, -1);
    replacing_ = std::exchange(other.replacing_, false);
    private_new_ = std::exchange(other.private_new_, false);
    anonymous_temp_ = std::exchange(other.anonymous_temp_, false);
    can_read_ = std::exchange(other.can_read_, false);
    can_write_ = std::exchange(other.can_write_, false);
    first_error_ = std::exchange(other.first_error_, kIoOk);
    last_error_ = std::exchange(other.last_error_, kIoOk);
    pending_write_back_ = std::exchange(other.pending_write_back_, 0);
    path_ = std::move(other.path_);
    directory_ = std::move(other.directory_);
    final_name_ = std::move(other.final_name_);
    temp_name_ = std::move(other.temp_name_);
    temp_path_ = std::move(other.temp_path_);
    backup_name_ = std::move(other.backup_name_);
  }
  return *this;
}

int DosFile::Note(int result) {
  if (result != kIoOk) last_error_ = result;
  return result;
}

int DosFile::Open(const std::string& path, OpenKind kind, std::uint8_t share_mode) {
  Discard();
  last_error_ = kIoOk;
  ShareMode mode;
  if (!DecodeShareMode(share_mode, mode)) return Note(kIoInvalidAccess);
  if (path.empty()) return Note(kIoFileNotFound);
  path_ = path;
  int result = kIoOk;
  switch (kind) {
    case OpenKind::Existing:
    case OpenKind::Append:
      result = OpenExisting(mode, kind == OpenKind::Append);
      break;
    case OpenKind::Replace:
      mode.write = true;
      result = OpenReplace(mode);
      break;
    case OpenKind::CreateNew:
      mode.write = true;
      result = OpenCreateNew(mode);
      break;
    case OpenKind::CreatePrivate:
      result = OpenPrivate();
      break;
  }
  if (result != kIoOk) Discard();
  return Note(result);
}

int DosFile::OpenExisting(const ShareMode& mode, bool at_end) {
  can_read_ = mode.read;
  can_write_ = mode.write;
  const links::Walk walk = links::FollowToRead(path_);
  if (walk.refused) return kIoUntrustedLink;
  const std::string& target = walk.target;
  for (int attempt = 0; attempt < kStaleOpenRetries; ++attempt) {
    struct stat before {};
    // Look before opening: opening a device can have effects of its own.
    if (stat(target.c_str(), &before) == 0) {
      if (CheckRegular(before) != kIoOk) return kIoAccessDenied;
      if (mode.write && ReadOnlyMode(before.st_mode)) return kIoAccessDenied;
    }
    // Write-only access still opens for reading where it may, so that the
    // descriptor can carry the share locks.
    fd_ = links::Open(target, (mode.write ? O_RDWR : O_RDONLY) | kOpenFlags);
    bool lockable = true;
    if (fd_ < 0 && !mode.read && (errno == EACCES || errno == EPERM)) {
      fd_ = links::Open(target, O_WRONLY | kOpenFlags);
      lockable = false;
    }
    if (fd_ < 0) return OpenFailure();
    struct stat opened {};
    if (fstat(fd_, &opened) != 0) return LastResult();
    if (CheckRegular(opened) != kIoOk) return kIoAccessDenied;
    if (mode.write && ReadOnlyMode(opened.st_mode)) return kIoAccessDenied;
    if (lockable) {
      if (const int result = share_lock::Take(fd_, mode); result != kIoOk) return result;
    }
    // A replace may have renamed a new file over the name since the open:
    // then this handle holds a file nobody will see again.
    struct stat now {};
    if (stat(target.c_str(), &now) == 0 && SameFile(now, opened)) {
      if (at_end) return SeekToEnd();
      return kIoOk;
    }
    CloseFd(fd_);
  }
  return kIoSharingViolation;
}

int DosFile::OpenReplace(const ShareMode& mode) {
  replacing_ = true;
  can_read_ = true;
  can_write_ = true;
  const links::Walk walk = links::Follow(path_);
  if (walk.refused) return kIoUntrustedLink;
  links::SplitPath(walk.target, directory_, final_name_);
  // A directory that is not there is a path not found, as for DOS.
  if (const int result = OpenDirectory(); result != kIoOk)
    return result == kIoFileNotFound ? kIoPathNotFound : result;

  bool have_old = false;
  mode_t old_mode = 0;
  uid_t old_uid = 0;
  gid_t old_gid = 0;
  if (const int result = LockOldFile(mode, have_old, old_mode, old_uid, old_gid); result != kIoOk)
    return result;

  if (const int result = OpenTempFile(0666); result != kIoOk) return result;
  if (have_old) {
    struct stat fresh {};
    if (fstat(fd_, &fresh) != 0) return LastResult();
    // The owner only where we may set it; the permission bits always.
    if (fresh.st_uid != old_uid || fresh.st_gid != old_gid) (void)!fchown(fd_, old_uid, old_gid);
    if (fchmod(fd_, old_mode & 07777) != 0) return LastResult();
  }
  return kIoOk;
}

// The old file carries the share locks while the new one is written, so that
// whoever it keeps out stays out until the rename.
int DosFile::LockOldFile(const ShareMode& mode, bool& have_old, mode_t& old_mode, uid_t& old_uid,
                         gid_t& old_gid) {
  for (int attempt = 0; attempt < kStaleOpenRetries; ++attempt) {
    struct stat old {};
    if (fstatat(dir_fd_, final_name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0)
      return errno == ENOENT ? kIoOk : LastResult();
    // The walk followed the links of the name: one there now came since.
    if (S_ISLNK(old.st_mode)) return kIoUntrustedLink;
    bool sealed = false;
    if (const int refused = OldFileRefusal(dir_fd_, final_name_, old, sealed); refused != kIoOk)
      return refused;
    // Kept as the backup, a file nobody could open is no model for its
    // successor: that one its owner can read and write.
    old_mode = old.st_mode | (sealed ? S_IRUSR | S_IWUSR : 0);
    old_uid = old.st_uid;
    old_gid = old.st_gid;
    lock_fd_ = openat(dir_fd_, final_name_.c_str(), O_RDONLY | O_NOFOLLOW | kOpenFlags);
    if (lock_fd_ < 0) {
      if (errno == ENOENT) continue;
      if (errno == ELOOP) return kIoUntrustedLink;
      if (errno != EACCES && errno != EPERM) return LastResult();
      have_old = true;  // a file we may write but not read: it stays unlocked
      return kIoOk;
    }
    struct stat opened {};
    if (fstat(lock_fd_, &opened) != 0) return LastResult();
    if (SameFile(opened, old)) {
      have_old = true;
      return share_lock::Take(lock_fd_, mode);
    }
    CloseFd(lock_fd_);
  }
  return kIoSharingViolation;
}

int DosFile::OpenCreateNew(const ShareMode& mode) {
  can_read_ = true;
  can_write_ = true;
  fd_ = open(path_.c_str(), O_CREAT | O_EXCL | O_RDWR | kOpenFlags, 0666);
  if (fd_ < 0) return LastResult();
  return share_lock::Take(fd_, mode);
}

int DosFile::OpenPrivate() {
  replacing_ = true;
  private_new_ = true;
  can_read_ = true;
  can_write_ = true;
  links::SplitPath(path_, directory_, final_name_);
  if (const int result = OpenDirectory(); result != kIoOk) return result;
  struct stat there {};
  if (fstatat(dir_fd_, final_name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0)
    return IoResultFromErrno(EEXIST);
  if (const int result = OpenTempFile(0600); result != kIoOk) return result;
  // Whatever the umask says, and not more than it allows.
  return fchmod(fd_, 0600) == 0 ? kIoOk : LastResult();
}

// The directory that a replace or a private file writes into.
int DosFile::OpenDirectory() {
  if (final_name_.empty()) return kIoAccessDenied;  // the name of a directory
  dir_fd_ = links::Open(directory_, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd_ < 0 && errno == EACCES) dir_fd_ = links::Open(directory_, O_PATH | O_DIRECTORY | O_CLOEXEC);
  return dir_fd_ < 0 ? OpenFailure() : kIoOk;
}

// The new content's file: unnamed where the file system allows, else
// under a temporary name beside the final one.
int DosFile::OpenTempFile(mode_t mode) {
  if (anonymous_temp_files && access("/proc/self/fd", X_OK) == 0) {
    fd_ = openat(dir_fd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return LastResult();
    anonymous_temp_ = fd_ >= 0;
  }
  for (unsigned attempt = 0; fd_ < 0; ++attempt) {
    const std::string name = temp_files::Name(final_name_, attempt);
    fd_ = openat(dir_fd_, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode);
    if (fd_ >= 0) SetTempName(name);
    if (fd_ < 0 && (errno != EEXIST || attempt > 100)) return LastResult();
  }
  return kIoOk;
}

int DosFile::Read(void* buffer, std::size_t size, std::size_t& got) {
  got = 0;
  if (fd_ < 0) return Note(kIoErrnoBase + EBADF);
  if (!can_read_) return Note(kIoAccessDenied);
  auto* out = static_cast<char*>(buffer);
  while (got < size) {
    const ssize_t n = read(fd_, out + got, size - got);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      return Note(LastResult());
    }
    got += static_cast<std::size_t>(n);
  }
  return kIoOk;
}

int DosFile::Write(const void* buffer, std::size_t size) {
  if (fd_ < 0) return Note(kIoErrnoBase + EBADF);
  if (!can_write_) return Note(kIoAccessDenied);
  const auto* in = static_cast<const char*>(buffer);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = write(fd_, in + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int result = LastResult();
      if (first_error_ == kIoOk) first_error_ = result;
      return Note(result);
    }
    done += static_cast<std::size_t>(n);
  }
  if (replacing_) StartWriteBack(size);
  return kIoOk;
}

// The new content of a replace goes to the disk at the commit anyway:
// starting it on the way makes the final flush a short wait.
void DosFile::StartWriteBack(std::size_t written) {
  pending_write_back_ += written;
  if (pending_write_back_ < kWriteBackChunk) return;
  const off_t end = lseek(fd_, 0, SEEK_CUR);
  if (end >= 0) {
    const off_t start = end - static_cast<off_t>(pending_write_back_);
    sync_file_range(fd_, start < 0 ? 0 : start, end - (start < 0 ? 0 : start),
                    SYNC_FILE_RANGE_WRITE);
  }
  pending_write_back_ = 0;
}

int DosFile::SeekToEnd() {
  if (fd_ < 0) return Note(kIoErrnoBase + EBADF);
  return lseek(fd_, 0, SEEK_END) < 0 ? Note(LastResult()) : kIoOk;
}

int DosFile::Size(std::int64_t& size) {
  size = 0;
  if (fd_ < 0) return Note(kIoErrnoBase + EBADF);
  struct stat st {};
  if (fstat(fd_, &st) != 0) return Note(LastResult());
  size = st.st_size;
  return kIoOk;
}

int DosFile::Close() {
  if (fd_ < 0) {
    Discard();
    return Note(kIoErrnoBase + EBADF);
  }
  int result = replacing_ ? Commit() : first_error_;
  if (fd_ >= 0) {
    if (close(fd_) != 0 && result == kIoOk) result = LastResult();
    fd_ = -1;
  }
  Discard();
  return Note(result);
}

// Writes the new content through to the disk, then gives it the old name.
// Until the rename the old file is untouched; after a failure the temporary
// file is gone.
int DosFile::Commit() {
  if (first_error_ != kIoOk) return first_error_;
  if (fsync(fd_) != 0) return LastResult();
  if (anonymous_temp_) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    // A link never replaces a name: a new private file takes its own at once.
    if (private_new_) {
      if (linkat(AT_FDCWD, self.c_str(), dir_fd_, final_name_.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return LastResult();
      fsync(dir_fd_);
      return kIoOk;
    }
    for (unsigned attempt = 0;; ++attempt) {
      const std::string name = temp_files::Name(final_name_, attempt);
      if (linkat(AT_FDCWD, self.c_str(), dir_fd_, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        SetTempName(name);
        break;
      }
      const int error = errno;
      if (error != EEXIST || attempt > 100) return IoResultFromErrno(error);
    }
  }
  const int closed = close(fd_);
  fd_ = -1;
  if (closed != 0) return LastResult();
  return private_new_ ? PublishNew() : Publish();
}

// The named temporary file of a private file takes the final name only
// while it is free; a file system that cannot rename so links and unlinks.
int DosFile::PublishNew() {
  if (renameat2(dir_fd_, temp_name_.c_str(), dir_fd_, final_name_.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno != EINVAL) return LastResult();
    if (linkat(dir_fd_, temp_name_.c_str(), dir_fd_, final_name_.c_str(), 0) != 0) return LastResult();
    unlinkat(dir_fd_, temp_name_.c_str(), 0);
  }
  ClearTempName();
  fsync(dir_fd_);
  return kIoOk;
}

// The new file takes the old name. A backup asked for is made first.
int DosFile::Publish() {
  struct stat old {};
  if (fstatat(dir_fd_, final_name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return LastResult();
    backup_name_.clear();  // nothing under the name any more: nothing to keep
  }
  if (!backup_name_.empty()) {
    std::string directory, name;
    links::SplitPath(path_, directory, name);
    const int backup_dir = open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (backup_dir < 0) return LastResult();
    bool published = false;
    const int result = KeepBackup(backup_dir, directory, old, published);
    close(backup_dir);
    if (result != kIoOk || published) return result;
  }
  if (renameat(dir_fd_, temp_name_.c_str(), dir_fd_, final_name_.c_str()) != 0) return LastResult();
  ClearTempName();
  // The rename itself is durable only once the directory is; a file system
  // that cannot flush a directory has done what it can.
  fsync(dir_fd_);
  return kIoOk;
}

void DosFile::SetTempName(std::string name) {
  ClearTempName();
  temp_name_ = std::move(name);
  temp_path_ = directory_ + "/" + temp_name_;
  temp_files::Register(temp_path_);
}

void DosFile::ClearTempName() {
  if (!temp_path_.empty()) temp_files::Unregister(temp_path_);
  temp_name_.clear();
  temp_path_.clear();
}

void DosFile::Discard() {
  CloseFd(fd_);
  if (!temp_name_.empty() && dir_fd_ >= 0) unlinkat(dir_fd_, temp_name_.c_str(), 0);
  ClearTempName();
  CloseFd(lock_fd_);
  CloseFd(dir_fd_);
  replacing_ = false;
  private_new_ = false;
  anonymous_temp_ = false;
  can_read_ = false;
  can_write_ = false;
  first_error_ = kIoOk;
  pending_write_back_ = 0;
  final_name_.clear();
  directory_.clear();
  backup_name_.clear();
}

}  // namespace platform
