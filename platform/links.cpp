#include "platform/links.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {
namespace links {
namespace {

constexpr int kSymlinkDepth = 40;
constexpr mode_t kOthersMayWrite = S_IWGRP | S_IWOTH;

LinkRule link_rule = LinkRule::ReplacedName;

// The components of a path, without empty ones: "a//b/" is a and b.
std::deque<std::string> Components(std::string_view path) {
  std::deque<std::string> parts;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!part.empty()) parts.emplace_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

// The part of a path walked so far ("/" or "" at the start) and one more
// component.
std::string Join(const std::string& walked, const std::string& part) {
  if (walked.empty()) return part;
  return walked.back() == '/' ? walked + part : walked + "/" + part;
}

bool Trusted(const std::string& directory, const struct stat& link) {
  struct stat dir {};
  if (stat(directory.c_str(), &dir) != 0) return false;
  return LinkIsTrusted(link.st_uid, dir.st_uid, dir.st_mode, geteuid());
}

bool ReadLink(const std::string& link, const struct stat& st, std::string& target) {
  std::vector<char> buffer(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
  const ssize_t n = readlink(link.c_str(), buffer.data(), buffer.size());
  if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size()) return false;
  target.assign(buffer.data(), static_cast<std::size_t>(n));
  return true;
}

// The path taken component by component as the kernel takes it. Each link
// that is judged (every one, or only one that ends the path) is followed
// when trusted, its target's components put in its place; a link that is
// not judged stays in the target for the kernel to follow.
Walk WalkPath(const std::string& path, bool every_link) {
  std::deque<std::string> rest = Components(path);
  std::string walked = !path.empty() && path.front() == '/' ? "/" : "";
  const auto with_rest = [&rest](std::string from) {
    for (const std::string& part : rest) from = Join(from, part);
    return from;
  };
  for (int followed = 0; !rest.empty();) {
    const std::string here = Join(walked, rest.front());
    rest.pop_front();
    struct stat st {};
    if ((!every_link && !rest.empty()) || lstat(here.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
      walked = here;
      continue;
    }
    if (!Trusted(walked.empty() ? "." : walked, st))
      return Walk{with_rest(here), UntrustedLink{here, st.st_uid}};
    std::string next;
    if (++followed > kSymlinkDepth || !ReadLink(here, st, next)) return Walk{with_rest(here), {}};
    if (next.front() == '/') walked = "/";
    const std::deque<std::string> parts = Components(next);
    rest.insert(rest.begin(), parts.begin(), parts.end());
  }
  return Walk{walked.empty() ? path : walked, {}};
}

}  // namespace

bool EveryLinkJudged() { return link_rule == LinkRule::EveryLink; }

Walk Follow(const std::string& path) { return WalkPath(path, EveryLinkJudged()); }

Walk FollowToRead(const std::string& path) {
  if (!EveryLinkJudged()) return Walk{path, {}};
  return WalkPath(path, true);
}

int Open(const std::string& target, int flags, mode_t mode) {
  if (!EveryLinkJudged()) return open(target.c_str(), flags, mode);
  open_how how{};
  how.flags = static_cast<std::uint64_t>(flags);
  how.mode = mode;
  how.resolve = RESOLVE_NO_SYMLINKS;
  const long fd = syscall(SYS_openat2, AT_FDCWD, target.c_str(), &how, sizeof how);
  if (fd >= 0 || (errno != ENOSYS && errno != EPERM)) return static_cast<int>(fd);
  // A kernel without openat2, or a sandbox that refuses it: the last
  // component at least is not followed. (A refusal of the file itself
  // comes again from open.)
  return open(target.c_str(), flags | O_NOFOLLOW, mode);
}

void SplitPath(const std::string& path, std::string& directory, std::string& name) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    directory = ".";
    name = path;
  } else {
    // A slash at index 0 is the root itself, which substr would turn into an empty string: "/a"
    // gives "/" and "a".
    directory = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
}

}  // namespace links

LinkRule SetLinkRule(LinkRule rule) { return std::exchange(links::link_rule, rule); }

bool LinkIsTrusted(uid_t link_owner, uid_t directory_owner, mode_t directory_mode, uid_t self) {
  auto ours = [self](uid_t owner) { return owner == self || owner == 0; };
  // The sticky bit makes no difference: a directory with mode 1777 fails.
  return ours(link_owner) && ours(directory_owner) && (directory_mode & links::kOthersMayWrite) == 0;
}

std::optional<UntrustedLink> FindUntrustedLink(const std::string& path) {
  return links::Follow(path).refused;
}

std::string ReplaceTarget(const std::string& path) { return links::Follow(path).target; }

std::string UserName(uid_t uid) {
  std::vector<char> buffer(16384);
  passwd entry {};
  passwd* found = nullptr;
  // A uid without an entry also returns 0, but leaves found null.
  if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found)
    return found->pw_name;
  return "uid " + std::to_string(uid);
}

}  // namespace platform
