// The life of the configuration record outside the editing screens: where
// its file is, how it is loaded or built anew, and how it is written back.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/record.h"

namespace config {

// The one record, for the whole run.
extern ConfigRecord TheConfig;

// Host directory of the configuration, ending in "/", and the file name
// ("NORVANE.CFG" unless CONFIG= names another).
extern std::string ConfigDirectory;
extern std::string ConfigFileName;
// CRC-32 of the record as loaded; 0xFFFFFFFF for a new record or after
// ForceSavePrompt.
extern std::uint32_t LoadSnapshot;

// What stood under the configuration path when the record was loaded.
enum class LoadedFrom {
  NoFile,          // nothing: the built-in defaults
  Record,          // the binary record
  ReadOnlyRecord,  // the binary record, in a file this program may not write
  OtherFile,       // keyword text, or a file of another size: imported
  InUse,           // held by another program past the retries: the defaults
  Unreadable,      // a file that cannot be opened: the defaults
};
extern LoadedFrom ConfigLoadedFrom;

inline constexpr std::uint16_t kCurrentRevision = 2510;

void ResolveConfigPath(std::string_view first_argument);
// The value after CONFIG= in the first argument, as typed; nothing when the
// argument carries no CONFIG=.
std::optional<std::string_view> ConfigValue(std::string_view first_argument);
// Whether ConfigFileName names a file in ConfigDirectory: no "/" or "\" in
// it, and not a directory there (as an empty CONFIG= value, "." and ".."
// are). Any other name is loaded as a missing file and can never be saved.
bool ConfigFileNameIsPlain();
// The file the record is loaded from and saved to (found case-insensitively
// in ConfigDirectory when the exact name is absent).
std::string ConfigPath();

// Called with "Creating new configuration" just before a new record is
// built; before it, for a file that is there but cannot be read, with why
// (InUseNotice(), or that it cannot be read); and for a record that loads
// but cannot be written, with that.
using Notify = std::function<void(std::string_view text)>;
void LoadConfiguration(const Notify& notify);

// "NORVANE.CFG is in use by another program", with the actual file name.
std::string InUseNotice();

// Builds a new record in the zeroed TheConfig from the keyword text at the
// configuration path, or from the built-in defaults when it cannot be opened
// or a read fails part-way.
void ImportLegacyText();

// Asked "Save changes? "; true means yes. When the file was changed by
// another program since the load, asked next whether to overwrite it.
using Confirm = std::function<bool(std::string_view question)>;
enum class SaveOutcome {
  NothingToSave,
  Declined,
  Written,
  Failed,
  KeptOtherVersion,  // changed by another program, and not to be overwritten
};
SaveOutcome SaveConfiguration(const Confirm& confirm);
// The writing step of a save: recounts every count byte and replaces the
// file with the record. A file that was not loaded as the record, or that
// another program changed since, is first kept as BackupPath(). False when
// it could not be written or kept; the old file is then unchanged. The
// editor calls it again when the operator retries. A record written is the
// new snapshot, and the file as loaded.
bool WriteConfiguration();

// Whether the file under the configuration path is no longer the one that
// was loaded (another program wrote, replaced or created it). A file that
// is gone counts as unchanged: there is nothing of anyone's to lose.
bool ChangedSinceLoad();

// Where a save keeps the file it replaces: the configuration file's name
// with the extension .BAK, beside it ("TEST.CFG": "TEST.BAK").
std::string BackupPath();

void ForceSavePrompt();

}  // namespace config
