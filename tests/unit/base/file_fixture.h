// Scratch directories, whole-file helpers, a clock that counts pauses and a
// child process that holds a file open (or anything else), for the file
// tests.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dos_file.h"

namespace files_test {

// A fresh directory, removed with everything in it at the end.
class TempDir {
 public:
  TempDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "norvane-files-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern + "/";
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + name; }

  // Names in the directory, sorted.
  std::set<std::string> Entries() const { return EntriesOf(path_); }
  static std::set<std::string> EntriesOf(const std::string& directory) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(directory))
      names.insert(e.path().filename().string());
    return names;
  }

 private:
  std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  ASSERT_TRUE(out.good()) << path;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline mode_t ModeBits(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return static_cast<mode_t>(-1);
  return st.st_mode & 07777;
}

inline int OpenDescriptorCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

// Counts pauses without waiting; a hook may act on each one.
class CountingClock : public platform::FakeClock {
 public:
  std::function<void(int pause_number)> on_pause;
  void PauseMs(int milliseconds) override {
    FakeClock::PauseMs(milliseconds);
    if (on_pause) on_pause(static_cast<int>(Pauses().size()));
  }
  int PauseCount() const { return static_cast<int>(Pauses().size()); }
  bool AllPausesAre(int ms) const {
    return std::all_of(Pauses().begin(), Pauses().end(), [ms](int p) { return p == ms; });
  }
};

// A setting of the file services (UseAnonymousTempFiles, UseBackupLinks)
// for the object's life: the one before is set again at its end.
class ScopedSetting {
 public:
  ScopedSetting(bool (*use)(bool), bool value) : use_(use), before_(use(value)) {}
  ~ScopedSetting() { use_(before_); }
  ScopedSetting(const ScopedSetting&) = delete;
  ScopedSetting& operator=(const ScopedSetting&) = delete;

 private:
  bool (*use_)(bool);
  bool before_;
};

// Becomes user uid, with the group of the same number and no others.
inline bool BecomeUser(uid_t uid) {
  return setgroups(0, nullptr) == 0 && setresgid(uid, uid, uid) == 0 && setresuid(uid, uid, uid) == 0;
}

// A child process that runs hold, as user uid unless that is root, and
// keeps what hold took until Release() or the end of the object, when it
// runs let_go (if any) and ends; hold keeps it past its return (in a
// static, or a descriptor left open) and tells whether it took it. The
// path form holds a DosFile open of path, and closes it at the release.
class HoldingChild {
 public:
  explicit HoldingChild(const std::function<bool()>& hold, uid_t uid = 0,
                        const std::function<void()>& let_go = {}) {
    int to_child[2], to_parent[2];
    if (pipe(to_child) != 0 || pipe(to_parent) != 0) {
      ADD_FAILURE() << "pipe failed";
      return;
    }
    pid_ = fork();
    if (pid_ == 0) {
      close(to_child[1]);
      close(to_parent[0]);
      const char held = (uid == 0 || BecomeUser(uid)) && hold() ? 'h' : 'n';
      (void)!write(to_parent[1], &held, 1);
      char go;
      (void)!read(to_child[0], &go, 1);  // a byte, or the end when the parent is gone
      if (let_go) let_go();
      _exit(0);
    }
    // The parent keeps the reading end of its commands: a child killed
    // meanwhile is no broken pipe when it is released.
    close(to_parent[1]);
    command_ = to_child[1];
    command_reader_ = to_child[0];
    reply_ = to_parent[0];
    char held = 0;
    holding_ = read(reply_, &held, 1) == 1 && held == 'h';
  }
  HoldingChild(const std::string& path, platform::OpenKind kind, std::uint8_t share_mode)
      : HoldingChild([&] { return ChildsFile().Open(path, kind, share_mode) == platform::kIoOk; }, 0,
                     [] { ChildsFile().Close(); }) {}
  ~HoldingChild() {
    Release();
    for (int fd : {command_, command_reader_, reply_})
      if (fd >= 0) close(fd);
  }
  HoldingChild(const HoldingChild&) = delete;
  HoldingChild& operator=(const HoldingChild&) = delete;

  bool holding() const { return holding_; }
  pid_t pid() const { return pid_; }
  // Lets go: the child ends, and with it all it held.
  void Release() {
    holding_ = false;
    if (pid_ <= 0) return;
    const char go = 'g';
    (void)!write(command_, &go, 1);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  // The file the path form holds in the child.
  static platform::DosFile& ChildsFile() {
    static platform::DosFile file;
    return file;
  }

  pid_t pid_ = -1;
  int command_ = -1, command_reader_ = -1;
  int reply_ = -1;
  bool holding_ = false;
};

// Runs body in a child process and returns its exit status (or -1 when it
// did not exit normally). The child's file-size limit is limit bytes with
// SIGXFSZ ignored, so an oversized write fails with EFBIG instead of
// killing it.
inline int RunWithFileSizeLimit(rlim_t limit, const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit r{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &r) != 0) _exit(100);
    _exit(body());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace files_test
