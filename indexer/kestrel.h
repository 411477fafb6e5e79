// kestrel: builds the RemoteAccess-style user index USERSIDX.BBS (one
// CRC-32 of the upper-cased name per user) from a Telegard USERS.IDX.
// The program's pieces, for main.cpp and the tests.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"

namespace kestrel {

inline constexpr std::string_view kVersion = "2.6";

inline constexpr std::size_t kInputRecordSize = 39;  // length byte, 36 characters, 2 more
inline constexpr std::size_t kMaxNameLength = 36;
inline constexpr std::size_t kOutputRecordSize = 8;  // name hash, handle hash
inline constexpr std::uint32_t kHandleHash = 0xFFFFFFFF;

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
// regular file or ends in that name in any case (then found in its
// directory ignoring case), and otherwise the directory that holds it.
Paths MakePaths(std::string_view input_argument, std::string_view output_directory);

// --- one record ---

// UpperStr(TrimStr(name)) of an input record.
struct PreparedName {
  // The name, then room for copies of a whole field from any point in it,
  // which also covers the whole blocks its CRC and its preparing read.
  std::uint8_t text[2 * kMaxNameLength];
  std::size_t length;
  std::uint64_t glyphs;  // bit i: text[i] is no printable ASCII, so several bytes in UTF-8
  bool control;          // holds a control byte (below 32, or 127)
  bool long_length;      // a length byte above 36, which counts as 36
};
void PrepareName(const std::uint8_t* record, PreparedName& name);
// Tests: false prepares names as a processor without 512-bit vectors does;
// true does it with them where there are. Returns the previous setting.
bool UseWideVectors(bool use);
// The same one byte after the other, as on a machine without vectors: the
// way of the longest names, and the reference of the tests.
void PrepareNameBytewise(const std::uint8_t* record, PreparedName& name);
// The output record of a prepared name: its CRC-32 (initial value
// 0xFFFFFFFF, no final inversion), then kHandleHash, little-endian.
void EncodeRecord(const PreparedName& name, std::uint8_t* out);

// " ■ Indexed ", the name and a line end, in UTF-8.
inline constexpr std::string_view kIndexedPrefix = " \xE2\x96\xA0 Indexed ";
// A glyph is at most three bytes.
inline constexpr std::size_t kLongestIndexedLine = kIndexedPrefix.size() + 3 * kMaxNameLength + 1;
// Writes the progress line of a name at out, touching no more than
// kLongestIndexedLine bytes there; returns its length.
std::size_t FormatIndexedLine(const PreparedName& name, char* out);

// --- console lines ---

// Plain lines of code page 437 text, buffered and written as UTF-8.
class Console {
 public:
  // A descriptor for lines that go nowhere (--quiet).
  static constexpr int kNowhere = -1;
  // terminal: clear the screen first.
  Console(int fd, bool terminal);
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  bool terminal() const { return terminal_; }
  // Lines given to it go nowhere: none need be made.
  bool discards() const { return fd_ == kNowhere; }
  void ClearScreen();
  // text (code page 437) and a line end.
  void Line(std::string_view text);
  // text (code page 437) followed by host bytes (a path) as they are.
  void LineWithPath(std::string_view text, std::string_view path, std::string_view after = {});
  // Lines already in UTF-8, written at once after what is buffered.
  void WriteLines(std::string_view utf8);
  void Flush();
  // False once a write to the descriptor failed; later lines are dropped.
  bool ok() const { return ok_; }

 private:
  void AppendCp437(std::string_view text);
  void AppendRaw(std::string_view bytes);

  int fd_;
  bool terminal_;
  bool ok_ = true;
  std::string buffer_;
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
  // The I/O result of the Read that failed, for the message.
  virtual int LastError() const = 0;
};

// Called by one thread at a time, in input order.
class RecordWriter {
 public:
  virtual ~RecordWriter() = default;
  virtual bool Write(const std::uint8_t* buffer, std::size_t records) = 0;
};

// Input records of one kind that a warning names: how many there are and
// the number of the first (from 1).
struct RecordTally {
  std::uint64_t count = 0;
  std::uint64_t first = 0;  // 0 while count is 0
  void Add(std::uint64_t record) {
    if (count++ == 0) first = record;
  }
  // The records of a later run of input records, numbered from 1 there,
  // whose first record here is offset + 1.
  void Add(const RecordTally& later, std::uint64_t offset) {
    if (later.count == 0) return;
    if (count == 0) first = offset + later.first;
    count += later.count;
  }
};

// The records of each kind that a warning names.
struct InputTallies {
  RecordTally long_lengths;   // a length byte above 36
  RecordTally control_names;  // a control byte in the name
  RecordTally empty_names;    // no name: no bytes, or blanks only
  void Add(const InputTallies& later, std::uint64_t offset) {
    long_lengths.Add(later.long_lengths, offset);
    control_names.Add(later.control_names, offset);
    empty_names.Add(later.empty_names, offset);
  }
};

// The output records and progress lines of count input records, one after
// the other at index and at lines (none when lines is null), with the
// records a warning names (numbered from 1) added to the tallies. Returns
// the bytes of the lines.
std::size_t IndexRecords(const std::uint8_t* input, std::size_t count, std::uint8_t* index,
                         char* lines, InputTallies& tallies);

struct IndexOutcome {
  std::uint64_t names = 0;
  bool read_failed = false;
  bool write_failed = false;
  InputTallies tallies;
};

// The cores this process may run on (its CPU affinity, at most
// std::thread::hardware_concurrency), at least 1.
unsigned UsableCores();

// Four workers keep the serial reading and writing busy; more only contend
// for the slices and the lock (with the default slices on 15 cores, six
// workers were a fifth slower than four).
inline constexpr unsigned kMostWorkers = 4;

// How the records are shared out: the input is read in slices of
// consecutive records, each prepared by one worker. The slices in flight
// are a fixed number, so the memory is flat: with the defaults at most
// 6 * 4096 records of 39 bytes in, 8 out and a line of at most 122, about
// 4 MB, at any input size. There are never more workers than slices.
// A lone worker has one slice in flight, by default of 16384 records
// (under 3 MB): the file system takes larger writes for less per byte
// (a run of a million names on one core takes a twentieth less).
inline constexpr std::size_t kSliceRecords = 4096;
inline constexpr std::size_t kLoneWorkerSliceRecords = 4 * kSliceRecords;
struct IndexOptions {
  unsigned workers = std::min(UsableCores(), kMostWorkers);  // 1: all on the calling thread
  std::size_t slice_records = workers == 1 ? kLoneWorkerSliceRecords : kSliceRecords;
  std::size_t slices_in_flight = 6;
  // Leave the freeing of the replaced index to a detached process (see
  // PreviousIndex). The program does; a caller that runs many indexings in
  // one process, such as a test, need not fork for each.
  bool free_previous_in_background = false;
};

// One output record per input record, in the same order, and a progress
// line per name, whatever the workers and slices (none for a progress
// console that discards them). Stops at the first I/O error: a read error
// after the slices read before it are written, a write error at once. An
// exception in any worker stops them all; once every helper thread is
// joined it is thrown again here, on the calling thread.
IndexOutcome IndexUsers(RecordReader& input, RecordWriter& output, Console& progress,
                        const IndexOptions& options = {});

// The file an index replaces, held open from before the replacement. Once
// it is replaced, this is the last reference to its data, and freeing the
// blocks can cost milliseconds per megabyte (a file system mounted with
// discard); CloseInBackground hands that to a detached grandchild, which
// holds nothing else of the program's, so nobody waits for it. Without the
// call the destructor closes it here.
class PreviousIndex {
 public:
  explicit PreviousIndex(const std::string& path);  // nothing held when there is none
  ~PreviousIndex();
  PreviousIndex(const PreviousIndex&) = delete;
  PreviousIndex& operator=(const PreviousIndex&) = delete;
  bool held() const { return fd_ >= 0; }
  void CloseInBackground();

 private:
  int fd_;
};

// --- the program ---

// The whole run for the command-line arguments: progress, usage and version
// on out, failures and warnings on err. Returns the exit code.
int Run(const std::vector<std::string_view>& arguments, Console& out, Console& err,
        const IndexOptions& options = {});

// The run once both files are open: the index of input is written into
// output (opened "W" on paths.output), which then replaces the previous
// index; every failure, an exception of the indexing among them, leaves
// the previous index as it was. Returns the exit code.
int BuildIndex(RecordReader& input, base::SharedFile& output, const Paths& paths, Console& out,
               Console& err, const IndexOptions& options);

}  // namespace kestrel
