/*
 * Settles which directory and file name hold the configuration and keeps them in two globals that
 * ConfigPath joins anew on each call. ResolveConfigPath has to run first, as the directory is
 * empty until then. The PathDirectory and PathFileName helpers use none of this state.
 */
#include "config/config_path.h"

#include <filesystem>

#include "base/files.h"
#include "base/text.h"
#include "platform/dos_file.h"

namespace config {
namespace {

constexpr std::string_view kDefaultFileName = "NORVANE.CFG";
// Recognised from the second character of the first argument on, so that
// any one-character prefix ("/", "-") may lead it.
constexpr std::string_view kConfigOption = "CONFIG=";
constexpr std::size_t kConfigOptionAt = 1;
constexpr std::size_t kFileNameLimit = 80;

// The whole CONFIG= value, before it was cut.
std::string requested_file_name;

}  // namespace

std::string ConfigDirectory;
std::string ConfigFileName(kDefaultFileName);

void ResolveConfigPath(std::string_view first_argument) { ResolveConfigPath(first_argument, base::ProgramDir()); }

void ResolveConfigPath(std::string_view first_argument, const std::string& directory) {
  // A host path, kept whole: cut, it would name another directory.
  ConfigDirectory = directory;
  ConfigFileName = kDefaultFileName;
  // Otherwise a value from an earlier call would still count in ConfigFileNameIsPlain.
  requested_file_name.clear();
  if (const std::optional<std::string_view> value = ConfigValue(first_argument)) {
    requested_file_name = *value;
    ConfigFileName = base::UpperStr(value->substr(0, kFileNameLimit));
  }
}

std::optional<std::string_view> ConfigValue(std::string_view first_argument) {
  // The value starts at 1 + 7 = 8: "/config=my.cfg" gives "my.cfg", and "/CONFIG=" gives an empty
  // value, not nullopt. The size test also keeps substr from throwing on a short argument.
  const std::size_t value_at = kConfigOptionAt + kConfigOption.size();
  if (first_argument.size() < value_at) return std::nullopt;
  if (base::UpperStr(first_argument.substr(kConfigOptionAt, kConfigOption.size())) != kConfigOption)
    return std::nullopt;
  return first_argument.substr(value_at);
}

bool ConfigFileNameIsPlain() {
  // A slash behind the 80th character is gone from the cut name, so the whole value is searched
  // too.
  for (const std::string& name : {ConfigFileName, requested_file_name})
    if (name.find_first_of("/\\") != std::string::npos) return false;
  // With an error code the query does not throw; a name that does not exist yet gives false and
  // stays plain.
  std::error_code ignored;
  return !std::filesystem::is_directory(ConfigPath(), ignored);
}

std::string ConfigPath() { return platform::ResolveFixedName(ConfigDirectory, ConfigFileName); }

std::string PathDirectory(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string PathFileName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace config
