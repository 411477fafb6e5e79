/*
 * Runs a program in a tmux server of its own, types into it and reads its screen back as text.
 * Each session has a temporary directory for the socket, the configuration, the last command's
 * error text and, on request, the program's recorded output. Tmux() runs one client process to its
 * end for each command, and the socket path ties those commands to the session's server. The waits
 * poll a new capture or the recording until a condition holds or time runs out. Construction
 * reports failure through error_ and leaves started_ unset; destruction stops the server before it
 * removes the files.
 */
#include "tests/support/tmux.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/clock.h"

extern char** environ;

namespace testsupport {
namespace {

constexpr const char* kSession = "main";
constexpr int kPollMs = 20;

// The tests' own environment, without what would tie tmux to a tmux the
// tests themselves may run in.
std::vector<char*> ChildEnvironment() {
  // The pointers are borrowed from environ, not copied, so the environment must not change before
  // the spawn that uses them. The list has to end in a null pointer.
  std::vector<char*> environment;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (std::strncmp(*entry, "TMUX=", 5) != 0 && std::strncmp(*entry, "TMUX_PANE=", 10) != 0)
      environment.push_back(*entry);
  environment.push_back(nullptr);
  return environment;
}

struct Outcome {
  int status = -1;  // exit code, -1 when it could not run or was killed
  std::string output;
};

// Runs a program (searched on PATH) with its standard output read back and
// its standard error sent to error_file (or discarded).
Outcome RunProgram(const std::vector<std::string>& arguments, const std::string& error_file) {
  Outcome outcome;
  int output[2];
  // Both ends close by themselves when the child executes its program. The copy that adddup2 makes
  // as standard output lacks that flag, so it stays open there.
  if (pipe2(output, O_CLOEXEC) != 0) return outcome;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  // Truncated on every run, so the file holds the messages of the latest command only.
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO,
                                   error_file.empty() ? "/dev/null" : error_file.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> environment = ChildEnvironment();
  pid_t pid = -1;
  // Returns an error number instead of setting errno. When it is not 0 there is no child to read
  // from or wait for, and the status stays -1.
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environment.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent must give up its write end, or the read below would never see the end of the
  // output.
  close(output[1]);
  if (spawned == 0) {
    char buffer[4096];
    // Reads to the end before waiting for the child: a child with more output than the pipe holds
    // would block on writing while the parent blocked on its exit.
    for (;;) {
      const ssize_t got = read(output[0], buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      outcome.output.append(buffer, static_cast<std::size_t>(got));
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) outcome.status = WEXITSTATUS(status);
  }
  close(output[0]);
  return outcome;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Checks until done() holds or the time is up; whether it held.
bool PollUntil(const std::function<bool()>& done, int timeout_ms) {
  // The condition is tested before the clock, so a timeout of 0 still gets one check, and one more
  // follows a sleep that ran past the deadline.
  const std::int64_t deadline = platform::SteadyNowMs() + timeout_ms;
  for (;;) {
    if (done()) return true;
    if (platform::SteadyNowMs() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
}

}  // namespace

bool TmuxAvailable() { return RunProgram({"tmux", "-V"}, "").status == 0; }

TmuxSession::TmuxSession(const std::vector<std::string>& command, const TmuxOptions& options) {
  char directory[] = "/tmp/norvane-tmux-XXXXXX";
  if (mkdtemp(directory) == nullptr) {
    error_ = "cannot make a directory for the tmux server";
    return;
  }
  // Set only once the directory exists; the destructor takes an empty directory_ to mean that
  // there is nothing to clean up.
  directory_ = directory;
  socket_ = directory_ + "/socket";
  {
    // No status line (the pane is the whole window), the pane kept after the
    // program ends so that its exit status and last screen can be read.
    std::ofstream config(directory_ + "/tmux.conf");
    // The enclosing block closes the stream, so the settings are on disk before tmux starts and
    // reads them.
    config << "set -g status off\n"
              "set -g remain-on-exit on\n"
              "set -g history-limit 100\n"
              "set -g escape-time 0\n";
  }
  std::vector<std::string> arguments = {
      "-f", directory_ + "/tmux.conf", "new-session", "-d", "-s", kSession,
      "-x", std::to_string(options.columns), "-y", std::to_string(options.rows)};
  if (!options.directory.empty()) {
    arguments.push_back("-c");
    arguments.push_back(options.directory);
  }
  // Through env, so that TERM is the test's and not tmux's default-terminal.
  arguments.insert(arguments.end(), {"env", "LC_ALL=C.UTF-8", "TERM=" + options.term});
  // Placed after the fixed assignments, so a test can override TERM or LC_ALL, as env lets the
  // later one win. Each entry needs the form NAME=value, since env takes the first argument
  // without "=" as the program to run.
  arguments.insert(arguments.end(), options.environment.begin(), options.environment.end());
  arguments.insert(arguments.end(), command.begin(), command.end());
  if (options.record_output) {
    // In the same command list, so it is in place before the program's
    // first output is read.
    arguments.insert(arguments.end(), {";", "pipe-pane", "-O", "-t", kSession,
                                       "cat > " + directory_ + "/output"});
  }
  // Tests whether the command succeeded, not whether it printed something: an empty output still
  // counts as true.
  if (!Tmux(arguments)) {
    error_ = "tmux new-session failed: " + ReadFile(directory_ + "/tmux.err");
    return;
  }
  started_ = true;
}

TmuxSession::~TmuxSession() {
  if (directory_.empty()) return;
  // Fails harmlessly when no server was started. The files go next, because rmdir removes only an
  // empty directory.
  Tmux({"kill-server"});
  std::remove(socket_.c_str());
  std::remove((directory_ + "/tmux.conf").c_str());
  std::remove((directory_ + "/tmux.err").c_str());
  std::remove((directory_ + "/output").c_str());
  rmdir(directory_.c_str());
}

std::optional<std::string> TmuxSession::Tmux(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"tmux", "-S", socket_});
  Outcome outcome = RunProgram(arguments, directory_ + "/tmux.err");
  if (outcome.status != 0) return std::nullopt;
  return std::move(outcome.output);
}

std::string TmuxSession::Format(const std::string& format) {
  // A failed query gives an empty string, the same as a format that expands to nothing. The line
  // end that display-message prints is cut off below.
  std::string value = Tmux({"display-message", "-p", "-t", kSession, format}).value_or("");
  while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
  return value;
}

void TmuxSession::SendKeys(std::initializer_list<std::string_view> key_names) {
  std::vector<std::string> arguments = {"send-keys", "-t", kSession};
  for (std::string_view name : key_names) arguments.emplace_back(name);
  Tmux(arguments);
}

void TmuxSession::SendHex(std::string_view hex) {
  std::vector<std::string> arguments = {"send-keys", "-t", kSession, "-H"};
  std::string pair;
  // Regroups the digits in pairs, one argument per byte: "1b 5b41" becomes 1b, 5b and 41. Spaces
  // may stand anywhere, and a single digit left at the end is not sent.
  for (char c : hex) {
    if (c == ' ') continue;
    pair += c;
    if (pair.size() == 2) {
      arguments.push_back(pair);
      pair.clear();
    }
  }
  Tmux(arguments);
}

void TmuxSession::SendText(std::string_view text) {
  // With -l the text is literal: "Enter" types five letters, where SendKeys would press the key.
  Tmux({"send-keys", "-t", kSession, "-l", std::string(text)});
}

std::string TmuxSession::Capture(bool with_attributes) {
  std::vector<std::string> arguments = {"capture-pane", "-p", "-t", kSession};
  // Adds the escape sequences for colours and attributes, which can then stand between the
  // characters of a text being searched for.
  if (with_attributes) arguments.push_back("-e");
  last_capture_ = Tmux(arguments).value_or("");
  return last_capture_;
}

std::string TmuxSession::RecordedOutput() const { return ReadFile(directory_ + "/output"); }

bool TmuxSession::WaitForOutput(std::string_view bytes, int timeout_ms) {
  return WaitForOutput(
      [bytes](const std::string& output) { return output.find(bytes) != std::string::npos; },
      timeout_ms);
}

bool TmuxSession::WaitForOutput(const std::function<bool(const std::string&)>& condition,
                                int timeout_ms) {
  return PollUntil([&] { return condition(RecordedOutput()); }, timeout_ms);
}

std::string TmuxSession::CaptureWithHistory() {
  // "-S -" starts at the oldest line kept, which the configuration limits to 100 lines above the
  // screen.
  last_capture_ = Tmux({"capture-pane", "-p", "-S", "-", "-t", kSession}).value_or("");
  return last_capture_;
}

bool TmuxSession::WaitUntil(const std::function<bool(const std::string&)>& condition,
                            int timeout_ms) {
  return PollUntil([&] { return condition(Capture()); }, timeout_ms);
}

bool TmuxSession::WaitForText(std::string_view text, int timeout_ms) {
  return WaitUntil([text](const std::string& screen) { return screen.find(text) != std::string::npos; },
                   timeout_ms);
}

bool TmuxSession::WaitForTextGone(std::string_view gone, std::string_view present,
                                  int timeout_ms) {
  return WaitUntil(
      [&](const std::string& screen) {
        // Both conditions must hold in the same capture. With present empty, a blank screen is
        // enough, so name a text to be sure that the next screen has been drawn.
        return screen.find(gone) == std::string::npos &&
               (present.empty() || screen.find(present) != std::string::npos);
      },
      timeout_ms);
}

bool TmuxSession::WaitQuiet(int quiet_ms, int timeout_ms) {
  std::string previous = Capture();
  std::int64_t unchanged_since = platform::SteadyNowMs();
  return PollUntil(
      [&] {
        const std::string screen = Capture();
        // Each change restarts the count: with quiet_ms at 200 and the last change seen at 60 ms,
        // it holds from 260 ms on. The timeout therefore has to exceed quiet_ms, and a change
        // undone between two captures goes unnoticed.
        if (screen == previous) return platform::SteadyNowMs() - unchanged_since >= quiet_ms;
        previous = screen;
        unchanged_since = platform::SteadyNowMs();
        return false;
      },
      timeout_ms);
}

int TmuxSession::ProgramPid() { return std::atoi(Format("#{pane_pid}").c_str()); }

std::optional<int> TmuxSession::WaitForExit(int timeout_ms) {
  std::optional<int> status;
  // The lambda stores each attempt in status, so after a timeout it holds the last one, which is
  // empty.
  PollUntil([&] { return (status = ExitStatus()).has_value(); }, timeout_ms);
  return status;
}

// The pane dies when its terminal closes; the status comes once tmux has
// reaped the program. tmux 3.3 can miss the SIGCHLD of a program that ends
// just as its terminal closes and then never reaps it; another SIGCHLD to
// this session's own server makes it look again.
std::optional<int> TmuxSession::ExitStatus() {
  if (Format("#{pane_dead}") != "1") return std::nullopt;
  const std::string signal = Format("#{pane_dead_signal}");
  // Follows the shell's convention for a program killed by a signal: signal 9 gives 137.
  if (!signal.empty() && signal != "0") return 128 + std::atoi(signal.c_str());
  const std::string status = Format("#{pane_dead_status}");
  if (!status.empty()) return std::atoi(status.c_str());
  const int server = std::atoi(Format("#{pid}").c_str());
  // The check for a positive number matters: a failed query reads as 0, and kill with 0 would
  // signal the tests' own process group. The result stays empty, and the next poll asks again.
  if (server > 0) kill(server, SIGCHLD);
  return std::nullopt;
}

void TmuxSession::Resize(int columns, int rows) {
  Tmux({"resize-window", "-t", kSession, "-x", std::to_string(columns), "-y",
        std::to_string(rows)});
}

std::vector<std::string> LinesOf(const std::string& screen) {
  // A final line end adds no empty line: "a\n\nb\n" gives "a", "" and "b", and an empty screen
  // gives no lines.
  std::vector<std::string> lines;
  std::istringstream in(screen);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace testsupport
