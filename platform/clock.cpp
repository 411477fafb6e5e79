/*
 * Supplies the time of day, a steady millisecond count and pauses through one replaceable Clock,
 * which callers reach by TheClock(). The system clock serves until SetClock installs another, such
 * as FakeClock, whose time moves on only by its own pauses.
 */
#include "platform/clock.h"

#include <poll.h>
#include <signal.h>

#include <ctime>

#include "platform/exit.h"

namespace platform {
namespace {

// tm counts years from 1900 and months from 0: tm_year 100 with tm_mon 0 becomes year 2000, month
// 1.
LocalDateTime FromTm(const tm& t, int millisecond) {
  return LocalDateTime{static_cast<std::uint16_t>(t.tm_year + 1900),
                       static_cast<std::uint16_t>(t.tm_mon + 1),
                       static_cast<std::uint16_t>(t.tm_mday),
                       static_cast<std::uint16_t>(t.tm_hour),
                       static_cast<std::uint16_t>(t.tm_min),
                       static_cast<std::uint16_t>(t.tm_sec),
                       static_cast<std::uint16_t>(millisecond)};
}

class SystemClock : public Clock {
 public:
  LocalDateTime Now() override {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    localtime_r(&ts.tv_sec, &local);
    return FromTm(local, static_cast<int>(ts.tv_nsec / 1000000));
  }

  std::int64_t SteadyMillis() override { return SteadyNowMs(); }

  // A recorded termination signal ends the pause at once, so that whoever
  // waits can act on it.
  void PauseMs(int milliseconds) override {
    if (milliseconds <= 0) return;
    const TerminationSignalsBlocked blocked;
    // A fixed deadline on the monotonic clock keeps early wake-ups from lengthening the pause, and
    // changes of the wall clock from altering it.
    const std::int64_t deadline = SteadyNowMs() + milliseconds;
    for (std::int64_t left = milliseconds; left > 0 && TerminationSignal() == 0;
         left = deadline - SteadyNowMs()) {
      const timespec wait{static_cast<time_t>(left / 1000), static_cast<long>(left % 1000) * 1000000L};
      // ppoll swaps in the mask from Before() atomically with the wait, so a signal arriving after
      // the loop's test still interrupts it.
      ppoll(nullptr, 0, &wait, blocked.Before());  // back at the time, or early on a signal
    }
  }
};

SystemClock system_clock;
Clock* current = &system_clock;

}  // namespace

std::int64_t SteadyNowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

Clock& TheClock() { return *current; }

Clock* SetClock(Clock* clock) {
  Clock* previous = current;
  // Null puts the system clock back. The pointer is not owned, so a clock must outlive its
  // installation.
  current = clock ? clock : &system_clock;
  return previous;
}

FakeClock::FakeClock(LocalDateTime start) {
  tm t{};
  t.tm_year = start.year - 1900;
  t.tm_mon = start.month - 1;
  t.tm_mday = start.day;
  t.tm_hour = start.hour;
  t.tm_min = start.minute;
  t.tm_sec = start.second;
  // timegm pairs with gmtime_r in Now(), so the start time reads back unchanged by the local time
  // zone.
  millis_ = static_cast<std::int64_t>(timegm(&t)) * 1000 + start.millisecond;
}

LocalDateTime FakeClock::Now() {
  const time_t seconds = static_cast<time_t>(millis_ / 1000);
  tm t{};
  gmtime_r(&seconds, &t);
  return FromTm(t, static_cast<int>(millis_ % 1000));
}

void FakeClock::PauseMs(int milliseconds) {
  // Zero and negative requests are recorded too, though they leave the time alone.
  pauses_.push_back(milliseconds);
  if (milliseconds > 0) millis_ += milliseconds;
}

}  // namespace platform
