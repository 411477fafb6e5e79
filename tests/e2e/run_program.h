// The real programs run without a terminal, as a script or cron runs them:
// their two outputs kept apart, their exit code, and when asked a pipe to
// their standard input that the test writes at the moment it chooses.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/norvcfg_fixture.h"

extern char** environ;

namespace norvcfg_e2e {

// Whether process pid waits in a system call within timeout_ms. Linux's
// view of the call a process sleeps in (or is stopped at by a tracer) is its
// number, then its arguments: call is how that line starts ("0 0x0 " is a
// read of standard input).
inline bool WaitUntilInSystemCall(pid_t pid, const std::string& call, int timeout_ms = 8000) {
  const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  for (int waited = 0; waited < timeout_ms; waited += 20) {
    if (ReadAll(path).starts_with(call)) return true;
    usleep(20 * 1000);
  }
  return false;
}

struct Finished {
  int status = -1;  // the exit code; -1 when it did not run or was killed
  std::string out, err;
};

inline std::string Described(const Finished& run) {
  return "exit " + std::to_string(run.status) + "\n--- standard output:\n" + run.out +
         "--- standard error:\n" + run.err;
}

struct ProgramOptions {
  std::vector<std::string> extra_environment = {};
  // Variables of the environment left out, so that a make run by the tests
  // does not join the make that runs them.
  std::vector<std::string_view> unset = {};
  // Standard input from a pipe the test writes (StandardInput()); otherwise
  // from /dev/null.
  bool input_pipe = false;
};

// A program started in directory.
class Program {
 public:
  Program(const std::vector<std::string>& arguments, const fs::path& directory, const ProgramOptions& options = {}) {
    const int out_fd = mkstemp(out_path_), err_fd = mkstemp(err_path_);
    int input[2] = {-1, -1};
    // The pipe is not handed on to other children (tmux): its end of input
    // comes when the test closes it.
    if (out_fd < 0 || err_fd < 0 || (options.input_pipe && pipe2(input, O_CLOEXEC) != 0)) return;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string_view variable(*entry);
      bool keep = true;
      for (std::string_view name : options.unset)
        if (variable.substr(0, variable.find('=')) == name) keep = false;
      if (keep) environment.emplace_back(variable);
    }
    environment.insert(environment.end(), options.extra_environment.begin(), options.extra_environment.end());
    std::vector<char*> argv, envp;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
      const int in_fd = options.input_pipe ? input[0] : open("/dev/null", O_RDONLY);
      if (in_fd < 0 || dup2(in_fd, STDIN_FILENO) < 0 || dup2(out_fd, STDOUT_FILENO) < 0 ||
          dup2(err_fd, STDERR_FILENO) < 0 || chdir(directory.c_str()) != 0)
        _exit(127);
      if (options.input_pipe) close(input[1]);
      execvpe(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    close(out_fd);
    close(err_fd);
    if (options.input_pipe) {
      close(input[0]);
      input_ = input[1];
    }
  }
  ~Program() {
    CloseInput();
    if (pid_ > 0 && !waited_) Wait();
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t Pid() const { return pid_; }
  int StandardInput() const { return input_; }
  void CloseInput() {
    if (input_ >= 0) close(input_);
    input_ = -1;
  }

  // Whether the program waits in a read of its standard input, within timeout_ms.
  bool WaitUntilReadingInput(int timeout_ms = 8000) const {
    return WaitUntilInSystemCall(pid_, std::to_string(SYS_read) + " 0x0 ", timeout_ms);
  }

  Finished Wait() {
    CloseInput();
    Finished run;
    if (pid_ > 0) {
      int status = 0;
      while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
      }
      if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    }
    waited_ = true;
    run.out = ReadAll(out_path_);
    run.err = ReadAll(err_path_);
    unlink(out_path_);
    unlink(err_path_);
    return run;
  }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  bool waited_ = false;
  char out_path_[32] = "/tmp/norvane-cli-out-XXXXXX";
  char err_path_[32] = "/tmp/norvane-cli-err-XXXXXX";
};

// Runs a program in directory to its end.
inline Finished RunProgram(const std::vector<std::string>& arguments, const fs::path& directory,
                           const std::vector<std::string>& extra_environment = {},
                           const std::vector<std::string_view>& unset = {}) {
  return Program(arguments, directory, ProgramOptions{extra_environment, unset}).Wait();
}

// norvcfg installed in directory, run there.
inline Finished RunNorvcfgIn(const fs::path& directory, std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), (directory / "norvcfg").string());
  return RunProgram(arguments, directory);
}

// The text commands of the editor installed in the scratch directory.
class NorvcfgCommands : public Norvcfg {
 protected:
  Finished Run(const std::vector<std::string>& arguments) { return RunNorvcfgIn(dir_, arguments); }
  // What --get prints of key.
  std::string Get(const std::string& key) {
    const Finished got = Run({"--get", key});
    EXPECT_EQ(got.status, 0) << Described(got);
    return got.out;
  }
  // A configuration as the editor saves it, with domain as its domain.
  void MakeConfiguration(const std::string& domain) {
    const Finished set = Run({"--set", "general.domain=" + domain});
    ASSERT_EQ(set.status, 0) << Described(set);
    ASSERT_EQ(fs::file_size(Config()), kRecordSize);
  }
};

// Tests that run make or cmake on the suite's own build directory take
// turns while they hold one of these: two at once would work on the same
// files.
class BuildDirectoryTurn {
 public:
  BuildDirectoryTurn() {
    const std::string path = std::string(NORVANE_BUILD_DIR) + "/.make-install-test.lock";
    lock_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock_ >= 0) flock(lock_, LOCK_EX);
  }
  ~BuildDirectoryTurn() {
    if (lock_ >= 0) close(lock_);
  }
  BuildDirectoryTurn(const BuildDirectoryTurn&) = delete;
  BuildDirectoryTurn& operator=(const BuildDirectoryTurn&) = delete;

 private:
  int lock_ = -1;
};

}  // namespace norvcfg_e2e
