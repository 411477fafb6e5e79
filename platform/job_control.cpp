#include "platform/job_control.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace platform {
namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "the handlers write these");
std::atomic<bool> suspend_requested{false};
std::atomic<bool> continued{false};
bool installed = false;
bool stop_ignored_at_start = false;

extern "C" void RecordSuspendRequest(int) { suspend_requested = true; }
extern "C" void RecordContinue(int) { continued = true; }

void Handle(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: the key wait returns early so the signal is acted on.
  action.sa_flags = 0;
  sigaction(signal_number, &action, nullptr);
}

struct ProcessIds {
  pid_t parent = 0, group = 0, session = 0;
};

// From /proc/<pid>/stat: "pid (name) state ppid pgrp session ...", where
// the name may hold blanks and parentheses of its own.
std::optional<ProcessIds> IdsOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat;
  if (!std::getline(in, stat)) return std::nullopt;
  const std::size_t name_end = stat.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::istringstream fields(stat.substr(name_end + 1));
  char state = 0;
  ProcessIds ids;
  if (!(fields >> state >> ids.parent >> ids.group >> ids.session)) return std::nullopt;
  return ids;
}

// Along the program's own line of parents: the first one outside its
// process group decides. In the same session it is the shell (or another
// job-control parent) that stopped jobs report to; in another session, or
// with none, nobody in the session could continue the group.
bool ProcessGroupOrphaned() {
  constexpr int kMaxAncestors = 64;
  const pid_t group = getpgrp(), session = getsid(0);
  pid_t parent = getppid();
  for (int depth = 0; depth < kMaxAncestors && parent > 0; ++depth) {
    const std::optional<ProcessIds> ids = IdsOf(parent);
    if (!ids) return true;
    if (ids->group != group) return ids->session != session;
    parent = ids->parent;
  }
  return true;
}

}  // namespace

void InstallJobControlHandlers() {
  if (installed) return;
  installed = true;
  struct sigaction stop {};
  sigaction(SIGTSTP, nullptr, &stop);
  stop_ignored_at_start = stop.sa_handler == SIG_IGN;
  if (!stop_ignored_at_start) Handle(SIGTSTP, RecordSuspendRequest);
  Handle(SIGCONT, RecordContinue);
}

JobEvent TakeJobEvent() {
  if (suspend_requested.exchange(false)) return JobEvent::Suspend;
  if (continued.exchange(false)) return JobEvent::Continued;
  return JobEvent::None;
}

bool JobControlAvailable() { return !stop_ignored_at_start && !ProcessGroupOrphaned(); }

void StopForJobControl() {
  struct sigaction default_action {}, previous {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(SIGTSTP, &default_action, &previous);
  sigset_t stop, mask;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  pthread_sigmask(SIG_UNBLOCK, &stop, &mask);
  // Delivered before kill returns: the group stops here.
  kill(0, SIGTSTP);
  pthread_sigmask(SIG_SETMASK, &mask, nullptr);
  sigaction(SIGTSTP, &previous, nullptr);
  continued = false;
}

}  // namespace platform
