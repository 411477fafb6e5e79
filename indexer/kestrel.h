// kestrel: builds the RemoteAccess-style user index USERSIDX.BBS (one
// CRC-32 of the upper-cased name per user) from a Telegard USERS.IDX.
// The program's pieces, for main.cpp and the tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

inline constexpr std::size_t kInputRecordSize = 39;  // length byte, 36 characters, 2 more
inline constexpr std::size_t kMaxNameLength = 36;
inline constexpr std::size_t kOutputRecordSize = 8;  // name hash, handle hash
inline constexpr std::uint32_t kHandleHash = 0xFFFFFFFF;
// Records per read: few file operations, a flat and small memory use.
inline constexpr std::size_t kBlockRecords = 2048;

inline constexpr std::string_view kVersion = "2.6";

enum ExitCode { kExitOk = 0, kExitFailure = 1, kExitUsage = 2 };

// --- paths ---

// A directory argument as a host directory: trimmed, "/" appended when
// missing, case kept.
std::string HostDirectory(std::string_view argument);

struct Paths {
  std::string input;   // USERS.IDX, found ignoring case
  std::string output;  // USERSIDX.BBS (an existing other spelling is replaced)
};
// input_argument names the USERS.IDX file itself when it is an existing
// regular file, and otherwise the directory that holds it.
Paths MakePaths(std::string_view input_argument, std::string_view output_directory);

// --- one record ---

// UpperStr(TrimStr(name)) of an input record.
struct PreparedName {
  std::uint8_t text[kMaxNameLength];
  std::size_t length;
  bool plain;  // printable ASCII only, the same in UTF-8
};
// A length byte above 36 counts as 36.
void PrepareName(const std::uint8_t* record, PreparedName& name);
// The output record of a prepared name: its CRC-32 (initial value
// 0xFFFFFFFF, no final inversion), then kHandleHash, little-endian.
void EncodeRecord(const PreparedName& name, std::uint8_t* out);

// --- console lines ---

class BackgroundWriter;

// Plain lines of code page 437 text, written as UTF-8 in large blocks. When
// the lines go to a file or a pipe, full blocks are written on a thread of
// their own, so that the kernel's copy of a large log runs beside the
// indexing rather than after each block.
class Console {
 public:
  // terminal: clear the screen first, show each block's progress at once.
  Console(int fd, bool terminal);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  bool terminal() const { return terminal_; }
  void ClearScreen();
  // text (code page 437) and a line end.
  void Line(std::string_view text);
  // text (code page 437) followed by host bytes (a path) as they are.
  void LineWithPath(std::string_view text, std::string_view path, std::string_view after = {});
  // " ■ Indexed " and a prepared name.
  void IndexedLine(const PreparedName& name);
  // Writes everything buffered and waits until it is written.
  void Flush();
  // False once a write to the descriptor failed; later lines are dropped.
  bool ok() const;

 private:
  void AppendCp437(std::string_view text);
  void AppendRaw(std::string_view bytes);
  void Reserve(std::size_t bytes);
  // Passes the full buffer on to be written, without waiting for the write.
  void HandOver();
  void WriteNow();

  int fd_;
  bool terminal_;
  bool ok_ = true;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  std::unique_ptr<BackgroundWriter> writer_;  // made at the first full buffer
};

// --- the indexing loop ---

class RecordReader {
 public:
  virtual ~RecordReader() = default;
  // Up to max_records whole input records; records = 0 at the end. False on
  // an I/O error.
  virtual bool Read(std::uint8_t* buffer, std::size_t max_records, std::size_t& records) = 0;
  // Bytes after the last whole record, known once the end was read.
  virtual std::size_t TrailingBytes() const { return 0; }
};

class RecordWriter {
 public:
  virtual ~RecordWriter() = default;
  virtual bool Write(const std::uint8_t* buffer, std::size_t records) = 0;
};

struct IndexOutcome {
  std::uint64_t names = 0;
  bool read_failed = false;
  bool write_failed = false;
};

// One output record per input record, in the same order, and a progress
// line per name. Stops at the first I/O error.
IndexOutcome IndexUsers(RecordReader& input, RecordWriter& output, Console& progress,
                        std::size_t block_records = kBlockRecords);

// --- the program ---

// The whole run for the command-line arguments: progress, usage and version
// on out, failures and warnings on err. Returns the exit code.
int Run(const std::vector<std::string_view>& arguments, Console& out, Console& err);

}  // namespace kestrel
