// Every end of a program passes through here: a normal exit(), a fatal
// error, an I/O error and the termination signals. Clean-ups (such as
// restoring the terminal) run once, before any message is written, so a
// message written on the way out stays visible on the restored terminal.
#pragma once

#include <csignal>
#include <string_view>

namespace platform {

using Cleanup = void (*)();

// Adds a clean-up; they run last-added first, each once, at the first end
// of the program (they are also registered with atexit).
void AddCleanup(Cleanup cleanup);
// Runs the clean-ups now (idempotent).
void RunCleanups();

// Runs the clean-ups, writes message and a line end to standard error
// (nothing when it is empty) and ends the program with code.
[[noreturn]] void Terminate(int code, std::string_view message);

// The signals that end a program that has its termination handlers.
inline constexpr int kTerminationSignals[] = {SIGTERM, SIGHUP, SIGINT};

// Installs handlers for the termination signals that only record the
// signal; the program acts on it where it waits (a key wait, a pause of the
// clock, see TerminationSignal).
void InstallTerminationHandlers();
// The signal recorded by those handlers, 0 when none.
int TerminationSignal();

// Holds the termination signals back for its lifetime, so that a wait lets
// them in only where it asks (ppoll with Before()): none then slips in
// between a look at TerminationSignal and the wait. A child forked
// meanwhile starts with them held back too.
class TerminationSignalsBlocked {
 public:
  TerminationSignalsBlocked();
  ~TerminationSignalsBlocked();
  TerminationSignalsBlocked(const TerminationSignalsBlocked&) = delete;
  TerminationSignalsBlocked& operator=(const TerminationSignalsBlocked&) = delete;
  // The signal mask from before, which lets them in.
  const sigset_t* Before() const { return &before_; }

 private:
  sigset_t before_;
};
// Ends the program (clean-ups, exit code 128 + signal) when a termination
// signal was recorded; otherwise returns.
void HonourTerminationSignal();

// Runs once when a recorded termination signal ends the program, after the
// clean-ups and before the exit with 128 + n: for the program's last words.
using SignalEnd = void (*)(int signal_number);
void SetSignalEnd(SignalEnd end);

}  // namespace platform
