#include "config/store.h"

#include <cstring>
#include <filesystem>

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

constexpr std::string_view kCreatingNotice = "Creating new configuration";
constexpr std::string_view kSaveQuestion = "Save changes? ";

constexpr std::uint32_t kCrcStart = 0xFFFFFFFF;
// The snapshot that no record is taken to match: the save question comes.
constexpr std::uint32_t kAskAtSave = 0xFFFFFFFF;

std::uint32_t RecordCrc() { return kit::Crc32(&TheConfig, kRecordSize, kCrcStart); }

void ClearRecord() { std::memset(&TheConfig, 0, kRecordSize); }

// Reads the binary record into TheConfig. False when the file is not one
// (missing, another size), cannot be opened, or cannot be read whole.
bool ReadBinaryRecord(const std::string& path) {
  if (kit::FileSizeOf(path) != static_cast<std::int32_t>(kRecordSize)) return false;
  kit::SharedFile file;
  if (!kit::OpenShared(file, path, "R", kRecordSize, kit::ShareReadWriteDenyNone)) return false;
  std::size_t records = 0;
  const bool read = kit::ReadRecords(file, &TheConfig, 1, records);
  kit::CloseShared(file);
  return read && records == 1;
}

// Applies the keyword text at path line by line. False when it cannot be
// opened or a read fails part-way.
bool ReadLegacyText(const std::string& path) {
  kit::SharedTextFile text;
  if (!kit::OpenSharedText(text, path, 'R', kit::ShareReadWriteDenyNone)) return false;
  std::string line;
  while (kit::ReadLine(text, line, kLegacyLineLimit)) ApplyLegacyLine(TheConfig, line);
  const bool complete = !text.error;
  kit::CloseSharedText(text);
  return complete;
}

}  // namespace

ConfigRecord TheConfig;
std::string ConfigDirectory;
std::string ConfigFileName(kDefaultFileName);
std::uint32_t LoadSnapshot = kAskAtSave;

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
  ClearRecord();
  if (ReadBinaryRecord(ConfigPath())) {
    LoadSnapshot = RecordCrc();
  } else {
    if (notify) notify(kCreatingNotice);
    ImportLegacyText();
    LoadSnapshot = kAskAtSave;
  }
  if (TheConfig.RecordRevision.Get() < kCurrentRevision) TheConfig.RecordRevision = kCurrentRevision;
}

void ImportLegacyText() {
  ClearRecord();
  if (!ReadLegacyText(ConfigPath())) {
    // A text that cannot be read to its end is taken as one that cannot be
    // opened: half a configuration would pass for the whole one.
    ClearRecord();
    ApplyDefaults(TheConfig, kit::ProgramDir());
  }
  CorrectHandleLengths(TheConfig);
}

SaveOutcome SaveConfiguration(const Confirm& confirm) {
  if (RecordCrc() == LoadSnapshot) return SaveOutcome::NothingToSave;
  if (!confirm || !confirm(kSaveQuestion)) return SaveOutcome::Declined;
  return WriteConfiguration() ? SaveOutcome::Written : SaveOutcome::Failed;
}

bool WriteConfiguration() {
  RecountTables(TheConfig);
  kit::SharedFile file;
  if (!kit::OpenShared(file, ConfigPath(), "W", kRecordSize, kit::ShareReadWriteDenyNone)) return false;
  const bool written = kit::WriteRecords(file, &TheConfig, 1);
  // The close is where the new file takes the old one's place; a failed
  // write leaves the old file there.
  const bool replaced = kit::CloseShared(file);
  if (!written || !replaced) return false;
  LoadSnapshot = RecordCrc();
  return true;
}

void ForceSavePrompt() { LoadSnapshot = kAskAtSave; }

}  // namespace config
