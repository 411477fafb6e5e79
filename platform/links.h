// Symbolic links on the way to a file that a replace writes: followed only
// while trusted.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/file_types.h"

namespace platform {

// Whether a replace may follow a symbolic link: it is owned by the running
// user (self) or by root, and no other user can write the directory that
// holds it (owned by self or root, no group or other write bit).
bool LinkIsTrusted(uid_t link_owner, uid_t directory_owner, mode_t directory_mode, uid_t self);

// Where a replace of path stops: nothing when every link on the way is
// trusted.
std::optional<UntrustedLink> FindUntrustedLink(const std::string& path);

// The file a replace of path writes: path with its trusted links followed.
std::string ReplaceTarget(const std::string& path);

// A user's login name, or "uid N" when there is none.
std::string UserName(uid_t uid);

// The walk itself, for the file services' own files.
namespace links {

struct Walk {
  std::string target;                    // path with its trusted links followed
  std::optional<UntrustedLink> refused;  // the link the walk stopped at
};
// Follows the symbolic links of the last component of path, one after the
// other, as long as each is trusted.
Walk Follow(const std::string& path);

// "dir/name" split at the last "/": "." for a plain name.
void SplitPath(const std::string& path, std::string& directory, std::string& name);

}  // namespace links
}  // namespace platform
