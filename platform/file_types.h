// What the parts of the DOS file services pass between them: the I/O
// results, the share mode decoded from its byte, the symbolic link at
// which a replace stops, and whether two stats are of one file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace platform {

// I/O results. Every other failure is kIoErrnoBase + errno, so it can never
// be taken for one of the categories the retry loops decide on.
inline constexpr int kIoOk = 0;
inline constexpr int kIoFileNotFound = 2;
inline constexpr int kIoPathNotFound = 3;
inline constexpr int kIoAccessDenied = 5;
inline constexpr int kIoInvalidAccess = 12;  // share-mode access bits other than 0, 1, 2
inline constexpr int kIoSharingViolation = 163;
// A replace refused at a symbolic link that another user may have planted
// (see LinkIsTrusted); no retry changes it.
inline constexpr int kIoUntrustedLink = 900;
inline constexpr int kIoErrnoBase = 1000;

int IoResultFromErrno(int error);
// The other way: the errno a result stands for (EACCES for every refusal);
// 0 for kIoOk and for the categories no errno stands for.
int ErrnoFromIoResult(int result);
// Words for a result, for messages ("access denied", strerror for the rest).
std::string IoResultText(int result);

// Share-mode byte in the DOS layout: bits 0-2 access (0 read, 1 write,
// 2 read/write), bits 4-6 sharing (1 deny all, 2 deny write, 3 deny read,
// 4 deny none; 0, compatibility mode, is taken as deny none).
struct ShareMode {
  bool read = false;
  bool write = false;
  bool deny_read = false;
  bool deny_write = false;
};
// False when the access bits are not 0, 1 or 2.
bool DecodeShareMode(std::uint8_t mode, ShareMode& out);

// The first symbolic link on the way from a path to its file that a
// replace may not follow.
struct UntrustedLink {
  std::string link;
  uid_t owner = 0;
};

// Whether two stats are of one file.
inline bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace platform
