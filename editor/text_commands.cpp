#include "editor/text_commands.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "config/document_layout.h"
#include "config/record_check.h"
#include "config/store.h"
#include "config/table.h"
#include "config/text/document.h"
#include "editor/command_files.h"
#include "editor/text_messages.h"
#include "editor/version_and_exit_codes.h"
#include "base/files.h"
#include "platform/dos_file.h"
#include "platform/fd_io.h"

namespace editor {
namespace {

using config::Event;
using config::StoreEvent;

constexpr std::string_view kStandardStream = "-";
// Far more than the document of any record: the longest, every text full of
// escaped control bytes, stays below 200 KB.
constexpr std::size_t kDocumentLimit = 4 * 1024 * 1024;

void Say(std::string& stream, std::string_view line) {
  stream += "norvcfg: ";
  stream += line;
  stream += '\n';
}

// While the configuration file is waited for, the user learns why: at
// once on a terminal, where someone waits too; otherwise only when the wait
// ends in failure, before the line that says so, since cron mails whatever
// a command writes and a wait that ended well is no news.
struct WaitingLine {
  bool said = false;   // on the terminal, or kept for a failure
  std::string untold;  // kept
};
WaitingLine waiting_line;

void SayWaiting() {
  if (std::exchange(waiting_line.said, true)) return;
  const std::string line =
      "norvcfg: " + LineText({Event::WaitingForSave, config::ConfigPath()}) + "; waiting\n";
  if (isatty(STDERR_FILENO))
    platform::WriteAll(STDERR_FILENO, line);
  else
    waiting_line.untold = line;
}
// Only a file another program really holds is waited for as "in use".
void TellWaiting(const base::OpenOutcome& so_far) {
  if (so_far.result == platform::kIoSharingViolation) SayWaiting();
}
// A wait ended in failure: now it is told.
void SayTheWaitFailed(TextOutput& output) { output.err += std::exchange(waiting_line.untold, {}); }

// Loads the record as the editor does. A file that is there but cannot be
// read is not replaced by anything: false, with the reason told.
bool Load(TextOutput& output) {
  const base::ScopedRetryPauseHook waiting(TellWaiting);
  const bool loaded = config::LoadConfiguration([&](const StoreEvent& event) {
    switch (event.what) {
      case Event::InUse:
        SayTheWaitFailed(output);
        [[fallthrough]];
      case Event::Unreadable:
        Say(output.err, NotLoadedText(event));
        break;
      case Event::IgnoredLines:
        Say(output.err, LineText(event));
        break;
      default:  // the new record, a read-only one: the save tells what it can do
        break;
    }
  });
  // A new record as its save will write it: the defaults leave the counts
  // to the save. A record as it is stored: its revision is raised by a save
  // that writes, not by the load, so that an export imported back changes
  // no byte.
  if (loaded && !config::LoadedAsRecord()) config::RecountTables(config::TheConfig);
  if (loaded && config::LoadedAsRecord()) config::TheConfig.RecordRevision = config::Loaded.stored_revision;
  return loaded;
}

// Loads for a command that saves: the save lock first, held to the end of
// the save, so that the saves of commands run side by side (each setting
// its own value) follow one another and every one is kept.
bool LoadToSave(TextOutput& output) {
  const base::ScopedRetryPauseHook waiting(TellWaiting);
  const bool locked = config::HoldSaveLock([&](const StoreEvent& event) {
    if (event.what == Event::WaitingForSave) SayWaiting();
    if (event.what != Event::InUse) return;
    SayTheWaitFailed(output);
    Say(output.err, NotLoadedText(event));
  });
  return locked && Load(output);
}

std::vector<std::string> Heading() {
  std::vector<std::string> heading = {"norvcfg " + std::string(ProgramVersion) + " (Norvane Setup): " +
                                      config::ConfigPath()};
  if (config::Loaded.from == config::LoadedFrom::NoFile)
    heading.push_back("There is no such file: these are the built-in defaults.");
  else if (config::Loaded.from == config::LoadedFrom::OtherFile)
    heading.push_back("Imported from the keyword text in that file.");
  heading.push_back("Read back with norvcfg --import; a key left out keeps its value.");
  return heading;
}

bool ReadDocument(const std::string& name, std::string& document, TextOutput& output) {
  auto too_long = [&] {
    Say(output.err, name + " is longer than any document of the configuration");
    return false;
  };
  const CommandFile file = CommandFileNamed(name, FileUse::Read);
  if (file.kind != CommandFile::Kind::File) {
    const int error = ReadWhole(file, kDocumentLimit, document);
    if (error == EFBIG) return too_long();
    if (error == 0) return true;
    Say(output.err, "cannot read " + (name == kStandardStream ? std::string("standard input") : name) + ": " +
                        std::strerror(error));
    return false;
  }
  platform::DosFile dos_file;
  std::int64_t size = 0;
  int result = dos_file.Open(name, platform::OpenKind::Existing, base::ShareReadDenyNone);
  if (result == platform::kIoOk) result = dos_file.Size(size);
  if (result == platform::kIoOk && size > static_cast<std::int64_t>(kDocumentLimit)) return too_long();
  std::size_t got = 0;
  document.resize(static_cast<std::size_t>(size));
  if (result == platform::kIoOk) result = dos_file.Read(document.data(), document.size(), got);
  if (result != platform::kIoOk) {
    Say(output.err, "cannot read " + name + ": " + platform::IoResultText(result));
    return false;
  }
  document.resize(got);
  return true;
}

// Replaces the file named whole, or leaves it as it was; a descriptor or a
// stream gets the document as it comes.
bool WriteDocument(const CommandFile& file, const std::string& document, TextOutput& output) {
  if (file.IsStandardOutput()) {
    output.out += document;
    return true;
  }
  if (file.kind != CommandFile::Kind::File) {
    if (const int error = WriteWhole(file, document); error != 0) {
      Say(output.err, "cannot write " + file.name + ": " + std::strerror(error));
      return false;
    }
    return true;
  }
  platform::DosFile dos_file;
  int result = dos_file.Open(file.name, platform::OpenKind::Replace, base::ShareReadWriteDenyNone);
  if (result == platform::kIoOk) result = dos_file.Write(document.data(), document.size());
  if (result == platform::kIoOk) result = dos_file.Close();
  if (result == platform::kIoOk) return true;
  Say(output.err, "cannot write " + file.name + ": " + platform::IoResultText(result));
  return false;
}

// "board.toml:15:1: ", "" for an assignment of --set.
std::string Place(std::string_view source, int line, int column) {
  std::string place(source);
  if (line > 0) place += ":" + std::to_string(line) + ":" + std::to_string(column);
  return place.empty() ? place : place + ": ";
}

int Refuse(const std::vector<config::text::Refused>& refusals, std::string_view source, TextOutput& output) {
  for (const config::text::Refused& refused : refusals)
    Say(output.err, Place(source, refused.line, refused.column) + RefusalText(refused));
  Say(output.err, "nothing written to " + config::ConfigPath());
  return kExitUsage;
}

// Values stored as their screens store them, not as they were given.
void TellStoredOtherwise(const std::vector<config::text::StoredOtherwise>& told, std::string_view source,
                         TextOutput& output) {
  for (const config::text::StoredOtherwise& value : told)
    Say(output.err, Place(source, value.line, value.column) + StoredOtherwiseText(value));
}

// Saves through the store, as the editor's save does; the command stands
// for the operator's yes, and another program's version is never
// overwritten unasked.
int Save(TextOutput& output) {
  const std::string path = config::ConfigPath();
  std::optional<StoreEvent> failure;
  std::string backup;
  const auto told = [&](const StoreEvent& event) {
    switch (event.what) {
      case Event::WaitingForSave:
        SayWaiting();
        break;
      case Event::SaveFailed:
      case Event::InUse:
      case Event::UntrustedLink:
        failure = event;
        break;
      case Event::BackupMade:
        backup = event.path;
        break;
      default:
        break;
    }
  };
  const base::ScopedRetryPauseHook waiting(TellWaiting);
  const config::SaveOutcome outcome = config::SaveConfiguration(
      [](const StoreEvent& question) { return question.what == Event::SaveChanges; }, told);
  switch (outcome) {
    case config::SaveOutcome::NothingToSave:
      Say(output.out, path + " holds these values already; nothing written");
      return kExitNormal;
    case config::SaveOutcome::Written:
      Say(output.out, SavedText(backup));
      return kExitNormal;
    case config::SaveOutcome::KeptOtherVersion:
      Say(output.err, LineText({Event::ChangedByAnother, path}) + " since it was read; nothing written");
      return kExitNotDone;
    case config::SaveOutcome::Failed:
    case config::SaveOutcome::Declined:
      break;
  }
  if (failure && failure->what == Event::InUse) SayTheWaitFailed(output);
  Say(output.err, SaveFailureText(failure) + "; it is as it was");
  return kExitNotDone;
}

// A document written over the configuration, or over the backup that
// keeps the file a save replaced, would lose what it holds.
std::optional<std::string> RefusalOfExportTo(const CommandFile& file) {
  const std::string shown = file.name == kStandardStream ? "standard output" : file.name;
  if (IsSameFile(file, config::ConfigPath())) return shown + " is the configuration itself (" + config::ConfigPath() + ")";
  if (IsSameFile(file, config::BackupPath()))
    return shown + " is the backup of the configuration (" + config::BackupPath() + ")";
  return std::nullopt;
}

int Export(const CommandLine& line, TextOutput& output) {
  const CommandFile file =
      CommandFileNamed(line.operands.empty() ? std::string(kStandardStream) : line.operands[0], FileUse::Write);
  if (const std::optional<std::string> refusal = RefusalOfExportTo(file)) {
    Say(output.err, *refusal + "; nothing written");
    return kExitUsage;
  }
  if (!Load(output)) return kExitNotDone;
  const std::string document = config::text::ExportDocument(config::TheConfig, Heading());
  return WriteDocument(file, document, output) ? kExitNormal : kExitNotDone;
}

int Import(const CommandLine& line, TextOutput& output) {
  // The document first, which may come slowly down a pipe: the save lock is
  // held only from the load on.
  const std::string& name = line.operands[0];
  std::string document;
  if (!ReadDocument(name, document, output)) return kExitUsage;
  if (!LoadToSave(output)) return kExitNotDone;
  const std::string source = name == kStandardStream ? "(standard input)" : name;
  std::vector<config::text::StoredOtherwise> told;
  const auto refusals = config::text::ImportDocument(document, config::TheConfig, &told);
  if (!refusals.empty()) return Refuse(refusals, source, output);
  TellStoredOtherwise(told, source, output);
  return Save(output);
}

int Get(const CommandLine& line, TextOutput& output) {
  if (!Load(output)) return kExitNotDone;
  const std::optional<std::string> value = config::text::ExportKey(config::TheConfig, line.operands[0]);
  if (!value) {
    Say(output.err, line.operands[0] + ": no such key in the configuration (norvcfg --export shows them)");
    return kExitUsage;
  }
  output.out += *value + "\n";
  return kExitNormal;
}

int Set(const CommandLine& line, TextOutput& output) {
  if (!LoadToSave(output)) return kExitNotDone;
  std::vector<config::text::StoredOtherwise> told;
  const auto refusals = config::text::SetValues(line.operands, config::TheConfig, &told);
  if (!refusals.empty()) return Refuse(refusals, {}, output);
  TellStoredOtherwise(told, {}, output);
  return Save(output);
}

// The bytes of the file at name when they read as a document.
std::optional<std::string> DocumentAt(const std::string& name) {
  platform::DosFile file;
  std::int64_t size = 0;
  if (file.Open(name, platform::OpenKind::Existing, base::ShareReadDenyNone) != platform::kIoOk ||
      file.Size(size) != platform::kIoOk || size > static_cast<std::int64_t>(kDocumentLimit))
    return std::nullopt;
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::size_t got = 0;
  if (file.Read(bytes.data(), bytes.size(), got) != platform::kIoOk) return std::nullopt;
  bytes.resize(got);
  if (!config::text::IsDocument(bytes)) return std::nullopt;
  return bytes;
}

// Whether a problem at where concerns a place the document gives: the
// place itself, an entry or key of it, or the table it is a key of.
bool Given(const std::vector<std::string>& places, const std::string& where) {
  for (const std::string& place : places) {
    if (where == place || where.starts_with(place + ".") || where.starts_with(place + "[") ||
        place.starts_with(where + "."))
      return true;
  }
  return false;
}

// A document, checked as --import would take it onto the configuration:
// what it refuses, every value its screen stores otherwise, and the
// problems of the record it makes at the places the document gives.
int CheckDocumentFile(const std::string& path, const std::string& document, TextOutput& output) {
  if (!Load(output)) return kExitUnreadable;
  const config::text::DocumentCheck check = config::text::CheckDocument(document, config::TheConfig);
  std::size_t told = 0;
  const auto report = [&](const std::string& line) {
    output.out += line + "\n";
    ++told;
  };
  for (const config::text::Refused& refused : check.refusals)
    report(Place(path, refused.line, refused.column) + RefusalText(refused));
  for (const config::text::StoredOtherwise& value : check.stored_otherwise)
    report(Place(path, value.line, value.column) + StoredByScreenText(value));
  if (check.refusals.empty()) {
    for (const config::RecordProblem& problem : config::CheckRecord(check.imported)) {
      // Values stored otherwise are told above, each at its line.
      const bool told_above =
          problem.what == config::Problem::StoredOtherwise || problem.what == config::Problem::HostPath;
      if (!told_above && Given(check.places, problem.where))
        report(path + ": " + problem.where + ": " + ProblemText(problem));
    }
  }
  return told == 0 ? kExitNormal : kExitProblems;
}

int Check(const CommandLine& line, TextOutput& output) {
  const std::string path = line.operands.empty() ? config::ConfigPath() : line.operands[0];
  // A descriptor or a stream, read once, is checked as a file of its bytes.
  const CommandFile file = CommandFileNamed(path, FileUse::Read);
  const bool read_once = file.kind != CommandFile::Kind::File;
  std::string bytes;
  if (read_once) {
    if (const int error = ReadWhole(file, kDocumentLimit, bytes); error != 0) {
      Say(output.err, "cannot read " + path + ": " + std::strerror(error));
      return kExitUnreadable;
    }
  }
  if (!line.operands.empty()) {
    const std::optional<std::string> document =
        read_once ? (config::text::IsDocument(bytes) ? std::optional<std::string>(bytes) : std::nullopt)
                  : DocumentAt(path);
    if (document) return CheckDocumentFile(path, *document, output);
  }
  std::optional<BytesAsFile> as_file;
  if (read_once) as_file.emplace(bytes);
  const config::FileCheck check = config::CheckFile(as_file ? as_file->Path() : path);
  auto report = [&](const std::string& where, const std::string& what) {
    output.out += path + ": " + where + ": " + what + "\n";
  };
  switch (check.kind) {
    case config::FileCheck::Kind::Unreadable:
      Say(output.err, "cannot read " + path + ": " + platform::IoResultText(check.open_result));
      return kExitUnreadable;
    case config::FileCheck::Kind::WrongSize:
      report("file", std::to_string(check.size) + " bytes, where a record has " + std::to_string(config::kRecordSize) +
                         "; the editor would read it as a keyword text");
      break;
    case config::FileCheck::Kind::Record:
      for (const config::RecordProblem& problem : check.problems) report(problem.where, ProblemText(problem));
      break;
    case config::FileCheck::Kind::KeywordText:
      for (const config::LegacyNote& note : check.notes) report("line " + std::to_string(note.line), NoteText(note));
      break;
  }
  return check.Clean() ? kExitNormal : kExitProblems;
}

int Keys(TextOutput& output) {
  for (const config::NamedKey& key : config::DocumentKeys()) output.out += key.name + "\n";
  return kExitNormal;
}

int Choices(const CommandLine& line, TextOutput& output) {
  const std::optional<std::vector<std::string>> words = config::text::WordsOf(line.operands[0]);
  if (!words) {
    Say(output.err, line.operands[0] + ": no such key in the configuration (norvcfg --keys lists them)");
    return kExitUsage;
  }
  for (const std::string& word : *words) output.out += word + "\n";
  return kExitNormal;
}

}  // namespace

int RunTextCommand(const CommandLine& line, TextOutput& output) {
  waiting_line = {};
  switch (line.command) {
    case Command::Export:
      return Export(line, output);
    case Command::Import:
      return Import(line, output);
    case Command::Get:
      return Get(line, output);
    case Command::Set:
      return Set(line, output);
    case Command::Check:
      return Check(line, output);
    case Command::Keys:
      return Keys(output);
    case Command::Choices:
      return Choices(line, output);
    case Command::Edit:
    case Command::Help:
    case Command::Version:
      break;
  }
  return kExitUsage;
}

}  // namespace editor
