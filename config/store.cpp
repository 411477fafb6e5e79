#include "config/store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "config/defaults.h"
#include "config/legacy_import.h"
#include "config/rescue_copy.h"
#include "config/table.h"
#include "base/crc32.h"
#include "base/files.h"
#include "base/text.h"
#include "platform/dos_file.h"
#include "platform/replace_lock.h"

namespace config {

namespace {

constexpr std::uint32_t kCrcStart = 0xFFFFFFFF;

std::uint32_t RecordCrc() { return base::Crc32(&TheConfig, kRecordSize, kCrcStart); }

// The one test of "changed?", against either snapshot.
bool DiffersFrom(std::uint32_t snapshot) { return RecordCrc() != snapshot; }

void ClearRecord() { std::memset(&TheConfig, 0, kRecordSize); }

LoadedFrom NotOpened(int result) {
  switch (result) {
    case platform::kIoFileNotFound:
    case platform::kIoPathNotFound:
      return LoadedFrom::NoFile;
    case platform::kIoSharingViolation:
      return LoadedFrom::InUse;
    default:
      return LoadedFrom::Unreadable;
  }
}

// Reads the binary record into TheConfig, when the file is one: one open
// for the size and the record, so that a file held by another program is
// waited for once. "E" opens a record this program may not write for
// reading alone.
// A file whose permissions keep this program out is not waited for: no
// retry changes them.
LoadedFrom ReadBinaryRecord(const std::string& path, int& result) {
  if (faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS) != 0 && errno == EACCES) {
    result = platform::kIoAccessDenied;
    return LoadedFrom::Unreadable;
  }
  base::SharedFile file;
  const base::OpenOutcome opened =
      base::OpenShared(file, path, base::kModeReadAllowReadOnly, kRecordSize, base::ShareReadWriteDenyNone);
  if (!opened) {
    result = opened.result;
    return NotOpened(result);
  }
  std::int64_t size = 0;
  std::size_t records = 0;
  const bool read = file.file.Size(size) == platform::kIoOk && size == kRecordSize &&
                    base::ReadRecords(file, &TheConfig, 1, records) && records == 1;
  base::CloseShared(file);
  if (!read) {
    ClearRecord();
    return LoadedFrom::OtherFile;
  }
  return opened.fell_back_to_read_only ? LoadedFrom::ReadOnlyRecord : LoadedFrom::Record;
}

// The CRC-32 of the record-sized file at path; nothing when it cannot be read.
std::optional<std::uint32_t> FileCrc(const std::string& path) {
  ConfigRecord bytes;
  base::SharedFile file;
  if (!base::OpenShared(file, path, base::kModeRead, kRecordSize, base::ShareReadDenyNone)) return std::nullopt;
  std::size_t records = 0;
  const bool read = base::ReadRecords(file, &bytes, 1, records) && records == 1;
  base::CloseShared(file);
  if (!read) return std::nullopt;
  return base::Crc32(&bytes, kRecordSize, kCrcStart);
}

void BuildDefaults() {
  ClearRecord();
  ApplyDefaults(TheConfig, ConfigDirectory);
  CorrectHandleLengths(TheConfig);
}

// The configuration file's name with the extension .BAK; a name that has
// it already gets it once more, so that the backup is never the file itself.
std::string BackupNameOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  std::string backup = (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + ".BAK";
  if (base::UpperStr(backup) == base::UpperStr(name)) backup = name + ".BAK";
  return backup;
}

// Whether a save must keep the file it replaces: one that was not loaded
// as the record, or that another program changed since.
bool BackupNeeded(const std::string& path) {
  if (!platform::StampOf(path).exists) return false;
  return !LoadedAsRecord() || ChangedSinceLoad();
}

// The version of the file the operator agreed to overwrite (Y to
// ChangedByAnother) in this run; a version written after it is asked about.
platform::FileStamp accepted_stamp;

bool ChangedUnasked(const std::string& path) {
  return ChangedSinceLoad() && platform::StampOf(path) != accepted_stamp;
}

class Teller {
 public:
  Teller(const Notify& notify, std::string path) : notify_(notify), path_(std::move(path)) {}
  void operator()(Event what, int error = 0) const { Tell({what, path_, error}); }
  void Tell(const StoreEvent& event) const {
    if (notify_) notify_(event);
  }
  const std::string& path() const { return path_; }

 private:
  const Notify& notify_;
  std::string path_;
};

// Tells why a save failed, by its I/O result.
SaveOutcome Failed(const Teller& tell, int result) {
  if (result == platform::kIoUntrustedLink) {
    const std::optional<platform::UntrustedLink> link = platform::FindUntrustedLink(tell.path());
    StoreEvent event{Event::UntrustedLink, link ? link->link : tell.path()};
    event.owner = link ? link->owner : 0;
    tell.Tell(event);
  } else if (result == platform::kIoSharingViolation) {
    tell(Event::InUse);
  } else {
    tell(Event::SaveFailed, platform::ErrnoFromIoResult(result));
  }
  return SaveOutcome::Failed;
}

// Held from the checks of a save to its rename, or from HoldSaveLock to
// the end of the next save.
platform::ReplaceLock save_lock;

// Lets go of the save lock at the end of a save, whatever became of it.
struct ReleaseSaveLockAtEnd {
  ~ReleaseSaveLockAtEnd() { save_lock.Release(); }
};

int TakeSaveLock(const Teller& tell) {
  bool told = false;
  const base::OpenOutcome taken = base::RetryWhileInUse([&] {
    const int result = save_lock.TryTake(tell.path());
    if (result == platform::kIoSharingViolation && !told) {
      told = true;
      tell(Event::WaitingForSave);
    }
    return result;
  });
  return taken.result;
}

// Replaces the file with the record, the backup kept where one is needed.
int ReplaceWithRecord(const std::string& path, bool& backup_made) {
  PrepareToWrite(TheConfig);
  base::SharedFile file;
  const base::OpenOutcome opened =
      base::OpenShared(file, path, base::kModeReplace, kRecordSize, base::ShareReadWriteDenyNone);
  if (!opened) return opened.result;
  backup_made = BackupNeeded(path);
  if (backup_made) file.file.KeepReplacedAs(PathFileName(BackupPath()));
  base::WriteRecords(file, &TheConfig, 1);
  // The close is where the new file takes the old one's place; a failed
  // write, or a backup that cannot be made, leaves the old file there.
  base::CloseShared(file);
  return file.file.LastError();
}

void TakeRecordAsLoaded(const std::string& path) {
  Loaded.LoadSnapshot = Loaded.EditSnapshot = Loaded.file_crc = RecordCrc();
  Loaded.stamp = platform::StampOf(path);
  Loaded.from = LoadedFrom::Record;
  accepted_stamp = {};
}

// The checks and the replace, under the lock. With confirm, a file another
// program changed since is asked about, the lock let go meanwhile: nobody
// waits for the operator.
SaveOutcome LockedSave(const Confirm* confirm, const Notify& notify) {
  const ReleaseSaveLockAtEnd release;
  if (!Loaded.complete) return SaveOutcome::NothingToSave;
  const Teller tell(notify, ConfigPath());
  if (const int refused = platform::CheckReplace(tell.path()); refused != platform::kIoOk)
    return Failed(tell, refused);
  for (;;) {
    if (const int result = TakeSaveLock(tell); result != platform::kIoOk) return Failed(tell, result);
    if (!confirm || !ChangedUnasked(tell.path())) break;
    save_lock.Release();
    if (!(*confirm)(StoreEvent{Event::ChangedByAnother, tell.path()}))
      return SaveOutcome::KeptOtherVersion;
    accepted_stamp = platform::StampOf(tell.path());
  }
  bool backup_made = false;
  if (const int result = ReplaceWithRecord(tell.path(), backup_made); result != platform::kIoOk)
    return Failed(tell, result);
  TakeRecordAsLoaded(tell.path());
  if (backup_made) tell.Tell({Event::BackupMade, BackupPath()});
  return SaveOutcome::Written;
}

}  // namespace

ConfigRecord TheConfig;
LoadState Loaded;

bool LoadConfiguration(const Notify& notify) {
  const Teller tell(notify, ConfigPath());
  const std::string& path = tell.path();
  // What killed runs of either program left beside the file, its backup
  // and its rescue copies.
  platform::RemoveStaleTempFiles(path);
  platform::RemoveStaleTempFiles(BackupPath());
  RemoveStaleRescueTempFiles();
  ClearRecord();
  accepted_stamp = {};
  Loaded.complete = false;
  Loaded.LoadSnapshot = Loaded.EditSnapshot = kAskAtSave;
  // Taken before the read: a file replaced meanwhile is asked about at the
  // save rather than overwritten unseen.
  Loaded.stamp = platform::StampOf(path);
  int open_result = platform::kIoOk;
  Loaded.from = ReadBinaryRecord(path, open_result);
  switch (Loaded.from) {
    case LoadedFrom::ReadOnlyRecord:
      tell(Event::ReadOnly);
      [[fallthrough]];
    case LoadedFrom::Record:
      Loaded.LoadSnapshot = Loaded.file_crc = RecordCrc();
      break;
    case LoadedFrom::NoFile:
    case LoadedFrom::OtherFile: {
      tell(Event::NewRecord);
      const Imported imported = ImportLegacyText();
      if (imported.result != platform::kIoOk) {
        open_result = imported.result;
        Loaded.from = NotOpened(open_result);
        break;
      }
      if (imported.ignored_lines > 0)
        tell.Tell({.what = Event::IgnoredLines, .path = path, .count = imported.ignored_lines});
      break;
    }
    case LoadedFrom::InUse:
    case LoadedFrom::Unreadable:
      break;
  }
  // Held or unreadable: nothing stands in for the file, neither the
  // defaults nor half a text. (Opened as text, a held file would only be
  // waited for again, or give a record's bytes as keyword text once its
  // holder lets go.)
  if (Loaded.from == LoadedFrom::InUse || Loaded.from == LoadedFrom::Unreadable) {
    ClearRecord();
    if (Loaded.from == LoadedFrom::InUse)
      tell(Event::InUse);
    else
      tell(Event::Unreadable, platform::ErrnoFromIoResult(open_result));
    return false;
  }
  Loaded.stored_revision = TheConfig.RecordRevision.Get();
  RaiseRevision(TheConfig);
  Loaded.EditSnapshot = RecordCrc();
  Loaded.complete = true;
  return true;
}

void RaiseRevision(ConfigRecord& record) {
  if (record.RecordRevision.Get() < kCurrentRevision) record.RecordRevision = kCurrentRevision;
}

Imported ImportLegacyText() {
  LegacyNotes notes;
  const LegacyTextRead read = BuildFromLegacyText(ConfigPath(), TheConfig, &notes);
  if (read.result == platform::kIoFileNotFound || read.result == platform::kIoPathNotFound) {
    BuildDefaults();
    return {};
  }
  if (!read) {
    // Half a configuration would pass for the whole one.
    ClearRecord();
    return {read.result};
  }
  return {platform::kIoOk, IgnoredLines(notes)};
}

bool HoldSaveLock(const Notify& notify) {
  const Teller tell(notify, ConfigPath());
  const int result = TakeSaveLock(tell);
  if (result == platform::kIoSharingViolation) tell(Event::InUse);
  return result != platform::kIoSharingViolation;
}

SaveOutcome SaveConfiguration(const Confirm& confirm, const Notify& notify) {
  const ReleaseSaveLockAtEnd release;
  if (!SaveIsDue()) return SaveOutcome::NothingToSave;
  const std::string path = ConfigPath();
  if (!confirm || !confirm(StoreEvent{Event::SaveChanges, path}))
    return SaveOutcome::Declined;
  return LockedSave(&confirm, notify);
}

SaveOutcome RetrySave(const Confirm& confirm, const Notify& notify) {
  return LockedSave(confirm ? &confirm : nullptr, notify);
}

void PrepareToWrite(ConfigRecord& record) {
  RecountTables(record);
  // The load raised it already, unless a text command put back the
  // revision the file holds, so that an export shows what is stored.
  RaiseRevision(record);
}

bool LoadedAsRecord() {
  return Loaded.from == LoadedFrom::Record || Loaded.from == LoadedFrom::ReadOnlyRecord;
}

bool SaveIsDue() { return Loaded.complete && DiffersFrom(Loaded.LoadSnapshot); }

bool HasChanges() { return Loaded.complete && DiffersFrom(Loaded.EditSnapshot); }

bool ChangedSinceLoad() {
  const std::string path = ConfigPath();
  const platform::FileStamp now = platform::StampOf(path);
  if (!now.exists || now == Loaded.stamp) return false;
  // Rewritten with the same bytes (copied back, touched): nothing changed.
  return !(LoadedAsRecord() && now.size == static_cast<std::int64_t>(kRecordSize) &&
           FileCrc(path) == Loaded.file_crc);
}

std::string BackupPath() {
  const std::string path = ConfigPath();
  return platform::ResolveFixedName(PathDirectory(path), BackupNameOf(PathFileName(ConfigFileName)));
}

void ForceSavePrompt() {
  Loaded.LoadSnapshot = Loaded.EditSnapshot = kAskAtSave;
}

}  // namespace config
