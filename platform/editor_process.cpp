#include "platform/editor_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/exit.h"

namespace platform {
namespace {

// The characters that make a command the shell's to read: git's list.
constexpr std::string_view kShellCharacters = "|&;<>()$`\\\"' \t\n*?[#~=%";

// The signals the child gets back as it found them: an ignored signal stays
// ignored across exec, and this program ignores some.
constexpr int kResetInChild[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE};

// SIGINT and SIGQUIT ignored for as long as the object lives, as system()
// ignores them while its command runs.
class IgnoringInterrupts {
 public:
  IgnoringInterrupts() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &interrupt_);
    sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~IgnoringInterrupts() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
  }
  IgnoringInterrupts(const IgnoringInterrupts&) = delete;
  IgnoringInterrupts& operator=(const IgnoringInterrupts&) = delete;

 private:
  struct sigaction interrupt_ {}, quit_ {};
};

[[noreturn]] void RunInChild(const std::vector<char*>& argv, int report) {
  struct sigaction as_default {};
  as_default.sa_handler = SIG_DFL;
  sigemptyset(&as_default.sa_mask);
  for (int signal_number : kResetInChild) sigaction(signal_number, &as_default, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execvp(argv[0], argv.data());
  const int error = errno;
  (void)!write(report, &error, sizeof error);
  _exit(127);
}

// Waits for child to end, passing on to it each termination signal
// recorded before or meanwhile; the termination signals are held back
// (TerminationSignalsBlocked) and let in through unblocked. False (errno
// set) when the child cannot be waited for.
bool WaitPassingOnSignals(pid_t child, const sigset_t* unblocked, int& status) {
  int passed_on = 0;
  const auto pass_on = [&] {
    if (const int signal_number = TerminationSignal(); signal_number != 0 && signal_number != passed_on) {
      kill(child, signal_number);
      passed_on = signal_number;
    }
  };
  if (const int ended_fd = static_cast<int>(syscall(SYS_pidfd_open, child, 0)); ended_fd >= 0) {
    for (bool ended = false; !ended;) {
      pass_on();
      pollfd ended_poll{ended_fd, POLLIN, 0};
      ended = ppoll(&ended_poll, 1, nullptr, unblocked) > 0 || errno != EINTR;
    }
    close(ended_fd);
  } else {
    // A kernel without pidfd_open: the signals come in during the wait, and
    // one that comes just before it waits with the child.
    sigprocmask(SIG_SETMASK, unblocked, nullptr);
  }
  for (;;) {
    pass_on();
    if (waitpid(child, &status, 0) == child) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace

EditorRun RunEditor(const std::string& command, const std::string& file) {
  std::string shell_command = command + " \"$@\"";
  std::vector<std::string> arguments;
  if (command.find_first_of(kShellCharacters) == std::string::npos)
    arguments = {command, file};
  else
    arguments = {"/bin/sh", "-c", shell_command, command, file};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  EditorRun run;
  // The child tells through this pipe why it could not start the program;
  // the pipe closes unwritten when it did.
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    run.error = errno;
    return run;
  }
  const IgnoringInterrupts interrupts_are_the_editors;
  // Held back from before the fork: a signal passed on before the child has
  // its default handlers again waits in it until it has them.
  const TerminationSignalsBlocked held_back;
  const pid_t child = fork();
  if (child < 0) {
    run.error = errno;
    close(report[0]);
    close(report[1]);
    return run;
  }
  if (child == 0) RunInChild(argv, report[1]);
  close(report[1]);
  int error = 0;
  ssize_t got;
  while ((got = read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  int status = 0;
  const bool waited = WaitPassingOnSignals(child, held_back.Before(), status);
  if (got == static_cast<ssize_t>(sizeof error)) {
    run.error = error;
    return run;
  }
  if (!waited) {
    run.error = errno;
    return run;
  }
  run.started = true;
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  return run;
}

bool ProgramOnPath(std::string_view name) {
  const char* path = getenv("PATH");
  std::string_view directories = path != nullptr ? path : "/usr/bin:/bin";
  while (true) {
    const std::size_t colon = directories.find(':');
    std::string directory(directories.substr(0, colon));
    if (directory.empty()) directory = ".";
    const std::string candidate = directory + "/" + std::string(name);
    struct stat info {};
    if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return true;
    if (colon == std::string_view::npos) return false;
    directories.remove_prefix(colon + 1);
  }
}

}  // namespace platform
