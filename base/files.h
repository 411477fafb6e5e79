// Shared opens of files that other programs may hold open at the same time
// (a DOS share mode and a bounded retry), the small file queries built on
// them, and the program's own directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/dos_file.h"

namespace base {

// Retries after the first attempt: an open makes at most 31 attempts.
inline constexpr std::uint16_t RetryCount = 30;
// The first attempts that follow one another without a pause.
inline constexpr int kAttemptsWithoutPause = 5;
inline constexpr int kRetryPauseMs = 500;

// Share modes in the DOS open-mode layout.
inline constexpr std::uint8_t ShareReadDenyNone = 0x40;
inline constexpr std::uint8_t ShareReadWriteDenyNone = 0x42;
inline constexpr std::uint8_t ShareReadWriteDenyAll = 0x12;
inline constexpr std::uint8_t ShareReadDenyWrite = 0x20;

// The process-wide current file mode, set by every open.
extern std::uint8_t FileMode;

// What the last OpenShared or OpenSharedText did: the attempts it made (0
// when it failed before the first) and the I/O result of the last one, for
// tests and for messages that give a reason.
extern int LastOpenAttempts;
extern int LastOpenResult;

// Told before each pause of an open's retries, with the number of the
// attempt about to be made, so that a program can say what it waits for.
using RetryPauseHook = void (*)(int attempt);
// nullptr tells nobody. Returns the hook that was set before.
RetryPauseHook SetRetryPauseHook(RetryPauseHook hook);

// Makes attempt, an I/O result, again as an open retries a file in use: with
// the same pauses, the hook told before each, while it gives
// kIoSharingViolation and at most RetryCount times more. Returns its last
// result; LastOpenAttempts and LastOpenResult tell as for an open.
int RetryWhileInUse(const std::function<int()>& attempt);

// A record file: the record size is fixed when it is opened.
struct SharedFile {
  platform::DosFile file;
  std::uint16_t record_size = 1;
};

// mode: first letter R, W, A, N or X (the open kind), optional second
// letter E or F (the read-only rule); case is ignored. "W" first removes
// what replaces of the same name left behind when their process was killed
// (platform::RemoveStaleTempFiles).
bool OpenShared(SharedFile& f, std::string_view name, std::string_view mode,
                std::uint16_t record_size, std::uint8_t share_mode);
// True when the close reported no error. For a file opened with "W" this is
// where the new content replaces the old file; false leaves the old file.
bool CloseShared(SharedFile& f);

// Reads up to count whole records; records_read tells how many came. A
// trailing part shorter than a record is not delivered. False on an I/O error.
// partial_bytes, when given, receives the size of that trailing part (0
// unless this read met the end of the file inside a record).
bool ReadRecords(SharedFile& f, void* buffer, std::size_t count, std::size_t& records_read,
                 std::size_t* partial_bytes = nullptr);
// Writes count records; false on an I/O error (the file is then not
// replaced when it is closed).
bool WriteRecords(SharedFile& f, const void* buffer, std::size_t count);

// A line-oriented text file.
struct SharedTextFile {
  platform::DosFile file;
  char kind = 0;
  std::string buffer;
  std::size_t position = 0;
  bool at_end = false;  // end of the file, or a Ctrl-Z was read
  bool error = false;
  bool at_start = true;     // nothing read yet: a byte order mark may come
  bool after_cr = false;    // the last line ended at a CR: an LF next is its pair
};

// mode: R (read), W (create or truncate), A (append), X (make sure it
// exists, then append).
bool OpenSharedText(SharedTextFile& f, std::string_view name, char mode, std::uint8_t share_mode);
bool CloseSharedText(SharedTextFile& f);

// The next line, without its line end: CR LF, LF or a lone CR, so that texts
// from DOS, Unix and old Macintosh machines read alike. A UTF-8 byte order
// mark at the very start of the file is skipped. At most max_chars
// characters are kept; the rest of a longer line is skipped. A Ctrl-Z byte
// ends the text. False at the end of the text or on a read error (f.error
// tells which).
bool ReadLine(SharedTextFile& f, std::string& line, std::size_t max_chars);
// Writes text and a CR LF line end; false on an I/O error.
bool WriteLine(SharedTextFile& f, std::string_view text);

// True for an existing file or directory, a file held by another program,
// and a pattern with ? or * that matches any entry.
bool FileExists(std::string_view name);
bool CreateEmptyFile(std::string_view name);
// Size in bytes; 0 when the file cannot be opened.
std::int32_t FileSizeOf(std::string_view name);

// Directory of the running program (host path, ending in "/"); the current
// directory when the program's path has none.
std::string ProgramDir();

}  // namespace base
