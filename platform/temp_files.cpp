#include "platform/temp_files.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string_view>
#include <vector>

#include "platform/exit.h"

namespace platform::temp_files {
namespace {

constexpr std::string_view kTempSuffix = ".tmp";

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The process whose temporary file entry is, when entry is one of final_name
// (".NAME.<pid>.<hex>.tmp"), or with numbered of final_name.N as well
// (".NAME.N.<pid>.<hex>.tmp"); 0 otherwise.
pid_t TempFileOwner(std::string_view entry, const std::string& final_name, bool numbered) {
  const std::string prefix = "." + final_name + ".";
  if (!entry.starts_with(prefix) || !entry.ends_with(kTempSuffix)) return 0;
  entry.remove_prefix(prefix.size());
  entry.remove_suffix(kTempSuffix.size());
  // The tag has no dot: a second one comes after a number.
  if (numbered && std::count(entry.begin(), entry.end(), '.') == 2) {
    const std::size_t end_of_number = entry.find('.');
    if (end_of_number == 0 || !std::all_of(entry.begin(), entry.begin() + end_of_number, IsDigit))
      return 0;
    entry.remove_prefix(end_of_number + 1);
  }
  const std::size_t dot = entry.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot + 1 == entry.size()) return 0;
  const std::string_view pid_text = entry.substr(0, dot), tag = entry.substr(dot + 1);
  auto is_hex = [](char c) { return IsDigit(c) || (c >= 'a' && c <= 'f'); };
  if (pid_text.size() > 9 || !std::all_of(pid_text.begin(), pid_text.end(), IsDigit) ||
      !std::all_of(tag.begin(), tag.end(), is_hex))
    return 0;
  pid_t pid = 0;
  for (char c : pid_text) pid = pid * 10 + (c - '0');
  return pid;
}

// Each entry carries the pid that made it, so that a forked child that
// exits removes none of its parent's. Never destroyed: the clean-ups run
// after static destructors.
struct OwnTempFile {
  pid_t pid;
  std::string path;
};
std::vector<OwnTempFile>& OwnTempFiles() {
  static auto* files = new std::vector<OwnTempFile>;
  return *files;
}

void RemoveOwnTempFiles() {
  const pid_t self = getpid();
  for (const OwnTempFile& f : OwnTempFiles())
    if (f.pid == self) unlink(f.path.c_str());
  OwnTempFiles().clear();
}

bool IsOwnTempFile(const std::string& path) {
  const pid_t self = getpid();
  const std::vector<OwnTempFile>& files = OwnTempFiles();
  return std::any_of(files.begin(), files.end(),
                     [&](const OwnTempFile& f) { return f.pid == self && f.path == path; });
}

// Whether the process that made a temporary file can no longer be writing
// it: it does not run, or it has our pid and is not us.
bool OwnerIsGone(pid_t pid, const std::string& path) {
  if (pid == getpid()) return !IsOwnTempFile(path);
  return kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

std::string Name(const std::string& final_name, unsigned attempt) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".%d.%lx%u.tmp", static_cast<int>(getpid()),
                static_cast<unsigned long>(now.tv_nsec), attempt);
  return "." + final_name + suffix;
}

void Register(const std::string& path) {
  static const bool cleanup_added = (AddCleanup(RemoveOwnTempFiles), true);
  (void)cleanup_added;
  OwnTempFiles().push_back(OwnTempFile{getpid(), path});
}

void Unregister(const std::string& path) {
  std::vector<OwnTempFile>& files = OwnTempFiles();
  files.erase(std::remove_if(files.begin(), files.end(),
                             [&](const OwnTempFile& f) { return f.path == path; }),
              files.end());
}

void RemoveStale(const std::string& directory, const std::string& final_name, bool numbered) {
  DIR* dir = opendir(directory.c_str());
  if (!dir) return;
  std::vector<std::string> stale;
  while (const dirent* entry = readdir(dir)) {
    const pid_t pid = TempFileOwner(entry->d_name, final_name, numbered);
    const std::string entry_path = directory + "/" + entry->d_name;
    if (pid > 0 && OwnerIsGone(pid, entry_path)) stale.push_back(entry_path);
  }
  closedir(dir);
  for (const std::string& name : stale) unlink(name.c_str());
}

}  // namespace platform::temp_files
