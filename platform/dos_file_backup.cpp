// The backup a replace keeps of the file it replaces (DosFile::KeepReplacedAs):
// a second link, a swap of names, or a copy across file systems.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/dos_file.h"
#include "platform/temp_files.h"

namespace platform {
namespace {

bool backup_links = true;

int LastResult() { return IoResultFromErrno(errno); }

bool OnOneFileSystem(int dir_a, int dir_b) {
  struct stat a {}, b {};
  return fstat(dir_a, &a) == 0 && fstat(dir_b, &b) == 0 && a.st_dev == b.st_dev;
}

// Makes the names in a directory (a descriptor of it, O_PATH or not) last.
void SyncDirectory(int dir) {
  const int fd = openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Copies all of from into to; an I/O result.
int CopyContent(int from, int to) {
  char buffer[64 * 1024];
  for (off_t at = 0;;) {
    const ssize_t got = pread(from, buffer, sizeof buffer, at);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return LastResult();
    if (got == 0) return kIoOk;
    for (ssize_t put = 0; put < got;) {
      const ssize_t n = write(to, buffer + put, static_cast<std::size_t>(got - put));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return LastResult();
      put += n;
    }
    at += got;
  }
}

}  // namespace

bool UseBackupLinks(bool use) { return std::exchange(backup_links, use); }

// The old file gets the backup's name too: a second link under a temporary
// name, which then replaces an older backup. Where no link can be made the
// swap does it, and publishes the new content on the way; where the
// backup's directory is on another file system, a copy.
int DosFile::KeepBackup(int backup_dir, const std::string& backup_directory, const struct stat& old,
                        bool& published) {
  struct stat backup {};
  const bool have_backup =
      fstatat(backup_dir, backup_name_.c_str(), &backup, AT_SYMLINK_NOFOLLOW) == 0;
  // A rename between two links of one file does nothing: the backup is
  // the old file already.
  if (have_backup && SameFile(backup, old)) return kIoOk;
  if (have_backup && S_ISDIR(backup.st_mode)) return kIoAccessDenied;
  if (!OnOneFileSystem(dir_fd_, backup_dir)) return KeepBackupByCopy(backup_dir, backup_directory, old);
  const std::string held = temp_files::Name(backup_name_, 0);
  if (backup_links && linkat(dir_fd_, final_name_.c_str(), backup_dir, held.c_str(), 0) == 0) {
    if (renameat(backup_dir, held.c_str(), backup_dir, backup_name_.c_str()) != 0) {
      const int result = LastResult();
      unlinkat(backup_dir, held.c_str(), 0);
      return result;
    }
    return kIoOk;
  }
  published = true;
  return KeepBackupBySwap(backup_dir, have_backup);
}

// Without a second link: the new content first trades places with the
// older backup (or takes the backup's name when there is none), then with
// the old file, which so becomes the backup. At every step the old file is
// under its own name; the older backup ends under the temporary name and
// goes with it. Should the second step fail, the first is undone.
int DosFile::KeepBackupBySwap(int backup_dir, bool have_backup) {
  const unsigned first = have_backup ? RENAME_EXCHANGE : RENAME_NOREPLACE;
  if (renameat2(dir_fd_, temp_name_.c_str(), backup_dir, backup_name_.c_str(), first) != 0)
    return LastResult();
  if (!have_backup) ClearTempName();  // nothing is left under it
  if (renameat2(backup_dir, backup_name_.c_str(), dir_fd_, final_name_.c_str(), RENAME_EXCHANGE) != 0) {
    const int result = LastResult();
    if (have_backup)
      renameat2(dir_fd_, temp_name_.c_str(), backup_dir, backup_name_.c_str(), RENAME_EXCHANGE);
    else
      unlinkat(backup_dir, backup_name_.c_str(), 0);  // the new content
    return result;
  }
  fsync(dir_fd_);
  return kIoOk;
}

// Across file systems neither a link nor a rename reaches the backup's
// directory: the old file is copied there under a temporary name, with its
// permission bits (and its owner where that can be given), synced, and
// renamed over the older backup, and the rename made to last: a flush of
// the other file system's directory comes in no order with this one's.
// Until the new content takes the name after this, the old file stays
// where it was. A file that cannot be read cannot be copied: no backup,
// and so no replace.
int DosFile::KeepBackupByCopy(int backup_dir, const std::string& backup_directory, const struct stat& old) {
  const int source = openat(dir_fd_, final_name_.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (source < 0) return LastResult();
  struct stat opened {};
  int result = fstat(source, &opened) == 0 ? kIoOk : LastResult();
  if (result == kIoOk && !S_ISREG(opened.st_mode)) result = kIoAccessDenied;
  std::string temp;
  int copy = -1;
  for (unsigned attempt = 0; result == kIoOk && copy < 0; ++attempt) {
    temp = temp_files::Name(backup_name_, attempt);
    copy = openat(backup_dir, temp.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
    if (copy < 0 && (errno != EEXIST || attempt > 100)) result = LastResult();
  }
  if (result != kIoOk) {
    close(source);
    return result;
  }
  const std::string temp_path = backup_directory + "/" + temp;
  temp_files::Register(temp_path);
  result = CopyContent(source, copy);
  close(source);
  if (result == kIoOk) {
    // The owner only where we may give it; the permission bits always.
    (void)!fchown(copy, old.st_uid, old.st_gid);
    if (fchmod(copy, old.st_mode & 07777) != 0 || fsync(copy) != 0) result = LastResult();
  }
  if (close(copy) != 0 && result == kIoOk) result = LastResult();
  if (result == kIoOk && renameat(backup_dir, temp.c_str(), backup_dir, backup_name_.c_str()) != 0)
    result = LastResult();
  if (result == kIoOk)
    SyncDirectory(backup_dir);
  else
    unlinkat(backup_dir, temp.c_str(), 0);
  temp_files::Unregister(temp_path);
  return result;
}

}  // namespace platform
