#include "platform/exit.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "late_signal.h"
#include "platform/clock.h"

namespace platform {
namespace {

void First() { std::fputs("first\n", stderr); }
void Second() { std::fputs("second\n", stderr); }

TEST(ExitDeathTest, TerminateRunsTheCleanupsLastAddedFirstThenWritesTheMessage) {
  // The anchored pattern fixes the order: the newest cleanup first, the message last.
  EXPECT_EXIT(
      {
        AddCleanup(First);
        AddCleanup(Second);
        Terminate(3, "LIB: Range error in DrawWindow");
      },
      ::testing::ExitedWithCode(3), "^second\nfirst\nLIB: Range error in DrawWindow\n$");
}

TEST(ExitDeathTest, CleanupsRunOnceWhateverCallsThem) {
  // The second RunCleanups and Terminate must both find nothing left to run.
  EXPECT_EXIT(
      {
        AddCleanup(First);
        RunCleanups();
        RunCleanups();
        Terminate(0, "");
      },
      ::testing::ExitedWithCode(0), "^first\n$");
}

TEST(ExitDeathTest, ANormalExitRunsTheCleanups) {
  EXPECT_EXIT(
      {
        AddCleanup(First);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^first\n$");
}

TEST(ExitDeathTest, ARecordedSignalEndsTheProgramWithItsCode) {
  // Codes 99 and 98 mark the two ways to fail: the signal was not recorded, or honouring it
  // returned.
  EXPECT_EXIT(
      {
        InstallTerminationHandlers();
        AddCleanup(First);
        std::raise(SIGHUP);
        if (TerminationSignal() != SIGHUP) std::exit(99);
        HonourTerminationSignal();
        std::exit(98);
      },
      ::testing::ExitedWithCode(128 + SIGHUP), "^first\n$");
}

void LastWords(int signal_number) { std::fprintf(stderr, "ended by %d\n", signal_number); }

// The last words come on the restored terminal, once, and the code stays.
TEST(ExitDeathTest, TheSignalEndRunsAfterTheCleanupsWithTheSignal) {
  EXPECT_EXIT(
      {
        InstallTerminationHandlers();
        AddCleanup(First);
        SetSignalEnd(LastWords);
        std::raise(SIGTERM);
        HonourTerminationSignal();
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "^first\nended by 15\n$");
}

TEST(ExitDeathTest, TheHandlersOnlyRecord) {
  // The second signal must not replace the first, so the code is 128 plus SIGINT. The printed line
  // shows that neither raise ended the program.
  EXPECT_EXIT(
      {
        InstallTerminationHandlers();
        std::raise(SIGINT);
        std::raise(SIGTERM);  // the first signal is the one acted on
        std::fputs("still running\n", stderr);
        HonourTerminationSignal();
      },
      ::testing::ExitedWithCode(128 + SIGINT), "^still running\n$");
}

// A signal that comes during a pause of the system clock, or before it,
// ends it at once; what the pause was for acts on it then.
TEST(ExitDeathTest, ATerminationSignalEndsAPauseOfTheSystemClock) {
  EXPECT_EXIT(
      {
        InstallTerminationHandlers();
        const std::int64_t start = SteadyNowMs();
        {
          // A tenth of a second into a pause of twenty seconds.
          const platform_test::LateSignal hang_up(SIGHUP, std::chrono::milliseconds(100));
          TheClock().PauseMs(20000);
        }
        const std::int64_t during = SteadyNowMs() - start;
        TheClock().PauseMs(20000);  // a signal recorded already: no pause at all
        const std::int64_t after = SteadyNowMs() - start - during;
        std::fprintf(stderr, "%s %s\n", TerminationSignal() == SIGHUP ? "SIGHUP" : "none",
                     during < 10000 && after < 1000 ? "ended early" : "waited");
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^SIGHUP ended early\n$");
}

TEST(ExitTest, WithoutASignalHonouringReturns) {
  ASSERT_EQ(TerminationSignal(), 0);
  // Passing means simply coming back; an exit here would take the whole test program down.
  HonourTerminationSignal();
}

}  // namespace
}  // namespace platform
