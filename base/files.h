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

// Retries after the first attempt: an open makes at most 31 attempts. A
// termination signal during a retry's pause ends the program at once
// (platform::HonourTerminationSignal) in a program that has the
// termination handlers.
inline constexpr std::uint16_t RetryCount = 30;
// The first attempts that follow one another without a pause.
inline constexpr int kAttemptsWithoutPause = 5;
inline constexpr int kRetryPauseMs = 500;

// Share modes in the DOS open-mode layout.
inline constexpr std::uint8_t ShareReadDenyNone = 0x40;
inline constexpr std::uint8_t ShareReadWriteDenyNone = 0x42;
inline constexpr std::uint8_t ShareReadWriteDenyAll = 0x12;
inline constexpr std::uint8_t ShareReadDenyWrite = 0x20;

// What an open did, for the caller to decide on; true when the file is open.
struct OpenOutcome {
  // The I/O result of the last attempt.
  int result = platform::kIoFileNotFound;
  // The attempts made: 0 when the open was refused before the first (an
  // empty name or mode, an unknown kind), with kIoFileNotFound.
  int attempts = 0;
  // Rule E found the file read-only: from the second attempt on it was
  // opened for reading alone (ShareReadDenyWrite).
  bool fell_back_to_read_only = false;

  explicit operator bool() const { return result == platform::kIoOk; }
};

// Told before each pause of an open's retries with the outcome so far (the
// attempts made and the result of the last), so that a program can say
// what it waits for.
using RetryPauseHook = void (*)(const OpenOutcome& so_far);

// Sets the hook for its lifetime, then the one before it again; nullptr
// tells nobody.
class ScopedRetryPauseHook {
 public:
  explicit ScopedRetryPauseHook(RetryPauseHook hook);
  ~ScopedRetryPauseHook();
  ScopedRetryPauseHook(const ScopedRetryPauseHook&) = delete;
  ScopedRetryPauseHook& operator=(const ScopedRetryPauseHook&) = delete;

 private:
  RetryPauseHook previous_;
};

// Makes attempt, an I/O result, again as an open retries a file in use: with
// the same pauses, the hook told before each, while it gives
// kIoSharingViolation and at most RetryCount times more. The outcome tells
// as for an open.
OpenOutcome RetryWhileInUse(const std::function<int()>& attempt);

// A record file: the record size is fixed when it is opened.
struct SharedFile {
  platform::DosFile file;
  std::uint16_t record_size = 1;
};

// The open modes in use, by their letters: the open kind and, for a record
// file, the read-only rule.
inline constexpr std::string_view kModeRead = "R";
// A read-only file is opened for reading alone.
inline constexpr std::string_view kModeReadAllowReadOnly = "RE";
// Creates the file, or replaces it whole when it is closed.
inline constexpr std::string_view kModeReplace = "W";
inline constexpr char kTextModeRead = 'R';

// mode: first letter R, W, A, N or X (the open kind), optional second
// letter E or F (the read-only rule); case is ignored. "W" first removes
// what replaces of the same name left behind when their process was killed
// (platform::RemoveStaleTempFiles).
OpenOutcome OpenShared(SharedFile& f, std::string_view name, std::string_view mode,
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
OpenOutcome OpenSharedText(SharedTextFile& f, std::string_view name, char mode,
                           std::uint8_t share_mode);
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
