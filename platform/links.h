// Symbolic links on the way to a file: followed only while trusted. Which
// links are judged is the process's LinkRule: by default those at the end
// of the name a replace writes; under LinkRule::EveryLink every link on
// every path that is opened, read or written, and on the directories whose
// entries are looked up.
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

// Which symbolic links are judged by LinkIsTrusted before they are followed.
// ReplacedName, the default: those at the end of the name a replace writes.
// EveryLink: every link on every path that is opened, read or written, in
// its directories too, and on the directories whose entries are looked up
// (GetAttributes, ResolveFixedName, RemoveStaleTempFiles): for a program
// that root runs on paths other users may have laid.
enum class LinkRule { ReplacedName, EveryLink };
// Returns the rule set before.
LinkRule SetLinkRule(LinkRule rule);
// A rule for the life of the object, the one before set again at its end.
class ScopedLinkRule {
 public:
  explicit ScopedLinkRule(LinkRule rule) : before_(SetLinkRule(rule)) {}
  ~ScopedLinkRule() { SetLinkRule(before_); }
  ScopedLinkRule(const ScopedLinkRule&) = delete;
  ScopedLinkRule& operator=(const ScopedLinkRule&) = delete;

 private:
  LinkRule before_;
};

// Where a replace of path stops (under LinkRule::EveryLink, where any open
// of it stops): nothing when every link on the way is trusted.
std::optional<UntrustedLink> FindUntrustedLink(const std::string& path);

// The file a replace of path writes: path with its trusted links followed
// (under LinkRule::EveryLink, a path without links).
std::string ReplaceTarget(const std::string& path);

// A user's login name, or "uid N" when there is none.
std::string UserName(uid_t uid);

// The walk itself, for the file services' own files.
namespace links {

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

}  // namespace links
}  // namespace platform
