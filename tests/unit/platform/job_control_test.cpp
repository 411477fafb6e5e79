// Job control in child processes of their own, each in a process group (or
// a session) of its own, so that a stop never reaches the test runner.
#include "platform/job_control.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace platform {
namespace {

constexpr int kSetupFailed = 100;

pid_t Spawn(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

// The child's exit code, or -1 when it did not exit by itself.
int ExitCodeOf(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int InChild(const std::function<int()>& body) { return ExitCodeOf(Spawn(body)); }

// A job as an interactive shell starts it: a process group of its own in
// the shell's session.
bool BecomeAJob() { return setpgid(0, 0) == 0 && getpgrp() == getpid(); }

TEST(JobControl, WhetherAShellCanResumeTheProgram) {
  struct Case {
    const char* what;
    std::function<int()> body;  // JobControlAvailable() as the exit code
    int available;
  };
  const Case cases[] = {
      {"a job of its own",
       [] {
         if (!BecomeAJob()) return kSetupFailed;
         InstallJobControlHandlers();
         return int{JobControlAvailable()};
       },
       1},
      {"a child in its parent's job, as under make",
       [] {
         if (!BecomeAJob()) return kSetupFailed;
         return InChild([] {
           InstallJobControlHandlers();
           return int{JobControlAvailable()};
         });
       },
       1},
      {"a session leader, as a terminal's first program",
       [] {
         if (setsid() < 0) return kSetupFailed;
         InstallJobControlHandlers();
         return int{JobControlAvailable()};
       },
       0},
      {"a parent in another session",
       [] {
         if (setsid() < 0) return kSetupFailed;
         return InChild([] {
           InstallJobControlHandlers();
           return int{JobControlAvailable()};
         });
       },
       0},
      {"SIGTSTP ignored when the program started",
       [] {
         if (!BecomeAJob()) return kSetupFailed;
         signal(SIGTSTP, SIG_IGN);
         InstallJobControlHandlers();
         return int{JobControlAvailable()};
       },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(InChild(c.body), c.available);
  }
}

TEST(JobControl, TheHandlersOnlyRecordAndEachEventIsTakenOnce) {
  EXPECT_EQ(InChild([] {
              if (!BecomeAJob()) return kSetupFailed;
              InstallJobControlHandlers();
              if (TakeJobEvent() != JobEvent::None) return 1;
              raise(SIGTSTP);  // recorded, not stopped
              raise(SIGCONT);
              if (TakeJobEvent() != JobEvent::Suspend) return 2;
              if (TakeJobEvent() != JobEvent::Continued) return 3;
              if (TakeJobEvent() != JobEvent::None) return 4;
              return 0;
            }),
            0);
}

TEST(JobControl, AnIgnoredSigtstpStaysIgnored) {
  EXPECT_EQ(InChild([] {
              if (!BecomeAJob()) return kSetupFailed;
              signal(SIGTSTP, SIG_IGN);
              InstallJobControlHandlers();
              raise(SIGTSTP);
              return TakeJobEvent() == JobEvent::None ? 0 : 1;
            }),
            0);
}

TEST(JobControl, TheStopIsSigtstpsAndTheProgramGoesOnOnceContinued) {
  const pid_t pid = Spawn([] {
    if (!BecomeAJob()) return kSetupFailed;
    InstallJobControlHandlers();
    StopForJobControl();
    // Continued: SIGTSTP is recorded again, the continue is not reported.
    if (TakeJobEvent() != JobEvent::None) return 1;
    raise(SIGTSTP);
    return TakeJobEvent() == JobEvent::Suspend ? 0 : 2;
  });
  ASSERT_GT(pid, 0);
  int status = 0;
  while (waitpid(pid, &status, WUNTRACED) < 0 && errno == EINTR) {
  }
  if (!WIFSTOPPED(status)) {
    ADD_FAILURE() << "not stopped, status " << status;
    kill(pid, SIGKILL);
    ExitCodeOf(pid);
    return;
  }
  EXPECT_EQ(WSTOPSIG(status), SIGTSTP);
  kill(pid, SIGCONT);
  EXPECT_EQ(ExitCodeOf(pid), 0);
}

}  // namespace
}  // namespace platform
