// Symbolic links on the way to a file: followed only while trusted. Which
// links are judged is the process's LinkRule: by default those at the end
// of the name a replace writes; under LinkRule::EveryLink every link on
// every path that is opened, read or written, and on the directories whose
// entries are looked up. Used by the file services of platform only.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/dos_file.h"

namespace platform::links {

struct Walk {
  std::string target;                    // path with its trusted links followed
  std::optional<UntrustedLink> refused;  // the link the walk stopped at
};
// The links of a path that a replace writes, followed one after the other
// as long as each is trusted. Under LinkRule::EveryLink the links of its
// directories are judged and followed too, so that the target holds no
// link at all.
Walk Follow(const std::string& path);
// The same for a path that is only read or looked at: nothing is judged
// unless the rule is LinkRule::EveryLink.
Walk FollowToRead(const std::string& path);

bool EveryLinkJudged();

// open(2) of a target that Follow or FollowToRead gave. Under
// LinkRule::EveryLink no link is followed any more: one put on the way
// since the walk makes the open fail (ELOOP) rather than lead elsewhere.
int Open(const std::string& target, int flags, mode_t mode = 0);

// "dir/name" split at the last "/": "." for a plain name.
void SplitPath(const std::string& path, std::string& directory, std::string& name);

}  // namespace platform::links
