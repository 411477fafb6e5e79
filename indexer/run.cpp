// The run of kestrel: banner, usage, the shared opens, the loop, the end.
#include <string>

#include "indexer/kestrel.h"
#include "kit/files.h"
#include "platform/dos_file.h"

namespace kestrel {
namespace {

// Code page 437 texts: \xFE is the block "■", \xC4 the rule "─".
constexpr std::string_view kBanner[] = {
    "Norvane 2.6 Companion utility - Telegard user indexing system",
    "Builds USERSIDX.BBS, a RemoteAccess style user index, from Telegard's USERS.IDX",
};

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

constexpr std::uint8_t kInputShare = kit::ShareReadDenyNone;
constexpr std::uint8_t kOutputShare = kit::ShareReadWriteDenyAll;

class SharedFileReader : public RecordReader {
 public:
  explicit SharedFileReader(kit::SharedFile& f) : f_(f) {}
  bool Read(std::uint8_t* buffer, std::size_t max_records, std::size_t& records) override {
    return kit::ReadRecords(f_, buffer, max_records, records);
  }

 private:
  kit::SharedFile& f_;
};

class SharedFileWriter : public RecordWriter {
 public:
  explicit SharedFileWriter(kit::SharedFile& f) : f_(f) {}
  bool Write(const std::uint8_t* buffer, std::size_t records) override {
    return kit::WriteRecords(f_, buffer, records);
  }

 private:
  kit::SharedFile& f_;
};

// Failures go to standard error, after what standard output holds so far,
// so that a run from cron or with its output sent away still reports them.
void Fail(Console& out, Console& err, std::string_view text, const std::string& path, int result,
          std::string_view note = {}) {
  out.Flush();
  err.LineWithPath(text, path, " (" + platform::IoResultText(result) + ")" + std::string(note));
  err.Flush();
}

constexpr std::string_view kIndexKept = "; the previous index is unchanged";

}  // namespace

int Run(const std::vector<std::string_view>& arguments, Console& out, Console& err) {
  if (out.terminal()) out.ClearScreen();
  for (std::string_view line : kBanner) out.Line(line);
  out.Line(std::string(79, '\xC4'));
  if (arguments.size() != 2) {
    for (std::string_view line : kUsage) out.Line(line);
    out.Flush();
    return kExitUsage;
  }

  const Paths paths = MakePaths(arguments[0], arguments[1]);
  kit::SharedFile input, output;
  if (!kit::OpenShared(input, paths.input, "R", kInputRecordSize, kInputShare)) {
    Fail(out, err, " \xFE Cannot open ", paths.input, kit::LastOpenResult);
    return kExitFailure;
  }
  if (!kit::OpenShared(output, paths.output, "W", kOutputRecordSize, kOutputShare)) {
    Fail(out, err, " \xFE Cannot create ", paths.output, kit::LastOpenResult);
    kit::CloseShared(input);
    return kExitFailure;
  }
  out.Line(" \xFE Scanning user records...");

  SharedFileReader reader(input);
  SharedFileWriter writer(output);
  const IndexOutcome outcome = IndexUsers(reader, writer, out);
  if (outcome.read_failed || outcome.write_failed) {
    // The new index is dropped whole: the previous one stays as it was.
    const bool reading = outcome.read_failed;
    const int result = reading ? input.file.LastError() : output.file.LastError();
    output.file.Discard();
    kit::CloseShared(input);
    Fail(out, err, reading ? " \xFE I/O error reading " : " \xFE I/O error writing ",
         reading ? paths.input : paths.output, result, kIndexKept);
    return kExitFailure;
  }
  // The index takes the old one's place here; only then is the run complete.
  if (!kit::CloseShared(output)) {
    const int result = output.file.LastError();
    kit::CloseShared(input);
    Fail(out, err, " \xFE I/O error writing ", paths.output, result, kIndexKept);
    return kExitFailure;
  }
  kit::CloseShared(input);
  out.Line(" \xFE Completed (" + std::to_string(outcome.names) + " names indexed)");
  out.Flush();
  return kExitOk;
}

}  // namespace kestrel
