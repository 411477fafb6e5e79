/*
 * Opens files that other programs may hold at the same time, retrying with pauses, and reads and
 * writes them as fixed-size records or as lines of text. OpenShared and OpenSharedText turn a mode
 * letter into a Kind and hand it to RetryLoop, which calls Attempt until an open succeeds, fails
 * for good or runs out of tries. Text passes through the buffer in SharedTextFile: FillText loads
 * it for ReadLine, FlushText empties it for WriteLine. A writer must end with CloseSharedText,
 * which writes the last lines and reports earlier errors.
 */
#include "base/files.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <utility>

#include "base/text.h"
#include "platform/clock.h"
#include "platform/exit.h"

namespace base {

namespace {

// Shared by all opens in the process and not locked; null means that nobody is told of a pause.
RetryPauseHook retry_pause_hook = nullptr;

using platform::DosFile;
using platform::OpenKind;

constexpr std::size_t kTextBlock = 64 * 1024;
constexpr char kCtrlZ = 0x1A;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

enum class Kind { Read, Write, Append, New };
enum class AttributeRule { None, FallBackToDenyWrite, Fail };

struct KindLetter {
  char letter;
  Kind kind;
  std::uint8_t text_access;  // the fixed access of a text open of this kind
};
constexpr KindLetter kRecordKinds[] = {
    {'R', Kind::Read, 0}, {'W', Kind::Write, 1}, {'A', Kind::Append, 1}, {'N', Kind::New, 1}};
constexpr KindLetter kTextKinds[] = {
    {'R', Kind::Read, 0}, {'W', Kind::Write, 1}, {'A', Kind::Append, 1}};

// The kind of letter; "X" makes sure the file exists first and is then "A".
template <std::size_t N>
const KindLetter* FindKind(const KindLetter (&kinds)[N], char letter, std::string_view name) {
  // CreateEmptyFile comes back through OpenShared and this function with kModeReplace, so it runs
  // only for a name that FileExists denies. The letter then becomes A, which both tables hold.
  if (letter == 'X') {
    if (!FileExists(name)) CreateEmptyFile(name);
    letter = 'A';
  }
  for (const KindLetter& k : kinds)
    if (k.letter == letter) return &k;
  return nullptr;
}

int Attempt(DosFile& file, const std::string& name, Kind kind, std::uint8_t share_mode) {
  switch (kind) {
    case Kind::Read:
      return file.Open(name, OpenKind::Existing, share_mode);
    case Kind::Write:
      return file.Open(name, OpenKind::Replace, share_mode);
    case Kind::Append:
      return file.Open(name, OpenKind::Append, share_mode);
    case Kind::New: {
      // A probe: only a missing file goes on to CreateNew. Any other result, success included, is
      // reported as kIoFileNotFound, which Final takes as the last word, so RetryLoop does not try
      // again.
      const int test = file.Open(name, OpenKind::Existing, share_mode);
      if (test == platform::kIoFileNotFound)
        return file.Open(name, OpenKind::CreateNew, share_mode);
      file.Discard();
      return platform::kIoFileNotFound;
    }
  }
  return platform::kIoInvalidAccess;
}

void PauseBefore(const OpenOutcome& so_far) {
  if (so_far.attempts < kAttemptsWithoutPause) return;  // the next is one of the first
  if (retry_pause_hook) retry_pause_hook(so_far);
  platform::TheClock().PauseMs(kRetryPauseMs);
  // A termination signal that came during the pause (which it ended) ends
  // the program here, as it would in a key wait: nothing is open between
  // two attempts.
  platform::HonourTerminationSignal();
}

// Results that no retry can change.
bool Final(int result) {
  // Access denied and sharing violations are left out, so RetryLoop tries those again.
  return result == platform::kIoFileNotFound || result == platform::kIoPathNotFound ||
         result == platform::kIoUntrustedLink;
}

// The attempt loop shared by record and text opens, with share_mode the mode
// each attempt opens with (rule E may change it). Text opens make the
// attribute read of attempt 2 too, but only for what can never turn into a
// file (a directory, FIFO or device), so that they do not spend thirteen
// seconds retrying one; the read-only rules are the record opens' alone.
OpenOutcome RetryLoop(DosFile& file, const std::string& name, Kind kind, std::uint8_t share_mode,
                      AttributeRule rule, bool check_read_only) {
  OpenOutcome outcome;
  for (;;) {
    PauseBefore(outcome);
    ++outcome.attempts;
    // Read once, and only after a first failure, so an open that succeeds at once does not pay for
    // it. The early returns below leave attempts at 2 although the second open was never made.
    if (outcome.attempts == 2) {
      const platform::FileAttributes a = platform::GetAttributes(name);
      if (a.directory || (a.exists && !a.regular)) {
        outcome.result = platform::kIoAccessDenied;
        return outcome;
      }
      if (check_read_only && a.read_only) {
        if (rule == AttributeRule::Fail) {
          outcome.result = platform::kIoAccessDenied;
          return outcome;
        }
        if (rule == AttributeRule::FallBackToDenyWrite) {
          // Stays in force for all later attempts, and the flag stays set even if they fail too.
          share_mode = ShareReadDenyWrite;
          outcome.fell_back_to_read_only = true;
        }
      }
    }
    outcome.result = Attempt(file, name, kind, share_mode);
    // Tested after the attempt is counted, so there are up to RetryCount + 1 attempts.
    if (outcome.result == platform::kIoOk || Final(outcome.result) || outcome.attempts > RetryCount)
      return outcome;
  }
}

void SweepBeforeReplace(const KindLetter& kind, std::string_view name) {
  // Done once before the retry loop, not at each attempt.
  if (kind.kind == Kind::Write) platform::RemoveStaleTempFiles(std::string(name));
}

}  // namespace

// Scopes must end in the reverse order of their start, since each destructor puts back the hook it
// found.
ScopedRetryPauseHook::ScopedRetryPauseHook(RetryPauseHook hook)
    : previous_(std::exchange(retry_pause_hook, hook)) {}

ScopedRetryPauseHook::~ScopedRetryPauseHook() { retry_pause_hook = previous_; }

// Unlike RetryLoop, this repeats for a sharing violation only. A failed attempt should leave
// nothing open, as PauseBefore may end the program between two attempts.
OpenOutcome RetryWhileInUse(const std::function<int()>& attempt) {
  OpenOutcome outcome;
  for (;;) {
    PauseBefore(outcome);
    ++outcome.attempts;
    outcome.result = attempt();
    if (outcome.result != platform::kIoSharingViolation || outcome.attempts > RetryCount)
      return outcome;
  }
}

OpenOutcome OpenShared(SharedFile& f, std::string_view name, std::string_view mode,
                       std::uint16_t record_size, std::uint8_t share_mode) {
  // Whatever f had open is given up first, even when the name or mode then proves unusable.
  f.file.Discard();
  if (name.empty() || mode.empty()) return {};
  const std::string letters = UpperStr(mode.substr(0, 2));
  const KindLetter* kind = FindKind(kRecordKinds, letters[0], name);
  if (!kind) return {};
  AttributeRule rule = AttributeRule::None;
  if (letters.size() > 1 && letters[1] == 'E') rule = AttributeRule::FallBackToDenyWrite;
  if (letters.size() > 1 && letters[1] == 'F') rule = AttributeRule::Fail;
  SweepBeforeReplace(*kind, name);
  // A size of 0 is accepted here; ReadRecords and WriteRecords refuse it later.
  f.record_size = record_size;
  return RetryLoop(f.file, std::string(name), kind->kind, share_mode, rule, true);
}

bool CloseShared(SharedFile& f) { return f.file.Close() == platform::kIoOk; }

bool ReadRecords(SharedFile& f, void* buffer, std::size_t count, std::size_t& records_read,
                 std::size_t* partial_bytes) {
  records_read = 0;
  if (partial_bytes) *partial_bytes = 0;
  // The division keeps count * record_size below from wrapping round to a small number.
  if (f.record_size == 0 || count > std::numeric_limits<std::size_t>::max() / f.record_size)
    return false;
  std::size_t got = 0;
  if (f.file.Read(buffer, count * f.record_size, got) != platform::kIoOk) return false;
  // A short read happens only at the end of the file: a part of a record
  // left there is no record.
  records_read = got / f.record_size;
  if (partial_bytes) *partial_bytes = got % f.record_size;
  return true;
}

bool WriteRecords(SharedFile& f, const void* buffer, std::size_t count) {
  if (f.record_size == 0 || count > std::numeric_limits<std::size_t>::max() / f.record_size)
    return false;
  return f.file.Write(buffer, count * f.record_size) == platform::kIoOk;
}

OpenOutcome OpenSharedText(SharedTextFile& f, std::string_view name, char mode,
                           std::uint8_t share_mode) {
  // Lines still in the buffer of an earlier writer are dropped, not written: close it with
  // CloseSharedText before opening again.
  f.file.Discard();
  f.kind = 0;
  f.buffer.clear();
  f.position = 0;
  f.at_end = false;
  f.error = false;
  f.at_start = true;
  f.after_cr = false;
  if (name.empty()) return {};
  const char letter = static_cast<char>(UpperChar(static_cast<std::uint8_t>(mode)));
  const KindLetter* kind = FindKind(kTextKinds, letter, name);
  if (!kind) return {};
  SweepBeforeReplace(*kind, name);
  // The text open has a fixed access per kind; the share mode gives the sharing.
  const std::uint8_t text_mode = (share_mode & 0x70) | kind->text_access;
  const OpenOutcome outcome =
      RetryLoop(f.file, std::string(name), kind->kind, text_mode, AttributeRule::None, false);
  // Set only on success; with kind 0, ReadLine and WriteLine refuse to work.
  if (outcome) f.kind = kind->letter;
  return outcome;
}

namespace {

bool FlushText(SharedTextFile& f) {
  if (f.buffer.empty() || f.error) return !f.error;
  // The error sticks: the buffer is dropped, later flushes write nothing and CloseSharedText
  // returns false.
  if (f.file.Write(f.buffer.data(), f.buffer.size()) != platform::kIoOk) f.error = true;
  f.buffer.clear();
  return !f.error;
}

// Reads the next block once the buffer is used up; false at the end or on
// an error.
bool FillText(SharedTextFile& f) {
  f.buffer.resize(kTextBlock);
  f.position = 0;
  std::size_t got = 0;
  if (f.file.Read(f.buffer.data(), f.buffer.size(), got) != platform::kIoOk) {
    f.error = true;
    got = 0;
  }
  f.buffer.resize(got);
  // An error also counts as the end, so that ReadLine stops; f.error tells the two apart.
  if (got == 0) f.at_end = true;
  return got > 0;
}

}  // namespace

bool CloseSharedText(SharedTextFile& f) {
  const bool writer = f.kind == 'W' || f.kind == 'A';
  // Kept apart from the close, so that the file is closed even when the flush fails.
  const bool flushed = !writer || FlushText(f);
  const bool closed = f.file.Close() == platform::kIoOk;
  f.kind = 0;
  f.buffer.clear();
  f.position = 0;
  return flushed && closed && !f.error;
}

bool ReadLine(SharedTextFile& f, std::string& line, std::size_t max_chars) {
  line.clear();
  if (f.kind != 'R') return false;
  bool found_line = false;
  for (;;) {
    if (f.position >= f.buffer.size()) {
      if (f.at_end || !FillText(f)) break;
    }
    if (f.at_start) {
      f.at_start = false;
      if (std::string_view(f.buffer).starts_with(kByteOrderMark)) f.position += kByteOrderMark.size();
      // Back to the top, as a file of the mark alone has now used up its buffer.
      continue;
    }
    // The line feed of a CR LF pair is skipped only when more text is wanted, so a pair split
    // between two blocks still ends one line, and a lone CR ends one too.
    if (f.after_cr) {
      f.after_cr = false;
      if (f.buffer[f.position] == '\n') ++f.position;
      continue;
    }
    const char* begin = f.buffer.data() + f.position;
    const char* end = f.buffer.data() + f.buffer.size();
    const char* stop =
        std::find_if(begin, end, [](char c) { return c == '\n' || c == '\r' || c == kCtrlZ; });
    const std::size_t chunk = static_cast<std::size_t>(stop - begin);
    // The rest of an overlong line is read and dropped: with max_chars 5, "abcdefgh" gives "abcde"
    // and the next call starts on the next line.
    if (line.size() < max_chars) line.append(begin, std::min(chunk, max_chars - line.size()));
    // Lets a last line without a line end count as a line.
    if (chunk > 0) found_line = true;
    f.position += chunk;
    // The line goes on in the next block, and line keeps what it has so far.
    if (stop == end) continue;
    if (*stop != kCtrlZ) {
      ++f.position;
      f.after_cr = *stop == '\r';
      found_line = true;
      break;
    }
    // Ctrl-Z: nothing after it is text.
    f.at_end = true;
    // With at_end set and the buffer empty, later calls stop at once. Text before the Ctrl-Z is
    // still returned as a line.
    f.buffer.clear();
    f.position = 0;
    break;
  }
  // After a read error line may hold part of a line, which is not to be used.
  if (f.error) return false;
  return found_line;
}

bool WriteLine(SharedTextFile& f, std::string_view text) {
  if ((f.kind != 'W' && f.kind != 'A') || f.error) return false;
  f.buffer.append(text);
  f.buffer.append("\r\n");
  // True may mean only that the line is buffered; a write error can show at a later call or at the
  // close.
  if (f.buffer.size() >= kTextBlock) return FlushText(f);
  return true;
}

bool FileExists(std::string_view name) {
  if (name.empty()) return false;
  const std::string path(name);
  if (path.find_first_of("?*") != std::string::npos) return platform::AnyEntryMatches(path);
  DosFile file;
  const int result = file.Open(path, OpenKind::Existing, ShareReadDenyNone);
  file.Discard();
  // A file that is there but denied or in use exists too. There is one attempt and no pause.
  return result == platform::kIoOk || result == platform::kIoAccessDenied ||
         result == platform::kIoSharingViolation;
}

bool CreateEmptyFile(std::string_view name) {
  SharedFile f;
  if (!OpenShared(f, name, kModeReplace, 1, ShareReadWriteDenyAll)) return false;
  return CloseShared(f);
}

// Gives 0 for an empty file and also when the open or the size query fails. Sizes past 2147483647
// are given as that number.
std::int32_t FileSizeOf(std::string_view name) {
  SharedFile f;
  if (!OpenShared(f, name, kModeRead, 1, ShareReadDenyNone)) return 0;
  std::int64_t size = 0;
  const bool known = f.file.Size(size) == platform::kIoOk;
  CloseShared(f);
  if (!known) return 0;
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(size, std::numeric_limits<std::int32_t>::max()));
}

std::string ProgramDir() {
  const std::string program = platform::ProgramPath();
  const std::size_t slash = program.rfind('/');
  // The slash is kept, so a program at "/run" gives "/" and not an empty string, which would
  // select the current directory.
  std::string directory = slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
  if (directory.empty()) directory = platform::CurrentDirectory();
  return AddSlash(directory);
}

}  // namespace base
