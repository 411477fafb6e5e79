// The gateway directory, where the configuration lives: the program's own
// directory, unless --dir or NORVANE_DIR names another (one installed
// program for several boards) or the build was given a default.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/file_types.h"

namespace config {

inline constexpr std::string_view kDirectoryVariable = "NORVANE_DIR";
// The default this build was given (NORVANE_GATEWAY_DIR); empty: none.
extern const std::string_view kBuildGatewayDirectory;

// Who names the gateway directory, in the order of precedence: the first
// that names one wins.
enum class DirectoryNamedBy {
  Option,       // --dir DIR
  Environment,  // NORVANE_DIR
  Build,        // the build's default
  Program,      // the directory of the program itself
};

struct DirectoryChoice {
  std::string named;  // as it was named
  DirectoryNamedBy by = DirectoryNamedBy::Program;
};

// option: the value of --dir when given; environment: NORVANE_DIR's value,
// empty when unset (an empty value names nothing).
DirectoryChoice ChooseGatewayDirectory(const std::optional<std::string>& option, std::string_view environment,
                                       std::string_view build_default, const std::string& program_directory);
// The same with this process's NORVANE_DIR, this build's default and the
// program's directory.
DirectoryChoice ChooseGatewayDirectory(const std::optional<std::string>& option);

// A named directory taken as the gateway directory, or why it is not.
struct GatewayDirectory {
  std::string path;  // its real path, ending in "/"; empty when refused
  int error = 0;     // errno of a directory that is not there, or not one
  std::optional<platform::UntrustedLink> untrusted;  // a link on its path that is not trusted

  explicit operator bool() const { return !path.empty(); }
};

// Takes named when it is an existing directory and every symbolic link on
// its path is trusted (owned by this user or root, in a directory no other
// user can write), as a link a save follows must be. The real path leaves
// no link for anyone to move later.
GatewayDirectory CheckGatewayDirectory(const std::string& named);

}  // namespace config
