/*
 * Resolves the symbolic links at the end of a path one hop at a time and stops at the first link
 * that fails a test of ownership and directory permissions. One walk yields both the path reached
 * and the link refused; FindUntrustedLink and ReplaceTarget each run it and keep one half. After a
 * refusal ReplaceTarget therefore returns the refused link's own path, with no sign that the walk
 * stopped early.
 */
#include "platform/links.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform {
namespace links {
namespace {

constexpr int kSymlinkDepth = 40;
constexpr mode_t kOthersMayWrite = S_IWGRP | S_IWOTH;

bool Trusted(const std::string& link, const struct stat& link_stat) {
  std::string directory, name;
  SplitPath(link, directory, name);
  struct stat dir {};
  // A directory that cannot be examined counts as a refusal.
  if (stat(directory.c_str(), &dir) != 0) return false;
  return LinkIsTrusted(link_stat.st_uid, dir.st_uid, dir.st_mode, geteuid());
}

}  // namespace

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

Walk Follow(const std::string& path) {
  Walk walk{path, std::nullopt};
  for (int depth = 0; depth < kSymlinkDepth; ++depth) {
    struct stat st {};
    // A name that does not exist ends the walk normally, so a file yet to be created can be the
    // target.
    if (lstat(walk.target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return walk;
    if (!Trusted(walk.target, st)) {
      walk.refused = UntrustedLink{walk.target, st.st_uid};
      return walk;
    }
    // The spare byte exposes truncation: a size of 10 gives 11 bytes, and a read that fills all 11
    // is given up.
    std::vector<char> target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1);
    const ssize_t n = readlink(walk.target.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return walk;
    const std::string next(target.data(), static_cast<std::size_t>(n));
    if (next.front() == '/') {
      walk.target = next;
    } else {
      const std::size_t slash = walk.target.rfind('/');
      // A relative target starts from the link's directory: "a/b" pointing to "../c" becomes
      // "a/../c".
      walk.target = (slash == std::string::npos ? std::string() : walk.target.substr(0, slash + 1)) + next;
    }
  }
  return walk;
}

}  // namespace links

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
