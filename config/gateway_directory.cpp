/*
 * Finds the directory the configuration lives in, in two steps that the caller joins. Choosing
 * applies precedence alone and passes the name on as given. Checking then takes that name through
 * link trust, existence, type and real path, and the first step that fails ends it with path left
 * empty. A refused name does not fall back to the next source.
 */
#include "config/gateway_directory.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

#include "base/files.h"
#include "platform/links.h"

#ifndef NORVANE_GATEWAY_DIR
#define NORVANE_GATEWAY_DIR ""
#endif

namespace config {

const std::string_view kBuildGatewayDirectory = NORVANE_GATEWAY_DIR;

DirectoryChoice ChooseGatewayDirectory(const std::optional<std::string>& option, std::string_view environment,
                                       std::string_view build_default, const std::string& program_directory) {
  // An option that is given but empty still wins here, and the check then refuses it with ENOENT;
  // an empty variable falls through instead.
  if (option) return {*option, DirectoryNamedBy::Option};
  if (!environment.empty()) return {std::string(environment), DirectoryNamedBy::Environment};
  if (!build_default.empty()) return {std::string(build_default), DirectoryNamedBy::Build};
  return {program_directory, DirectoryNamedBy::Program};
}

DirectoryChoice ChooseGatewayDirectory(const std::optional<std::string>& option) {
  const char* environment = std::getenv(std::string(kDirectoryVariable).c_str());
  return ChooseGatewayDirectory(option, environment != nullptr ? environment : "", kBuildGatewayDirectory,
                                base::ProgramDir());
}

GatewayDirectory CheckGatewayDirectory(const std::string& named) {
  GatewayDirectory directory;
  if (named.empty()) {
    directory.error = ENOENT;
    return directory;
  }
  {
    // Every link of the path is judged, those of its parents too.
    const platform::ScopedLinkRule every_link(platform::LinkRule::EveryLink);
    directory.untrusted = platform::FindUntrustedLink(named);
  }
  if (directory.untrusted) return directory;
  struct stat st {};
  if (stat(named.c_str(), &st) != 0) {
    directory.error = errno;
    return directory;
  }
  if (!S_ISDIR(st.st_mode)) {
    directory.error = ENOTDIR;
    return directory;
  }
  // With a null buffer realpath allocates the result itself, hence the free.
  const std::unique_ptr<char, decltype(&std::free)> real(realpath(named.c_str(), nullptr), &std::free);
  if (real == nullptr) {
    directory.error = errno;
    return directory;
  }
  directory.path = real.get();
  // The root is already "/" and stays so; "/srv/gw" becomes "/srv/gw/".
  if (directory.path.back() != '/') directory.path += '/';
  return directory;
}

}  // namespace config
