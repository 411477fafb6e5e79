#include "editor/text_commands.h"

#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "config/document_layout.h"
#include "config/record_check.h"
#include "config/store.h"
#include "config/text/changes.h"
#include "config/text/document.h"
#include "editor/command_files.h"
#include "editor/text_files.h"
#include "editor/text_messages.h"
#include "editor/text_store.h"
#include "editor/version_and_exit_codes.h"
#include "platform/dos_file.h"

namespace editor {
namespace {

using config::text::Refused;

// The exit codes of --diff, as diff(1) has them.
constexpr int kExitSame = 0, kExitDiffers = 1, kExitTrouble = 2;

// Whether there was any change to say.
bool SayChanges(const config::ConfigRecord& from, const config::ConfigRecord& to, TextOutput& output) {
  const std::vector<std::string> changes = config::text::ChangeLines(from, to);
  for (const std::string& change : changes) output.out += change + "\n";
  return !changes.empty();
}

// The end of a command that changed the configuration loaded as before:
// the save, or with --dry-run the changes it would make. A save that would
// make the file, or write the record over a keyword text, says so first,
// on standard error: the lines of standard output stay those of values.
int Finish(const CommandLine& line, const config::ConfigRecord& before, TextOutput& output) {
  if (!line.switches.dry_run) return SaveForText(output);
  if (!config::SaveIsDue()) return kExitNormal;
  if (const std::string file = SaveWouldWriteText(config::Loaded.from); !file.empty()) Say(output.err, file);
  config::ConfigRecord written = config::TheConfig;
  config::PrepareToWrite(written);
  SayChanges(before, written, output);
  return kExitNormal;
}

// Loads for a command that changes the configuration: for its save, under
// the save lock held to its end; for a dry run, which saves nothing, as a
// command that reads.
bool LoadToChange(const CommandLine& line, TextOutput& output) {
  return line.switches.dry_run ? LoadForText(output) : LoadToSaveForText(output);
}

// A command that changes the configuration loaded by change, which gives
// its refusals and tells the values stored otherwise than given; source
// names the document in messages (empty for the values of a command line).
// Refused, nothing is written; otherwise the save, or the dry run.
using Change = std::function<std::vector<Refused>(std::vector<config::text::StoredOtherwise>& told)>;
int ChangeConfiguration(const CommandLine& line, std::string_view source, const Change& change,
                        TextOutput& output) {
  if (!LoadToChange(line, output)) return kExitNotDone;
  const config::ConfigRecord before = config::TheConfig;
  std::vector<config::text::StoredOtherwise> told;
  const std::vector<Refused> refusals = change(told);
  if (!refusals.empty()) return RefuseChanges(refusals, source, output);
  TellStoredOtherwise(told, source, output);
  return Finish(line, before, output);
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
  if (!LoadForText(output)) return kExitNotDone;
  const std::string document = config::text::ExportDocument(config::TheConfig, DocumentHeading());
  return WriteDocument(file, document, output) ? kExitNormal : kExitNotDone;
}

int Import(const CommandLine& line, TextOutput& output) {
  // The document first, which may come slowly down a pipe: the save lock is
  // held only from the load on.
  const std::string& name = line.operands[0];
  std::string document;
  if (!ReadDocument(name, document, output)) return kExitUsage;
  const std::string source = name == kStandardStream ? "(standard input)" : name;
  return ChangeConfiguration(
      line, source, [&](auto& told) { return config::text::ImportDocument(document, config::TheConfig, &told); },
      output);
}

int Get(const CommandLine& line, TextOutput& output) {
  if (!LoadForText(output)) return kExitNotDone;
  Refused refused{config::text::Refusal::UnknownKey};
  const std::optional<std::string> value = config::text::ExportKey(config::TheConfig, line.operands[0], &refused);
  if (!value) {
    Say(output.err, RefusalText(refused));
    return kExitUsage;
  }
  output.out += *value + "\n";
  return kExitNormal;
}

int Set(const CommandLine& line, TextOutput& output) {
  return ChangeConfiguration(
      line, {}, [&](auto& told) { return config::text::SetValues(line.operands, config::TheConfig, &told); },
      output);
}

int Add(const CommandLine& line, TextOutput& output) {
  const std::span<const std::string> values = std::span(line.operands).subspan(1);
  return ChangeConfiguration(
      line, {},
      [&](auto& told) { return config::text::AddEntry(line.operands[0], values, config::TheConfig, &told); },
      output);
}

int Delete(const CommandLine& line, TextOutput& output) {
  return ChangeConfiguration(
      line, {},
      [&](auto&) {
        const std::vector<Refused> refusals = config::text::DeleteEntry(line.operands[0], config::TheConfig);
        if (refusals.empty()) config::ForceSavePrompt();  // as a deletion on a list screen does
        return refusals;
      },
      output);
}

int Diff(const CommandLine& line, TextOutput& output) {
  if (!LoadForText(output)) return kExitTrouble;
  const std::optional<config::ConfigRecord> other =
      ReadConfigurationAt(line.operands[0], config::TheConfig, output);
  if (!other) return kExitTrouble;
  return SayChanges(config::TheConfig, *other, output) ? kExitDiffers : kExitSame;
}

// A document, checked as --import would take it onto the configuration:
// what it refuses, every value its screen stores otherwise, and the
// problems of the record it makes at the places the document gives.
int CheckDocumentFile(const std::string& path, const std::string& document, TextOutput& output) {
  if (!LoadForText(output)) return kExitUnreadable;
  const config::text::DocumentCheck check = config::text::CheckDocument(document, config::TheConfig);
  for (const Refused& refused : check.refusals) output.out += RefusalLine(refused, path) + "\n";
  for (const config::text::StoredOtherwise& value : check.stored_otherwise)
    output.out += Place(path, value.line, value.column) + StoredByScreenText(value) + "\n";
  for (const config::text::DocumentProblem& p : check.problems)
    output.out += ProblemLine(p.problem, Place(path, p.line)) + "\n";
  return check.Clean() ? kExitNormal : kExitProblems;
}

int Check(const CommandLine& line, TextOutput& output) {
  const std::string path = line.operands.empty() ? config::ConfigPath() : line.operands[0];
  // A descriptor or a stream, read once, is checked as a file of its bytes.
  const bool read_once = CommandFileNamed(path, FileUse::Read).kind != CommandFile::Kind::File;
  std::string bytes;
  if (read_once && !ReadDocument(path, bytes, output)) return kExitUnreadable;
  if (!line.operands.empty()) {
    const std::optional<std::string> document = read_once ? DocumentIn(bytes) : DocumentAt(path);
    if (document) return CheckDocumentFile(path, *document, output);
  }
  std::optional<BytesAsFile> as_file;
  if (read_once) as_file.emplace(bytes);
  if (as_file && as_file->Path().empty()) {
    Say(output.err, "cannot read " + path + ": " + std::strerror(as_file->error()));
    return kExitUnreadable;
  }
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
      for (const config::RecordProblem& problem : check.problems)
        output.out += ProblemLine(problem, Place(path, 0)) + "\n";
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
  switch (line.command) {
    case Command::Export:
      return Export(line, output);
    case Command::Import:
      return Import(line, output);
    case Command::Get:
      return Get(line, output);
    case Command::Set:
      return Set(line, output);
    case Command::Add:
      return Add(line, output);
    case Command::Delete:
      return Delete(line, output);
    case Command::Diff:
      return Diff(line, output);
    case Command::Check:
      return Check(line, output);
    case Command::Keys:
      return Keys(output);
    case Command::Choices:
      return Choices(line, output);
    case Command::Edit:
    case Command::EditDocument:
    case Command::Help:
    case Command::Version:
      break;
  }
  return kExitUsage;
}

}  // namespace editor
