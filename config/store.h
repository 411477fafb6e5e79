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

// Called once, with "Creating new configuration", just before a new record
// is built.
using Notify = std::function<void(std::string_view text)>;
void LoadConfiguration(const Notify& notify);

// Builds a new record in the zeroed TheConfig from the keyword text at the
// configuration path, or from the built-in defaults when it cannot be opened
// or a read fails part-way.
void ImportLegacyText();

// Asked "Save changes? "; true means yes.
using Confirm = std::function<bool(std::string_view question)>;
enum class SaveOutcome { NothingToSave, Declined, Written, Failed };
SaveOutcome SaveConfiguration(const Confirm& confirm);
// The writing step of a save: recounts every count byte and replaces the
// file with the record. False when it could not be written; the old file is
// then unchanged. The editor calls it again when the operator retries. A
// record written is the new snapshot.
bool WriteConfiguration();

void ForceSavePrompt();

}  // namespace config
