// Saves end to end, as root and as another user: the scratch directory's
// configuration given to a user, the editor run as that user, a child
// process that holds what a user can, a directory on another file system,
// and what the editor said on its way out.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/config_file_fixture.h"

namespace norvcfg_e2e {

inline constexpr uid_t kUser = 65534;  // nobody

// What the program said on its way out, its lines unwrapped: a line that
// fills the 80 columns goes on in the next.
inline std::string Said(TmuxSession& tmux) {
  std::string said;
  std::istringstream lines(tmux.CaptureWithHistory());
  for (std::string line; std::getline(lines, line);) said += line + (line.size() == 80 ? "" : "\n");
  return said;
}

// The command run as the unprivileged user.
inline std::vector<std::string> AsUser(std::vector<std::string> command) {
  std::vector<std::string> as_user = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  as_user.insert(as_user.end(), command.begin(), command.end());
  return as_user;
}

// A child process that, as user uid (0: as root), runs hold: true when it
// holds what it took. It holds on until Release() or the end of the object.
class Holder {
 public:
  Holder(uid_t uid, const std::function<bool()>& hold) {
    int ready[2];
    // Close-on-exec: tmux, started later, must not keep the release pipe open.
    if (pipe2(ready, O_CLOEXEC) != 0 || pipe2(release_, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release_[1]);
      const bool as_user = uid == 0 || (setgroups(0, nullptr) == 0 && setresgid(uid, uid, uid) == 0 &&
                                        setresuid(uid, uid, uid) == 0);
      const char held = as_user && hold() ? 1 : 0;
      (void)!write(ready[1], &held, 1);
      char byte;
      (void)!read(release_[0], &byte, 1);
      _exit(0);
    }
    close(ready[1]);
    close(release_[0]);
    char held = 0;
    holding_ = read(ready[0], &held, 1) == 1 && held;
    close(ready[0]);
  }
  ~Holder() { Release(); }
  Holder(const Holder&) = delete;
  Holder& operator=(const Holder&) = delete;
  bool holding() const { return holding_; }
  void Release() {
    if (pid_ <= 0) return;
    close(release_[1]);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int release_[2] = {-1, -1};
  bool holding_ = false;
};

class Saves : public ConfigFile {
 protected:
  // Esc out of the main menu, answer to the save question, and the exit status.
  std::optional<int> QuitAnswering(TmuxSession& tmux, std::string_view answer) {
    AnswerSaveQuestion(tmux, answer);
    return tmux.WaitForExit();
  }
  // Flips a switch, answers Y to the save question and, once it failed with
  // question on the screen, N: what the editor then said on its way out.
  std::string GiveUpAFailedSave(TmuxSession& tmux, std::string_view question) {
    FlipASwitch(tmux);
    AnswerSaveQuestion(tmux, "y");
    EXPECT_TRUE(tmux.WaitForText(question, 3000)) << tmux.LastCapture();
    EXPECT_FALSE(Contains(tmux.LastCapture(), "in use")) << tmux.LastCapture();
    tmux.SendKeys({"n"});
    EXPECT_EQ(tmux.WaitForExit(), 1) << tmux.LastCapture();
    return Said(tmux);
  }
  // Flips a switch and hangs up: the editor ends by the signal, and says
  // that the edits are in rescue.
  void HangUpAfterAnEdit(TmuxSession& tmux, const fs::path& rescue) {
    FlipASwitch(tmux);
    ASSERT_EQ(kill(tmux.ProgramPid(), SIGHUP), 0);
    EXPECT_EQ(tmux.WaitForExit(), 128 + SIGHUP) << tmux.LastCapture();
    const std::string said = Said(tmux);
    EXPECT_TRUE(Contains(said, "the edited configuration is in " + rescue.string())) << said;
  }
  void GiveTo(const fs::path& path, uid_t owner, mode_t mode) {
    ASSERT_EQ(chown(path.c_str(), owner, owner), 0) << path;
    ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
  }
  // A directory of the test's own on another file system than the scratch
  // directory (a tmpfs), removed at the end; empty when there is none.
  fs::path OtherFileSystem() {
    std::string pattern = "/dev/shm/norvane-e2e-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) return {};
    other_fs_ = pattern;
    struct stat here {}, there {};
    if (stat(dir_.c_str(), &here) != 0 || stat(other_fs_.c_str(), &there) != 0 || here.st_dev == there.st_dev)
      return {};
    return other_fs_;
  }
  // NORVANE.CFG a trusted link to NORVANE.CFG in a directory on another
  // file system, holding text; that directory, or empty when there is none.
  fs::path ConfigOnAnotherFileSystem(const std::string& text) {
    const fs::path other = OtherFileSystem();
    if (other.empty()) return {};
    WriteAll(other / "NORVANE.CFG", text);
    fs::create_symlink(other / "NORVANE.CFG", Config());
    return other;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!other_fs_.empty()) fs::remove_all(other_fs_, ignored);
    ConfigFile::TearDown();
  }

  fs::path other_fs_;
};

}  // namespace norvcfg_e2e
