// The run of kestrel: banner, usage, the shared opens, the loop, the end.
#include <exception>
#include <new>
#include <optional>
#include <span>
#include <string>

#include "indexer/kestrel.h"
#include "base/files.h"
#include "platform/dos_file.h"

namespace kestrel {
namespace {

// Code page 437 texts: \xFE is the block "■", \xC4 the rule "─".
void WriteBanner(Console& out) {
  out.Line("Norvane " + std::string(kVersion) + " Companion utility - Telegard user indexing system");
  out.Line("Builds USERSIDX.BBS, a RemoteAccess style user index, from Telegard's USERS.IDX");
  out.Line(std::string(79, '\xC4'));
}

constexpr std::string_view kUsage[] = {
    "",
    " Usage   : KESTREL.EXE <path_to_USERS.IDX> <norvane_path>",
    " Install : Until Norvane 3.0 comes out, you can get it to work with Telegard",
    "           by following these simple steps.",
    "",
    "   1. Run KESTREL often, this creates a RemoteAccess compatible user index",
    "",
    "   2. Tell NorvCfg that you are using a RemoteAccess user base, and enter",
    "      the path where you created the USERSIDX.BBS file, but replace the name",
    "      with USERS.BBS instead.. for example:",
    "",
    "      If you created C:\\NORVANE\\USERSIDX.BBS using the KESTREL program, you'd",
    "      enter C:\\NORVANE\\USERS.BBS in NorvCfg",
    "",
    "   3. Make sure that you do NOT have a USERS.BBS file in the same path as",
    "      the USERSIDX.BBS file or you will get a run-time error.  Also, you",
    "      will not be able to use the flag restricts or posting limit features.",
};

// After the usage, for --help only.
constexpr std::string_view kHelp[] = {
    "",
    " Options : --help     shows this text",
    "           --version  shows the version of KESTREL",
    "           --quiet    writes nothing to standard output (given with the paths)",
    "",
    " <path_to_USERS.IDX> is the USERS.IDX file or the directory that holds it;",
    " <norvane_path> is the directory in which USERSIDX.BBS is written. A path",
    " that begins with - is given as ./-path. A symbolic link on either path is",
    " followed only when it is yours or root's, in a directory no other user can",
    " write.",
    "",
    " The lines of the run go to standard output; failures, warnings and usage",
    " errors to standard error, with --quiet too. A warning (no users, a name",
    " length above 36, control characters in a name, an empty name, a part of a",
    " record at the end) leaves the exit code 0.",
    "",
    " Exit codes: 0 done, 1 a file could not be opened, read, created or written",
    "             (the previous USERSIDX.BBS is then kept), 2 wrong arguments.",
};

constexpr std::uint8_t kInputShare = base::ShareReadDenyNone;
constexpr std::uint8_t kOutputShare = base::ShareReadWriteDenyAll;

class SharedFileReader : public RecordReader {
 public:
  explicit SharedFileReader(base::SharedFile& f) : f_(f) {}
  bool Read(std::uint8_t* buffer, std::size_t max_records, std::size_t& records) override {
    std::size_t partial = 0;
    if (!base::ReadRecords(f_, buffer, max_records, records, &partial)) return false;
    // Only the read that meets the end comes back short of whole records.
    if (records > 0 || partial > 0) trailing_ = partial;
    return true;
  }
  std::size_t TrailingBytes() const override { return trailing_; }
  int LastError() const override { return f_.file.LastError(); }

 private:
  base::SharedFile& f_;
  std::size_t trailing_ = 0;
};

class SharedFileWriter : public RecordWriter {
 public:
  explicit SharedFileWriter(base::SharedFile& f) : f_(f) {}
  bool Write(const std::uint8_t* buffer, std::size_t records) override {
    return base::WriteRecords(f_, buffer, records);
  }

 private:
  base::SharedFile& f_;
};

// Failures and warnings go to standard error, after what standard output
// holds so far, so that a run from cron or with its output sent away still
// reports them.
void Report(Console& out, Console& err, std::string_view text, const std::string& path,
            std::string_view after) {
  out.Flush();
  err.LineWithPath(text, path, after);
  err.Flush();
}

// A refused link is named with its owner: the one who may have planted it.
std::string ResultText(const std::string& path, int result) {
  if (result == platform::kIoUntrustedLink)
    if (const std::optional<platform::UntrustedLink> link = platform::FindUntrustedLink(path))
      return link->link + " is a symbolic link owned by " + platform::UserName(link->owner) +
             ", not followed: only a link of this user or root, in a directory no other user "
             "can write, is";
  return platform::IoResultText(result);
}

void Fail(Console& out, Console& err, std::string_view text, const std::string& path, int result,
          std::string_view note = {}) {
  Report(out, err, text, path, " (" + ResultText(path, result) + ")" + std::string(note));
}

constexpr std::string_view kIndexKept = "; the previous index is unchanged";

void WarnOfTrailingBytes(Console& out, Console& err, const std::string& path, std::size_t bytes) {
  Report(out, err,
         " \xFE Warning: ignored " + std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes") +
             " at the end of ",
         path, " (not a whole record)");
}

// What ended the indexing by an exception, for its message.
std::string FailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unexpected error";
  }
}

// " ■ Warning: record 12 of <path>: <what>", or with several records
// " ■ Warning: 3 records of <path>, the first record 12: <what>".
void WarnOfRecords(Console& out, Console& err, const std::string& path, const RecordTally& tally,
                   std::string_view what) {
  if (tally.count == 0) return;
  const std::string first = std::to_string(tally.first);
  if (tally.count == 1)
    Report(out, err, " \xFE Warning: record " + first + " of ", path, ": " + std::string(what));
  else
    Report(out, err, " \xFE Warning: " + std::to_string(tally.count) + " records of ", path,
           ", the first record " + first + ": " + std::string(what));
}

// What the index was made of that a sysop should know; the index itself is
// made as always.
void WarnOfInput(Console& out, Console& err, const std::string& path, const IndexOutcome& outcome,
                 std::size_t trailing_bytes) {
  if (trailing_bytes > 0) WarnOfTrailingBytes(out, err, path, trailing_bytes);
  if (outcome.names == 0)
    Report(out, err, " \xFE Warning: no users in ", path, " (the index is empty)");
  WarnOfRecords(out, err, path, outcome.tallies.long_lengths,
                "name length above 36, cut to 36 characters");
  WarnOfRecords(out, err, path, outcome.tallies.control_names, "control characters in the name");
  WarnOfRecords(out, err, path, outcome.tallies.empty_names,
                "empty name (no characters but blanks), indexed as the hash of no bytes");
}

void Lines(Console& out, std::span<const std::string_view> lines) {
  for (std::string_view line : lines) out.Line(line);
}

bool IsOption(std::string_view argument) { return argument.size() > 1 && argument[0] == '-'; }

// What is wrong with the arguments of an indexing run: a text around the
// argument it is about, which is written as it came.
struct UsageError {
  std::string before;
  std::string_view argument;
  std::string after;
  bool found() const { return !before.empty() || !argument.empty(); }
};
// An indexing run's arguments: the two paths, and --quiet anywhere among them.
struct CommandLine {
  std::vector<std::string_view> paths;
  bool quiet = false;
  UsageError error;
};
CommandLine ReadCommandLine(const std::vector<std::string_view>& arguments) {
  CommandLine line;
  for (std::string_view argument : arguments) {
    if (argument == "--help" || argument == "--version") {
      line.error = {"", argument, " stands alone"};
      return line;
    }
    if (argument == "--quiet") {
      line.quiet = true;
    } else if (IsOption(argument)) {
      line.error = {"unknown option ", argument, ""};
      return line;
    } else {
      line.paths.push_back(argument);
    }
  }
  if (line.paths.size() != 2)
    line.error = {"two paths are needed, " + std::to_string(line.paths.size()) + " given", {}, ""};
  return line;
}

}  // namespace

int Run(const std::vector<std::string_view>& arguments, Console& out, Console& err,
        const IndexOptions& options) {
  // The options count only alone.
  if (arguments.size() == 1 && arguments[0] == "--version") {
    out.Line("kestrel " + std::string(kVersion));
    out.Flush();
    return kExitOk;
  }
  if (arguments.size() == 1 && arguments[0] == "--help") {
    WriteBanner(out);
    Lines(out, kUsage);
    Lines(out, kHelp);
    out.Flush();
    return kExitOk;
  }
  const CommandLine line = ReadCommandLine(arguments);
  // A usage error goes where a run from cron still reports it.
  if (const UsageError& error = line.error; error.found()) {
    WriteBanner(err);
    Lines(err, kUsage);
    err.Line("");
    err.LineWithPath(" \xFE Usage error: " + error.before, error.argument, error.after);
    err.Flush();
    return kExitUsage;
  }
  // Quiet, the run's own lines go nowhere; its warnings and failures still
  // go to standard error.
  Console nowhere(Console::kNowhere, false);
  Console& lines = line.quiet ? nowhere : out;
  if (lines.terminal()) lines.ClearScreen();
  WriteBanner(lines);

  // Root runs it from cron on directories that other users may share: no
  // link on either path leads anywhere unless it is trusted, neither to a
  // file that is read and printed nor to a place that is written.
  const platform::ScopedLinkRule every_link(platform::LinkRule::EveryLink);
  const Paths paths = MakePaths(line.paths[0], line.paths[1]);
  // What killed runs left beside the index goes at every start.
  platform::RemoveStaleTempFiles(paths.output);
  base::SharedFile input, output;
  if (const base::OpenOutcome opened =
          base::OpenShared(input, paths.input, base::kModeRead, kInputRecordSize, kInputShare);
      !opened) {
    Fail(lines, err, " \xFE Cannot open ", paths.input, opened.result);
    return kExitFailure;
  }
  if (const base::OpenOutcome opened =
          base::OpenShared(output, paths.output, base::kModeReplace, kOutputRecordSize, kOutputShare);
      !opened) {
    Fail(lines, err, " \xFE Cannot create ", paths.output, opened.result);
    base::CloseShared(input);
    return kExitFailure;
  }
  PreviousIndex previous(paths.output);
  lines.Line(" \xFE Scanning user records...");
  SharedFileReader reader(input);
  const int code = BuildIndex(reader, output, paths, lines, err, options);
  base::CloseShared(input);
  // After "Completed": the index is replaced, only the old blocks are left.
  if (code == kExitOk && options.free_previous_in_background) previous.CloseInBackground();
  return code;
}

int BuildIndex(RecordReader& input, base::SharedFile& output, const Paths& paths, Console& out,
               Console& err, const IndexOptions& options) {
  SharedFileWriter writer(output);
  IndexOutcome outcome;
  try {
    outcome = IndexUsers(input, writer, out, options);
  } catch (...) {
    output.file.Discard();
    Report(out, err, " \xFE Cannot build ", paths.output,
           " (" + FailureText(std::current_exception()) + ")" + std::string(kIndexKept));
    return kExitFailure;
  }
  if (outcome.read_failed || outcome.write_failed) {
    // The new index is dropped whole: the previous one stays as it was.
    const bool reading = outcome.read_failed;
    const int result = reading ? input.LastError() : output.file.LastError();
    output.file.Discard();
    Fail(out, err, reading ? " \xFE I/O error reading " : " \xFE I/O error writing ",
         reading ? paths.input : paths.output, result, kIndexKept);
    return kExitFailure;
  }
  WarnOfInput(out, err, paths.input, outcome, input.TrailingBytes());
  // The index takes the old one's place here; only then is the run complete.
  if (!base::CloseShared(output)) {
    Fail(out, err, " \xFE I/O error writing ", paths.output, output.file.LastError(), kIndexKept);
    return kExitFailure;
  }
  out.Line(" \xFE Completed (" + std::to_string(outcome.names) + " names indexed)");
  out.Flush();
  return kExitOk;
}

}  // namespace kestrel
