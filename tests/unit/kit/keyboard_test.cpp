/*
 * Exercises keyboard reads, date arithmetic and timed pauses against scripted keys and settable
 * clocks. Keys are queued on the console fixture first and then read back as 16-bit codes. The
 * pause tests extend that fixture and measure how far its clock moved, which shows whether a key
 * or the deadline ended the wait.
 */
#include "kit/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/keys.h"
#include "tests/support/memory_console.h"

namespace kit {
namespace {

namespace key = platform::key;

class KeyboardTest : public testsupport::MemoryConsoleTest {};

TEST_F(KeyboardTest, ReadKeyWordGivesTheWholeKeystrokeAndReturnsItsCharacter) {
  Keys({key::Right, key::F1, 0x1E61});
  std::uint16_t code = 0;
  EXPECT_EQ(ReadKeyWord(code), 0xE0);
  EXPECT_EQ(code, key::Right);
  EXPECT_EQ(ReadKeyWord(code), 0);
  EXPECT_EQ(code, key::F1);
  EXPECT_EQ(ReadKeyWord(code), 'a');
  // For this plain key the returned character is the low byte, 0x61 or 'a'; the high byte 0x1E is
  // seen only in the full code.
  EXPECT_EQ(code, 0x1E61);
}

TEST_F(KeyboardTest, StuffedKeysComeAfterKeysTypedEarlierAndBeforeLaterOnes) {
  // The order of these calls matters: 't' is already waiting when the two keys are stuffed, and
  // 'l' arrives after them.
  keys.TypeAhead('t');
  StuffKey(key::Right);
  StuffKey(key::Enter);
  Keys({'l'});
  std::uint16_t code = 0;
  std::vector<std::uint16_t> read;
  for (int i = 0; i < 4; ++i) {
    ReadKeyWord(code);
    read.push_back(code);
  }
  EXPECT_EQ(read, (std::vector<std::uint16_t>{'t', key::Right, key::Enter, 'l'}));
}

// From 1970 to 2038 the only century year is 2000, itself a leap year, so the four-year rule is
// exact here. 1972 starts after 730 days of 86400 seconds, 63072000. The last case is the largest
// signed 32-bit value.
TEST(SecondsOfTest, CountsSecondsSince1970WithEveryFourthYearALeapYear) {
  const struct {
    std::uint16_t year, month, day, hour, minute, second;
    std::int32_t seconds;
  } cases[] = {
      {2000, 3, 1, 0, 0, 0, 951868800},
      {1972, 1, 1, 0, 0, 0, 63072000},
      {1980, 1, 1, 0, 0, 0, 315532800},
      {1999, 12, 31, 23, 59, 59, 946684799},
      {2000, 1, 1, 0, 0, 0, 946684800},
      {2000, 2, 29, 12, 0, 0, 951825600},
      {2024, 2, 29, 0, 0, 0, 1709164800},
      {2024, 3, 1, 0, 0, 0, 1709251200},
      {2026, 1, 1, 12, 0, 0, 1767268800},
      {2038, 1, 19, 3, 14, 7, 2147483647},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SecondsOf(c.year, c.month, c.day, c.hour, c.minute, c.second), c.seconds)
        << c.year << "-" << c.month << "-" << c.day;
}

TEST_F(KeyboardTest, NowSecondsReadsTheInstalledClock) {
  platform::FakeClock at(platform::LocalDateTime{2000, 3, 1, 0, 0, 5, 700});
  platform::ScopedClock installed(&at);
  // The 700 milliseconds are dropped: 951868800 for midnight plus 5.
  EXPECT_EQ(NowSeconds(), 951868805);
}

class PauseTest : public KeyboardTest {
 protected:
  std::int64_t Elapsed() { return clock.SteadyMillis() - start_; }
  void SetUp() override {
    KeyboardTest::SetUp();
    // Read after the base SetUp, so Elapsed() counts from the start of the test body.
    start_ = clock.SteadyMillis();
  }

 private:
  std::int64_t start_ = 0;
};

TEST_F(PauseTest, LastsUntilTheWholeSecondClockPassesTheDeadlineInOneWait) {
  Pause(2);
  // The deadline is second 2 and must be passed, not just reached, so the wait ends as second 3
  // begins.
  EXPECT_EQ(Elapsed(), 3000) << "from the start of a second, n + 1 seconds";
  EXPECT_EQ(keys.Waits(), 1) << "one wait, no polling";
  EXPECT_EQ(sink.Presents(), 1) << "the screen is shown before the wait";
}

TEST_F(PauseTest, FromLateInASecondItLastsLittleMoreThanTheSeconds) {
  clock.Advance(999);
  Pause(2);
  // The clock again stops at 3000, but the pause itself took only 2001 milliseconds.
  EXPECT_EQ(Elapsed(), 999 + 2001);
}

TEST_F(PauseTest, AKeyEndsItEarlyAndIsConsumed) {
  keys.Type('k', 500);
  keys.Type('l');
  Pause(2);
  EXPECT_EQ(Elapsed(), 500);
  EXPECT_EQ(keys.Remaining(), 1u) << "keys typed after the pause are left";
  std::uint16_t code = 0;
  EXPECT_EQ(ReadKeyWord(code), 'l');
}

TEST_F(PauseTest, EveryKeyWaitingIsConsumedIncludingBothHalvesOfAnExtendedKey) {
  keys.TypeAhead('a');
  keys.TypeAhead(key::F1);
  keys.TypeAhead('b');
  StuffKey(key::Enter);
  Pause(5);
  EXPECT_EQ(Elapsed(), 0);
  EXPECT_FALSE(console().KeyPressed());
  EXPECT_EQ(keys.Remaining(), 0u);
}

TEST_F(PauseTest, ZeroWaitsForAKeyOnly) {
  keys.Type('k', 10 * 60 * 1000);
  Pause(0);
  EXPECT_EQ(Elapsed(), 10 * 60 * 1000);
  EXPECT_FALSE(console().KeyPressed());
}

TEST_F(PauseTest, ZeroNeverTimesOut) {
  // With no keys scripted the wait can only throw; a pause that timed out would return normally
  // and fail the test.
  EXPECT_THROW(Pause(0), platform::KeyScriptExhausted);
}

TEST_F(PauseTest, ANegativePauseReturnsAtOnce) {
  Pause(-3);
  EXPECT_EQ(Elapsed(), 0);
  EXPECT_EQ(keys.Waits(), 0);
}

}  // namespace
}  // namespace kit
