#include "platform/dos_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/share_lock.h"
#include "platform/temp_files.h"

namespace platform {
namespace {

constexpr int kOpenFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
// A replace that keeps meeting a newly renamed file gives up as in use.
constexpr int kStaleOpenRetries = 3;
constexpr int kSymlinkDepth = 40;
constexpr std::size_t kWriteBackChunk = 1 << 20;

bool anonymous_temp_files = true;
bool backup_links = true;

int LastResult() { return IoResultFromErrno(errno); }

bool ReadOnlyMode(mode_t mode) { return (mode & 0222) == 0; }

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// A directory, FIFO, device or socket is never data.
int CheckRegular(const struct stat& st) { return S_ISREG(st.st_mode) ? kIoOk : kIoAccessDenied; }

// The file a name stands for: symbolic links in the last component are
// followed, so that a replace writes the target and keeps the link.
std::string FollowLinks(std::string path) {
  for (int depth = 0; depth < kSymlinkDepth; ++depth) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
    const ssize_t n = readlink(path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<std::size_t>(n) >= target.size()) return path;
    target.resize(static_cast<std::size_t>(n));
    if (target.front() == '/') {
      path = target;
    } else {
      const std::size_t slash = path.rfind('/');
      path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
    }
  }
  return path;
}

void SplitPath(const std::string& path, std::string& directory, std::string& name) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    directory = ".";
    name = path;
  } else {
    directory = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

}  // namespace

bool UseAnonymousTempFiles(bool use) { return std::exchange(anonymous_temp_files, use); }

bool UseBackupLinks(bool use) { return std::exchange(backup_links, use); }

void RemoveStaleTempFiles(const std::string& path) {
  std::string directory, final_name;
  SplitPath(FollowLinks(path), directory, final_name);
  if (!final_name.empty()) temp_files::RemoveStale(directory, final_name);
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
  }
  if (result != kIoOk) Discard();
  return Note(result);
}

int DosFile::OpenExisting(const ShareMode& mode, bool at_end) {
  can_read_ = mode.read;
  can_write_ = mode.write;
  for (int attempt = 0; attempt < kStaleOpenRetries; ++attempt) {
    struct stat before {};
    // Look before opening: opening a device can have effects of its own.
    if (stat(path_.c_str(), &before) == 0) {
      if (CheckRegular(before) != kIoOk) return kIoAccessDenied;
      if (mode.write && ReadOnlyMode(before.st_mode)) return kIoAccessDenied;
    }
    // Write-only access still opens for reading where it may, so that the
    // descriptor can carry the share locks.
    fd_ = open(path_.c_str(), (mode.write ? O_RDWR : O_RDONLY) | kOpenFlags);
    bool lockable = true;
    if (fd_ < 0 && !mode.read && (errno == EACCES || errno == EPERM)) {
      fd_ = open(path_.c_str(), O_WRONLY | kOpenFlags);
      lockable = false;
    }
    if (fd_ < 0) return LastResult();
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
    if (stat(path_.c_str(), &now) == 0 && SameFile(now, opened)) {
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
  SplitPath(FollowLinks(path_), directory_, final_name_);
  if (final_name_.empty()) return kIoAccessDenied;  // the name of a directory
  const std::string& directory = directory_;
  dir_fd_ = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd_ < 0 && errno == EACCES)
    dir_fd_ = open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd_ < 0) return errno == ENOENT ? kIoPathNotFound : LastResult();

  bool have_old = false;
  mode_t old_mode = 0;
  uid_t old_uid = 0;
  gid_t old_gid = 0;
  if (const int result = LockOldFile(mode, have_old, old_mode, old_uid, old_gid); result != kIoOk)
    return result;

  if (anonymous_temp_files && access("/proc/self/fd", X_OK) == 0) {
    fd_ = openat(dir_fd_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return LastResult();
    anonymous_temp_ = fd_ >= 0;
  }
  for (unsigned attempt = 0; fd_ < 0; ++attempt) {
    const std::string name = temp_files::Name(final_name_, attempt);
    fd_ = openat(dir_fd_, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ >= 0) SetTempName(name);
    if (fd_ < 0 && (errno != EEXIST || attempt > 100)) return LastResult();
  }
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
    if (fstatat(dir_fd_, final_name_.c_str(), &old, 0) != 0)
      return errno == ENOENT ? kIoOk : LastResult();
    if (CheckRegular(old) != kIoOk || ReadOnlyMode(old.st_mode)) return kIoAccessDenied;
    old_mode = old.st_mode;
    old_uid = old.st_uid;
    old_gid = old.st_gid;
    lock_fd_ = openat(dir_fd_, final_name_.c_str(), O_RDONLY | kOpenFlags);
    if (lock_fd_ < 0) {
      if (errno == ENOENT) continue;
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
  return Publish();
}

// The new file takes the old name. A backup asked for is made first: the old
// file gets a second name, under a temporary name that then replaces an
// older backup.
int DosFile::Publish() {
  struct stat old {};
  if (fstatat(dir_fd_, final_name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
    backup_name_.clear();  // nothing under the name any more: nothing to keep
  if (!backup_name_.empty()) {
    const std::string held = temp_files::Name(backup_name_, 0);
    if (!backup_links || linkat(dir_fd_, final_name_.c_str(), dir_fd_, held.c_str(), 0) != 0)
      return KeepBackupBySwap();
    if (renameat(dir_fd_, held.c_str(), dir_fd_, backup_name_.c_str()) != 0) {
      const int result = LastResult();
      unlinkat(dir_fd_, held.c_str(), 0);
      return result;
    }
  }
  if (renameat(dir_fd_, temp_name_.c_str(), dir_fd_, final_name_.c_str()) != 0) return LastResult();
  ClearTempName();
  // The rename itself is durable only once the directory is; a file system
  // that cannot flush a directory has done what it can.
  fsync(dir_fd_);
  return kIoOk;
}

// Without a second link: the new file moves to a name of the backup's, swaps
// places with the old file in one step, and the old file, now under that
// name, becomes the backup. Should the last step fail, the swap is undone.
// Under the backup's temporary name the old file is never taken for the
// litter of this file's replaces.
int DosFile::KeepBackupBySwap() {
  const std::string held = temp_files::Name(backup_name_, 1);
  if (renameat(dir_fd_, temp_name_.c_str(), dir_fd_, held.c_str()) != 0) return LastResult();
  SetTempName(held);
  if (renameat2(dir_fd_, held.c_str(), dir_fd_, final_name_.c_str(), RENAME_EXCHANGE) != 0)
    return LastResult();
  // The old file is under held now: no clean-up may remove it.
  ClearTempName();
  if (renameat(dir_fd_, held.c_str(), dir_fd_, backup_name_.c_str()) != 0) {
    const int result = LastResult();
    if (renameat2(dir_fd_, held.c_str(), dir_fd_, final_name_.c_str(), RENAME_EXCHANGE) == 0)
      unlinkat(dir_fd_, held.c_str(), 0);  // the new content, back under held
    return result;
  }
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
