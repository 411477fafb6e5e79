// Symbolic links on the way to a file that a replace writes: followed only
// while trusted. Used by dos_file.cpp only.
#pragma once

#include <optional>
#include <string>

#include "platform/dos_file.h"

namespace platform::links {

struct Walk {
  std::string target;                    // path with its trusted links followed
  std::optional<UntrustedLink> refused;  // the link the walk stopped at
};
// Follows the symbolic links of the last component of path, one after the
// other, as long as each is trusted.
Walk Follow(const std::string& path);

// "dir/name" split at the last "/": "." for a plain name.
void SplitPath(const std::string& path, std::string& directory, std::string& name);

}  // namespace platform::links
