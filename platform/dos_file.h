// The DOS file services on a POSIX system: opens with a DOS share-mode byte
// honoured between processes, the DOS I/O result categories, file attributes,
// atomic replacement, case-insensitive lookup of fixed file names, wildcard
// search and the program's own path. The rules of which symbolic links a
// replace follows (links.h) come with them.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_types.h"
#include "platform/links.h"

namespace platform {

enum class OpenKind {
  Existing,  // open an existing file
  Append,    // open an existing file, positioned at its end
  Replace,   // create the file or replace it whole (atomically, on Close)
  CreateNew,  // create a file that must not exist yet
  // Create a file of the running user's that only that user may read or
  // write (mode 0600), whole: it is written under no name and takes the
  // name at Close, never over anything that stands under it by then (a
  // file, a link, a directory), which fails with EEXIST; so does an open
  // of a name that is taken already.
  CreatePrivate
};

// One open file. Replace writes a temporary file beside the old one; Close
// flushes it to disk and renames it over the old file (the target, when the
// name is a symbolic link), keeping the old file's permission bits and,
// where it can, its owner. After any write error, or when the handle is
// destroyed or Discard()ed without Close, the old file stays as it was and
// nothing is left behind. Only regular files are opened: a directory, FIFO
// or device under the name gives kIoAccessDenied without blocking.
class DosFile {
 public:
  DosFile() = default;
  ~DosFile();
  DosFile(DosFile&& other) noexcept;
  DosFile& operator=(DosFile&& other) noexcept;
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  // Returns an I/O result; kIoOk leaves the handle open. Replace, CreateNew
  // and CreatePrivate always have write access, whatever the access bits
  // say.
  int Open(const std::string& path, OpenKind kind, std::uint8_t share_mode);
  bool IsOpen() const { return fd_ >= 0; }

  // Reads until size bytes came or the end of the file; got tells how many.
  int Read(void* buffer, std::size_t size, std::size_t& got);
  // Writes all size bytes. A failure poisons a replace: Close then keeps
  // the old file.
  int Write(const void* buffer, std::size_t size);
  int SeekToEnd();
  int Size(std::int64_t& size);

  // For a replace: at Close, just before the new content takes the name, the
  // file then under the name is kept as backup_name (a plain name in the
  // directory of the path as opened: beside a link, not its target), in
  // place of an older backup. The name never stands empty, and a kill at
  // any step leaves the old file under the name or the backup's: the backup
  // is a second link to the old file, or, where the file system or its
  // owner allows no link, the new content trades places first with the
  // older backup, then with the old file. A backup that is the old file
  // already (a second link) is left as it is. When no backup can be made,
  // Close fails and the old file stays.
  void KeepReplacedAs(std::string backup_name) { backup_name_ = std::move(backup_name); }

  // Closes; for Replace this is where the new content takes the old file's
  // place. Returns the first error met since the open, if any.
  int Close();
  // Closes without committing a replace.
  void Discard();

  // The path the handle was opened with.
  const std::string& Path() const { return path_; }
  // The result of the last operation that failed since the last Open (the
  // open itself included); kept after Close, for messages.
  int LastError() const { return last_error_; }

 private:
  int OpenExisting(const ShareMode& mode, bool at_end);
  int OpenReplace(const ShareMode& mode);
  int LockOldFile(const ShareMode& mode, bool& have_old, mode_t& old_mode, uid_t& old_uid,
                  gid_t& old_gid);
  int OpenCreateNew(const ShareMode& mode);
  int OpenPrivate();
  int OpenDirectory();
  int OpenTempFile(mode_t mode);
  int Commit();
  int Publish();
  int PublishNew();
  // The backup's three routes (dos_file_backup.cpp).
  int KeepBackup(int backup_dir, const std::string& backup_directory, const struct stat& old,
                 bool& published);
  int KeepBackupBySwap(int backup_dir, bool have_backup);
  int KeepBackupByCopy(int backup_dir, const std::string& backup_directory, const struct stat& old);
  void SetTempName(std::string name);
  void ClearTempName();
  int Note(int result);
  void StartWriteBack(std::size_t written);

  int fd_ = -1;       // the data
  int lock_fd_ = -1;  // holds the share locks when it is not fd_ (the old file of a replace)
  int dir_fd_ = -1;   // directory of a replace
  bool replacing_ = false;
  bool private_new_ = false;     // CreatePrivate: the name is taken only while free
  bool anonymous_temp_ = false;  // an unnamed O_TMPFILE, linked in at commit
  bool can_read_ = false;
  bool can_write_ = false;
  int first_error_ = kIoOk;
  int last_error_ = kIoOk;
  std::size_t pending_write_back_ = 0;
  std::string path_;
  std::string directory_;   // of a replace
  std::string final_name_;  // of a replace, relative to dir_fd_
  std::string temp_name_;   // of a replace with a named temporary file
  std::string temp_path_;   // the same, as registered for the exit clean-up
  std::string backup_name_;
};

// Tests: false forces the named temporary file that file systems without
// O_TMPFILE get. Returns the previous setting.
bool UseAnonymousTempFiles(bool use);
// Tests: false makes a backup as a file system without hard links must.
// Returns the previous setting.
bool UseBackupLinks(bool use);

// A replace writes its new content under ".NAME.<pid>.<hex>.tmp" beside
// NAME until the rename, a backup its second link or copy under
// ".BAK.<pid>.<hex>.tmp", and a replace lock trades a lock file others
// could open through "..NAME.lock.<pid>.<hex>.tmp". The program's own such
// files are removed at every end that runs the exit clean-ups; this removes
// those that a process which no longer runs left behind (a kill -9, a power
// cut) beside path and beside the file it names through trusted links.
void RemoveStaleTempFiles(const std::string& path);
// The same for the private files (CreatePrivate) that take path or one of
// its numbered names: path.1, path.2 and so on.
void RemoveStaleTempFilesOfNumbered(const std::string& path);

// --- what a replace may write (and links.h) ---

// Whether a replace of path can go ahead, checked without writing: kIoOk,
// kIoUntrustedLink, or the result of what the running user may not do. A
// file the running user may not write (another's, one with no write bit,
// on a read-only file system) is never replaced, nor a file in a directory
// the user may not write; one exception: a file of the user's own that the
// user may neither read nor write (mode 000), which a save keeps as its
// backup.
int CheckReplace(const std::string& path);

// What tells whether a file was replaced or written since it was last
// looked at, without reading it: the file itself, its size and its
// modification time (symbolic links followed).
struct FileStamp {
  bool exists = false;
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::int64_t size = 0;
  std::int64_t modified_ns = 0;
  bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& path);

// DOS file attributes of a name; a missing name has none.
struct FileAttributes {
  bool exists = false;
  bool directory = false;
  // A mode without any write bit, or a file this process may not write
  // (another owner's, on a read-only file system).
  bool read_only = false;
  bool regular = false;
};
FileAttributes GetAttributes(const std::string& path);

// directory + name when that exists; otherwise directory + the first entry
// of directory whose name equals name ignoring ASCII case; otherwise
// directory + name. directory ends in "/" or is empty (the current one).
std::string ResolveFixedName(const std::string& directory, const std::string& name);

// True when the last path component, which may hold "?" and "*", matches an
// entry of its directory (ASCII case ignored, "." and ".." excluded).
bool AnyEntryMatches(const std::string& pattern);
// The matcher itself: "?" one byte, "*" any run, ASCII case ignored.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// Full path of the running program (/proc/self/exe); empty when unknown.
std::string ProgramPath();
// The current directory; empty when unknown.
std::string CurrentDirectory();

}  // namespace platform
