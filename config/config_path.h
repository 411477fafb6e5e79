// Where the configuration file is: the gateway directory (the program's
// own unless another is named, config/gateway_directory.h) and the file
// name, "NORVANE.CFG" unless the first argument's CONFIG= names another.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace config {

// Host directory of the configuration, ending in "/", and the file name
// ("NORVANE.CFG" unless CONFIG= names another).
extern std::string ConfigDirectory;
extern std::string ConfigFileName;

// The configuration in directory (a host path ending in "/"), by default
// the program's own.
void ResolveConfigPath(std::string_view first_argument, const std::string& directory);
void ResolveConfigPath(std::string_view first_argument);
// The value after CONFIG= in the first argument, as typed; nothing when the
// argument carries no CONFIG=.
std::optional<std::string_view> ConfigValue(std::string_view first_argument);
// Whether ConfigFileName names a file in ConfigDirectory: no "/" or "\" in
// it (nor anywhere in the whole CONFIG= value, before it was cut to 80
// characters), and not a directory there (as an empty CONFIG= value, "." and ".."
// are). Any other name is loaded as a missing file and can never be saved.
bool ConfigFileNameIsPlain();
// The file the record is loaded from and saved to (found case-insensitively
// in ConfigDirectory when the exact name is absent).
std::string ConfigPath();

// A host path's directory, up to and with its last "/" (empty when it has
// none), and the name after it.
std::string PathDirectory(const std::string& path);
std::string PathFileName(const std::string& path);

}  // namespace config
