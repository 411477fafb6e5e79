// Result categories, share-mode bytes, attributes and the name services of
// dos_file.h: fixed-name lookup, wildcard search, program path.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/dos_file.h"
#include "platform/links.h"

namespace platform {

// Translates errno values to and from DOS-style I/O results, decodes share-mode bytes, and answers
// questions about names by asking the file system afresh at each call; no state is kept between
// calls. Attribute queries and fixed-name lookup first walk the path's symbolic links and stop at
// a refused one. Name lookup and wildcard search share the directory handle and the case folding
// below. Failures come back as plain values: an empty string, false, a default struct or the name
// as given.
int IoResultFromErrno(int error) {
  switch (error) {
    case 0:
      return kIoOk;
    case ENOENT:
      return kIoFileNotFound;
    case ENOTDIR:
      return kIoPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
      return kIoAccessDenied;
    default:
      return kIoErrnoBase + error;
  }
}

// Not an exact inverse: EPERM and EISDIR went in as access denied and come back as EACCES. Results
// above the base lose it again, so 1028 gives 28, while a category such as 163 gives 0.
int ErrnoFromIoResult(int result) {
  switch (result) {
    case kIoOk:
      return 0;
    case kIoFileNotFound:
      return ENOENT;
    case kIoPathNotFound:
      return ENOTDIR;
    case kIoAccessDenied:
      return EACCES;
    default:
      return result > kIoErrnoBase ? result - kIoErrnoBase : 0;
  }
}

std::string IoResultText(int result) {
  switch (result) {
    case kIoOk:
      return "no error";
    case kIoFileNotFound:
      return "file not found";
    case kIoPathNotFound:
      return "path not found";
    case kIoAccessDenied:
      return "access denied";
    case kIoInvalidAccess:
      return "invalid access code";
    case kIoSharingViolation:
      return "sharing violation (the file is in use)";
    case kIoUntrustedLink:
      return "a symbolic link that another user could have made; not followed";
    default:
      if (result > kIoErrnoBase) return std::strerror(result - kIoErrnoBase);
      return "I/O error " + std::to_string(result);
  }
}

// Bits 3 and 7 are ignored, and out is left untouched on failure. For 0x42, access is 2 and
// sharing 4: read and write, nothing denied. For 0x12, sharing is 1, which denies both.
bool DecodeShareMode(std::uint8_t mode, ShareMode& out) {
  const int access = mode & 0x07;
  const int sharing = (mode >> 4) & 0x07;
  if (access > 2 || sharing > 4) return false;
  out.read = access == 0 || access == 2;
  out.write = access == 1 || access == 2;
  out.deny_read = sharing == 1 || sharing == 3;
  out.deny_write = sharing == 1 || sharing == 2;
  return true;
}

FileAttributes GetAttributes(const std::string& path) {
  FileAttributes a;
  if (path.empty()) return a;
  // A name behind an untrusted link has none: nothing is looked at there.
  const links::Walk walk = links::FollowToRead(path);
  struct stat st {};
  if (walk.refused || stat(walk.target.c_str(), &st) != 0) return a;
  a.exists = true;
  a.directory = S_ISDIR(st.st_mode);
  a.regular = S_ISREG(st.st_mode);
  // With no write bit set for anyone the file counts as read-only even for root, whom the access
  // check would let through. That check uses the effective ids, and only a refusal counts, not
  // some other error.
  a.read_only = (st.st_mode & 0222) == 0 ||
                (faccessat(AT_FDCWD, walk.target.c_str(), W_OK, AT_EACCESS) != 0 &&
                 (errno == EACCES || errno == EPERM || errno == EROFS));
  return a;
}

FileStamp StampOf(const std::string& path) {
  FileStamp stamp;
  struct stat st {};
  if (path.empty() || stat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  // Widened before multiplying, so the product is computed in 64 bits: 2 s and 5 ns give
  // 2000000005.
  stamp.modified_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return stamp;
}

namespace {

// ASCII letters only; the bytes of multibyte characters pass unchanged, whatever the locale.
unsigned char FoldCase(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

struct DirCloser {
  void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

DirHandle OpenDirectory(const std::string& directory) {
  return DirHandle(opendir(directory.empty() ? "." : directory.c_str()));
}

bool IsDotEntry(const char* name) {
  return name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0));
}

}  // namespace

// The directory is joined as it stands, so it must be empty or end in a slash.
std::string ResolveFixedName(const std::string& directory, const std::string& name) {
  const std::string exact = directory + name;
  // A directory behind an untrusted link is not listed; its open is refused.
  if (links::FollowToRead(directory.empty() ? "." : directory).refused) return exact;
  struct stat st {};
  // lstat lets a dangling link count as an exact match too.
  if (lstat(exact.c_str(), &st) == 0) return exact;
  DirHandle dir = OpenDirectory(directory);
  if (!dir) return exact;
  // Of several spellings the byte-wise smallest wins, so the choice does not
  // depend on the order the file system lists them in.
  std::string best;
  while (const dirent* entry = readdir(dir.get())) {
    if (EqualsIgnoringCase(entry->d_name, name) && (best.empty() || best > entry->d_name))
      best = entry->d_name;
  }
  return best.empty() ? exact : directory + best;
}

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  // Greedy with one back-track point: the last "*" seen.
  std::size_t p = 0, n = 0;
  std::size_t star = std::string_view::npos, star_n = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_n = n;
    } else if (p < pattern.size() &&
               (pattern[p] == '?' || FoldCase(pattern[p]) == FoldCase(name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      // Let the star swallow one more byte and retry what follows it. "*AB" on "aab" fails at the
      // second "a", then restarts there and matches.
      p = star + 1;
      n = ++star_n;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool AnyEntryMatches(const std::string& pattern) {
  const std::size_t slash = pattern.rfind('/');
  const std::string directory =
      slash == std::string::npos ? std::string() : pattern.substr(0, slash + 1);
  std::string_view last =
      std::string_view(pattern).substr(slash == std::string::npos ? 0 : slash + 1);
  // A pattern that is empty or ends in a slash names no entry.
  if (last.empty()) return false;
  if (last == "*.*") last = "*";  // the DOS habit: every name, with or without a dot
  DirHandle dir = OpenDirectory(directory);
  if (!dir) return false;
  while (const dirent* entry = readdir(dir.get())) {
    // Without the dot-entry test, "*" would match even in an empty directory.
    if (!IsDotEntry(entry->d_name) && WildcardMatch(last, entry->d_name)) return true;
  }
  return false;
}

std::string ProgramPath() {
  std::string path(256, '\0');
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n < 0) return std::string();
    // readlink cuts a long path silently, so a completely filled buffer may be incomplete and is
    // retried at twice the size.
    if (static_cast<std::size_t>(n) < path.size()) {
      path.resize(static_cast<std::size_t>(n));
      return path;
    }
    path.resize(path.size() * 2);
  }
}

std::string CurrentDirectory() {
  std::string path(256, '\0');
  for (;;) {
    if (getcwd(path.data(), path.size())) {
      path.resize(std::strlen(path.c_str()));
      return path;
    }
    // Only a buffer that is too small is worth another try.
    if (errno != ERANGE) return std::string();
    path.resize(path.size() * 2);
  }
}

}  // namespace platform
