#include "editor/text_store.h"

#include <unistd.h>

#include <optional>
#include <utility>

#include "config/table.h"
#include "editor/store_messages.h"
#include "editor/text_messages.h"
#include "editor/version_and_exit_codes.h"
#include "base/files.h"
#include "platform/fd_io.h"

namespace editor {
namespace {

using config::Event;
using config::StoreEvent;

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

}  // namespace

void Say(std::string& stream, std::string_view line) {
  stream += "norvcfg: ";
  stream += line;
  stream += '\n';
}

bool LoadForText(TextOutput& output) {
  const base::ScopedRetryPauseHook waiting(TellWaiting);
  const bool readable = config::LoadConfiguration([&](const StoreEvent& event) {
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
  if (readable && !config::LoadedAsRecord()) config::RecountTables(config::TheConfig);
  if (readable && config::LoadedAsRecord()) config::TheConfig.RecordRevision = config::Loaded.stored_revision;
  return readable;
}

bool LoadToSaveForText(TextOutput& output) {
  const base::ScopedRetryPauseHook waiting(TellWaiting);
  const bool locked = config::HoldSaveLock([&](const StoreEvent& event) {
    if (event.what == Event::WaitingForSave) SayWaiting();
    if (event.what != Event::InUse) return;
    SayTheWaitFailed(output);
    Say(output.err, NotLoadedText(event));
  });
  return locked && LoadForText(output);
}

std::vector<std::string> DocumentHeading() {
  std::vector<std::string> heading = {"norvcfg " + std::string(ProgramVersion) + " (Norvane Setup): " +
                                      config::ConfigPath()};
  if (config::Loaded.from == config::LoadedFrom::NoFile)
    heading.push_back("There is no such file: these are the built-in defaults.");
  else if (config::Loaded.from == config::LoadedFrom::OtherFile)
    heading.push_back("Imported from the keyword text in that file.");
  heading.push_back("Read back with norvcfg --import; a key left out keeps its value.");
  return heading;
}

int SaveForText(TextOutput& output, const OverwriteQuestion& overwrite) {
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
      [&](const StoreEvent& question) {
        if (question.what == Event::SaveChanges) return true;
        return overwrite && overwrite(question);
      },
      told);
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

std::string Place(std::string_view source, int line, int column) {
  std::string place(source);
  if (line > 0) place += ":" + std::to_string(line);
  if (line > 0 && column > 0) place += ":" + std::to_string(column);
  return place.empty() ? place : place + ": ";
}

std::string RefusalLine(const config::text::Refused& refused, std::string_view source) {
  return Place(source, refused.line, refused.column) + RefusalText(refused);
}

void TellStoredOtherwise(const std::vector<config::text::StoredOtherwise>& told, std::string_view source,
                         TextOutput& output) {
  for (const config::text::StoredOtherwise& value : told)
    Say(output.err, Place(source, value.line, value.column) + StoredOtherwiseText(value));
}

int RefuseChanges(const std::vector<config::text::Refused>& refusals, std::string_view source,
                  TextOutput& output) {
  for (const config::text::Refused& refused : refusals) Say(output.err, RefusalLine(refused, source));
  Say(output.err, "nothing written to " + config::ConfigPath());
  return kExitUsage;
}

}  // namespace editor
