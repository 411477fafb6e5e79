#include "config/store.h"

#include <cstring>
#include <filesystem>
#include <optional>

#include "config/defaults.h"
#include "config/legacy_import.h"
#include "kit/crc32.h"
#include "kit/files.h"
#include "kit/text.h"
#include "platform/dos_file.h"

namespace config {

namespace {

constexpr std::string_view kDefaultFileName = "NORVANE.CFG";
// Recognised from the second character of the first argument on, so that
// any one-character prefix ("/", "-") may lead it.
constexpr std::string_view kConfigOption = "CONFIG=";
constexpr std::size_t kConfigOptionAt = 1;
constexpr std::size_t kFileNameLimit = 80;

constexpr std::string_view kCreatingText = "Creating new configuration";
constexpr std::string_view kSaveText = "Save changes? ";

constexpr std::uint32_t kCrcStart = 0xFFFFFFFF;

std::uint32_t RecordCrc() { return kit::Crc32(&TheConfig, kRecordSize, kCrcStart); }

void ClearRecord() { std::memset(&TheConfig, 0, kRecordSize); }

bool LoadedAsRecord() {
  return Loaded.from == LoadedFrom::Record || Loaded.from == LoadedFrom::ReadOnlyRecord;
}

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
LoadedFrom ReadBinaryRecord(const std::string& path) {
  kit::SharedFile file;
  if (!kit::OpenShared(file, path, "RE", kRecordSize, kit::ShareReadWriteDenyNone))
    return NotOpened(kit::LastOpenResult);
  const bool read_only = kit::FileMode == kit::ShareReadDenyWrite;
  std::int64_t size = 0;
  std::size_t records = 0;
  const bool read = file.file.Size(size) == platform::kIoOk && size == kRecordSize &&
                    kit::ReadRecords(file, &TheConfig, 1, records) && records == 1;
  kit::CloseShared(file);
  if (!read) {
    ClearRecord();
    return LoadedFrom::OtherFile;
  }
  return read_only ? LoadedFrom::ReadOnlyRecord : LoadedFrom::Record;
}

// The CRC-32 of the record-sized file at path; nothing when it cannot be read.
std::optional<std::uint32_t> FileCrc(const std::string& path) {
  ConfigRecord bytes;
  kit::SharedFile file;
  if (!kit::OpenShared(file, path, "R", kRecordSize, kit::ShareReadDenyNone)) return std::nullopt;
  std::size_t records = 0;
  const bool read = kit::ReadRecords(file, &bytes, 1, records) && records == 1;
  kit::CloseShared(file);
  if (!read) return std::nullopt;
  return kit::Crc32(&bytes, kRecordSize, kCrcStart);
}

void BuildDefaults() {
  ClearRecord();
  ApplyDefaults(TheConfig, kit::ProgramDir());
  CorrectHandleLengths(TheConfig);
}

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string LastComponent(const std::string& path) {
  return path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
}

// The configuration file's name with the extension .BAK; a name that has
// it already gets it once more, so that the backup is never the file itself.
std::string BackupNameOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  std::string backup = (dot == std::string::npos || dot == 0 ? name : name.substr(0, dot)) + ".BAK";
  if (kit::UpperStr(backup) == kit::UpperStr(name)) backup = name + ".BAK";
  return backup;
}

// Whether a save must keep the file it replaces: one that was not loaded
// as the record, or that another program changed since.
bool BackupNeeded(const std::string& path) {
  if (!platform::StampOf(path).exists) return false;
  return !LoadedAsRecord() || ChangedSinceLoad();
}

}  // namespace

ConfigRecord TheConfig;
std::string ConfigDirectory;
std::string ConfigFileName(kDefaultFileName);
LoadState Loaded;

void ResolveConfigPath(std::string_view first_argument) {
  // A host path, kept whole: cut, it would name another directory.
  ConfigDirectory = kit::ProgramDir();
  ConfigFileName = kDefaultFileName;
  if (const std::optional<std::string_view> value = ConfigValue(first_argument))
    ConfigFileName = kit::UpperStr(value->substr(0, kFileNameLimit));
}

std::optional<std::string_view> ConfigValue(std::string_view first_argument) {
  const std::size_t value_at = kConfigOptionAt + kConfigOption.size();
  if (first_argument.size() < value_at) return std::nullopt;
  if (kit::UpperStr(first_argument.substr(kConfigOptionAt, kConfigOption.size())) != kConfigOption)
    return std::nullopt;
  return first_argument.substr(value_at);
}

bool ConfigFileNameIsPlain() {
  if (ConfigFileName.find_first_of("/\\") != std::string::npos) return false;
  std::error_code ignored;
  return !std::filesystem::is_directory(ConfigPath(), ignored);
}

std::string ConfigPath() { return platform::ResolveFixedName(ConfigDirectory, ConfigFileName); }

void LoadConfiguration(const Notify& notify) {
  const std::string path = ConfigPath();
  auto tell = [&notify, &path](Event what, int error = 0, std::string_view text = {}, int count = 0) {
    if (notify) notify(StoreEvent{what, path, error, text, count});
  };
  ClearRecord();
  // Taken before the read: a file replaced meanwhile is asked about at the
  // save rather than overwritten unseen.
  Loaded.stamp = platform::StampOf(path);
  Loaded.from = ReadBinaryRecord(path);
  switch (Loaded.from) {
    case LoadedFrom::ReadOnlyRecord:
      tell(Event::ReadOnly);
      [[fallthrough]];
    case LoadedFrom::Record:
      Loaded.LoadSnapshot = Loaded.file_crc = RecordCrc();
      break;
    case LoadedFrom::NoFile:
    case LoadedFrom::OtherFile:
      tell(Event::NewRecord, 0, kCreatingText);
      if (const int ignored = ImportLegacyText(); ignored > 0) tell(Event::IgnoredLines, 0, {}, ignored);
      Loaded.LoadSnapshot = kAskAtSave;
      break;
    case LoadedFrom::InUse:
    case LoadedFrom::Unreadable:
      // Opened as text, it would only be waited for again, or give a
      // record's bytes as keyword text once its holder lets go.
      if (Loaded.from == LoadedFrom::InUse)
        tell(Event::InUse);
      else
        tell(Event::Unreadable, platform::ErrnoFromIoResult(kit::LastOpenResult));
      tell(Event::NewRecord, 0, kCreatingText);
      BuildDefaults();
      Loaded.LoadSnapshot = kAskAtSave;
      break;
  }
  if (TheConfig.RecordRevision.Get() < kCurrentRevision) TheConfig.RecordRevision = kCurrentRevision;
}

int ImportLegacyText() {
  ClearRecord();
  LegacyNotes notes;
  if (!ReadLegacyText(ConfigPath(), TheConfig, &notes)) {
    // A text that cannot be read to its end is taken as one that cannot be
    // opened: half a configuration would pass for the whole one.
    BuildDefaults();
    return 0;
  }
  CorrectHandleLengths(TheConfig);
  return IgnoredLines(notes);
}

SaveOutcome SaveConfiguration(const Confirm& confirm) {
  if (RecordCrc() == Loaded.LoadSnapshot) return SaveOutcome::NothingToSave;
  const std::string path = ConfigPath();
  if (!confirm || !confirm(StoreEvent{Event::SaveChanges, path, 0, kSaveText}))
    return SaveOutcome::Declined;
  if (ChangedSinceLoad() && !confirm(StoreEvent{Event::ChangedByAnother, path}))
    return SaveOutcome::KeptOtherVersion;
  return WriteConfiguration() ? SaveOutcome::Written : SaveOutcome::Failed;
}

bool WriteConfiguration() {
  RecountTables(TheConfig);
  const std::string path = ConfigPath();
  kit::SharedFile file;
  // "F": a file this program may not write fails at once, not after
  // thirteen seconds of retries.
  if (!kit::OpenShared(file, path, "WF", kRecordSize, kit::ShareReadWriteDenyNone)) return false;
  if (BackupNeeded(path)) file.file.KeepReplacedAs(LastComponent(BackupPath()));
  const bool written = kit::WriteRecords(file, &TheConfig, 1);
  // The close is where the new file takes the old one's place; a failed
  // write, or a backup that cannot be made, leaves the old file there.
  const bool replaced = kit::CloseShared(file);
  if (!written || !replaced) return false;
  Loaded.LoadSnapshot = Loaded.file_crc = RecordCrc();
  Loaded.stamp = platform::StampOf(path);
  Loaded.from = LoadedFrom::Record;
  return true;
}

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
  return platform::ResolveFixedName(DirectoryOf(path), BackupNameOf(LastComponent(ConfigFileName)));
}

void ForceSavePrompt() { Loaded.LoadSnapshot = kAskAtSave; }

}  // namespace config
