#include "platform/exit.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/fd_io.h"

namespace platform {
namespace {

// Never destroyed: the atexit handler reads it after static destructors ran.
std::vector<Cleanup>& Cleanups() {
  static auto* cleanups = new std::vector<Cleanup>;
  return *cleanups;
}

volatile std::sig_atomic_t recorded_signal = 0;
SignalEnd signal_end = nullptr;

extern "C" void RecordSignal(int signal_number) {
  if (recorded_signal == 0) recorded_signal = signal_number;
}

extern "C" void RunCleanupsAtExit() { RunCleanups(); }

}  // namespace

void AddCleanup(Cleanup cleanup) {
  static const bool registered = std::atexit(RunCleanupsAtExit) == 0;
  (void)registered;
  Cleanups().push_back(cleanup);
}

// Each clean-up leaves the list before it runs, so one that ends the program
// itself (or fails half-way) is never run a second time.
void RunCleanups() {
  std::vector<Cleanup>& cleanups = Cleanups();
  while (!cleanups.empty()) {
    const Cleanup cleanup = cleanups.back();
    cleanups.pop_back();
    cleanup();
  }
}

void Terminate(int code, std::string_view message) {
  RunCleanups();
  if (!message.empty()) {
    std::string line(message);
    line += '\n';
    WriteAll(STDERR_FILENO, line);
  }
  std::exit(code);
}

void InstallTerminationHandlers() {
  struct sigaction action {};
  action.sa_handler = RecordSignal;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a blocking key read returns early so the signal is acted on.
  action.sa_flags = 0;
  for (int signal_number : kTerminationSignals) sigaction(signal_number, &action, nullptr);
}

int TerminationSignal() { return recorded_signal; }

TerminationSignalsBlocked::TerminationSignalsBlocked() {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int signal_number : kTerminationSignals) sigaddset(&blocked, signal_number);
  sigprocmask(SIG_BLOCK, &blocked, &before_);
}

TerminationSignalsBlocked::~TerminationSignalsBlocked() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

void HonourTerminationSignal() {
  const int signal_number = recorded_signal;
  if (signal_number == 0) return;
  RunCleanups();
  if (const SignalEnd end = std::exchange(signal_end, nullptr)) end(signal_number);
  std::exit(128 + signal_number);
}

void SetSignalEnd(SignalEnd end) { signal_end = end; }

}  // namespace platform
