// The wall clock and the plain wait, behind one seam so that tests can run
// the retry loops and timed prompts without waiting for them.
#pragma once

#include <cstdint>
#include <vector>

namespace platform {

struct LocalDateTime {
  std::uint16_t year, month, day;
  std::uint16_t hour, minute, second, millisecond;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual LocalDateTime Now() = 0;
  // Milliseconds on a steady count, for measuring waits.
  virtual std::int64_t SteadyMillis() = 0;
  // The system clock's pause ends early when a termination signal is
  // recorded (exit.h), whenever it comes.
  virtual void PauseMs(int milliseconds) = 0;
};

// Milliseconds of the system's steady clock, whatever clock is installed:
// for waits on real input, which no fake clock can speed up.
std::int64_t SteadyNowMs();

// The clock every part of the programs uses.
Clock& TheClock();
// Replaces it (tests); nullptr puts the system clock back. Returns the old one.
Clock* SetClock(Clock* clock);

// A clock that moves only when told to or when paused, and remembers the
// pauses it was asked for.
class FakeClock : public Clock {
 public:
  // Starts at the given local time (interpreted as UTC internally, so no
  // time zone rules apply).
  explicit FakeClock(LocalDateTime start = {2026, 1, 1, 12, 0, 0, 0});

  LocalDateTime Now() override;
  std::int64_t SteadyMillis() override { return millis_; }
  void PauseMs(int milliseconds) override;

  void Advance(std::int64_t milliseconds) { millis_ += milliseconds; }
  const std::vector<int>& Pauses() const { return pauses_; }

 private:
  std::int64_t millis_;  // milliseconds since 1970-01-01 00:00 of the fake time
  std::vector<int> pauses_;
};

// Installs a clock for the lifetime of a scope.
class ScopedClock {
 public:
  explicit ScopedClock(Clock* clock) : previous_(SetClock(clock)) {}
  ~ScopedClock() { SetClock(previous_); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  Clock* previous_;
};

}  // namespace platform
