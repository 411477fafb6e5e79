/*
 * Exercises a keyboard and a screen that live in memory: a key source fed from a script and a sink
 * that records what it is shown. NextKey(0) is a look, which finds keys typed ahead but not
 * scripted ones; a positive number of milliseconds or -1, for no limit, is a wait, which takes
 * scripted keys. Waiting moves a fake clock, so the tests measure delays without spending them.
 */
#include "platform/memory_backend.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/keys.h"

namespace platform {
namespace {

TEST(KeysOfTextTest, PlainBytesAreCharactersAndControlKeysGetTheirScanCodes) {
  // Plain characters have no scan code here: 'a' is 0x0061, where the key decoder gives 0x1E61.
  // The byte 0x82 must not be sign-extended to 0xFF82.
  EXPECT_EQ(KeysOfText("a\r\x1b\b\t\x82"),
            (std::vector<std::uint16_t>{'a', key::Enter, key::Esc, key::Backspace, key::Tab, 0x82}));
  EXPECT_TRUE(KeysOfText("").empty());
}

TEST(MemoryKeysTest, ScriptedKeysArriveOnlyWhenTheProgramWaits) {
  FakeClock clock;
  MemoryKeys keys(&clock);
  keys.TypeText("ab");
  // The script holds two keys, yet a look finds none and uses up none.
  EXPECT_EQ(keys.NextKey(0), std::nullopt);
  EXPECT_EQ(keys.NextKey(-1), 'a');
  EXPECT_EQ(keys.NextKey(100), 'b');
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_EQ(keys.Looks(), 1);
  EXPECT_EQ(keys.Waits(), 2);
}

TEST(MemoryKeysTest, KeysTypedAheadAreSeenByALookAndComeFirst) {
  MemoryKeys keys;
  keys.Type('s');
  keys.TypeAhead('a');
  // The key typed ahead overtakes 's', which was scripted before it.
  EXPECT_EQ(keys.NextKey(0), 'a');
  EXPECT_EQ(keys.NextKey(0), std::nullopt);
  EXPECT_EQ(keys.NextKey(-1), 's');
}

TEST(MemoryKeysTest, ADelayedKeySpansTimedWaitsOnTheAttachedClock) {
  FakeClock clock;
  MemoryKeys keys(&clock);
  keys.Type('k', 2500);
  const std::int64_t start = clock.SteadyMillis();
  // Waits that time out count towards the delay: after two of 1000 ms, 500 of the 2500 are left,
  // so the third returns after 500 ms and not after its full 1000.
  EXPECT_EQ(keys.NextKey(1000), std::nullopt);
  EXPECT_EQ(keys.NextKey(1000), std::nullopt);
  EXPECT_EQ(clock.SteadyMillis() - start, 2000);
  EXPECT_EQ(keys.NextKey(1000), 'k');
  EXPECT_EQ(clock.SteadyMillis() - start, 2500);
}

TEST(MemoryKeysTest, AnEmptyScriptEndsTimedWaitsAndFailsBlockingOnes) {
  FakeClock clock;
  MemoryKeys keys(&clock);
  const std::int64_t start = clock.SteadyMillis();
  EXPECT_EQ(keys.NextKey(750), std::nullopt);
  EXPECT_EQ(clock.SteadyMillis() - start, 750);
  // With no keys left a wait without limit could never end, so it throws instead of hanging the
  // test.
  EXPECT_THROW(keys.NextKey(-1), KeyScriptExhausted);
}

TEST(MemoryKeysTest, WithoutAnAttachedClockTimePassesOnTheInstalledOne) {
  FakeClock clock;
  // Must be in place before the wait below, which has no clock of its own to advance.
  ScopedClock installed(&clock);
  MemoryKeys keys;
  EXPECT_EQ(keys.NextKey(40), std::nullopt);
  EXPECT_EQ(clock.Pauses(), (std::vector<int>{40}));
}

TEST(MemoryKeysTest, ScriptedMouseReportsBecomeEventsAsTheTerminalsDo) {
  FakeClock clock;
  MemoryKeys keys(&clock);
  keys.Click(4, 4, 100);
  keys.Click(4, 4, 300);  // within 400 ms of the first: its second click
  keys.Mouse({.action = MouseReport::Action::Press, .button = MouseButton::Left, .column = 1,
              .row = 1});
  keys.Mouse({.action = MouseReport::Action::Release, .button = MouseButton::Left, .column = 2,
              .row = 1});  // a drag: nothing
  keys.Mouse({.action = MouseReport::Action::WheelDown, .column = 81, .row = 1});  // off the screen
  keys.Click(9, 9, 0, MouseButton::Right);

  std::vector<MouseEvent> events;
  for (;;) {
    std::optional<std::uint16_t> keystroke;
    try {
      keystroke = keys.NextKey(-1);
    } catch (const KeyScriptExhausted&) {
      // The end of the script is the normal way out of this loop.
      break;
    }
    if (!keystroke) continue;  // a wait that took a report of no event
    EXPECT_EQ(*keystroke, key::Mouse);
    // The keystroke only says that something happened; the details are fetched here, before the
    // next wait brings another event.
    events.push_back(keys.LastMouseEvent());
  }
  // Two left clicks and the right one. The size is asserted because the lines below index the
  // list.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].clicks, 1);
  EXPECT_EQ(events[0].time_ms - events[1].time_ms, -300);
  EXPECT_EQ(events[1].clicks, 2);
  EXPECT_EQ(events[2].button, MouseButton::Right);
  EXPECT_EQ(events[2].cell, (ScreenCell{9, 9}));
}

TEST(MemorySinkTest, CountsPresentsAndKeepsWhatItWasShown) {
  MemorySink sink;
  ScreenModel screen;
  screen.Store(5, 5, 'A', 0x1F);
  sink.Present(screen, CursorShape::Hidden);
  EXPECT_TRUE(sink.History().empty());
  sink.KeepHistory(true);
  screen.Store(5, 5, 'B', 0x1F);
  sink.Present(screen, CursorShape::Block);
  // Stored after the last Present, so it must not show: the sink still has 'B', as it keeps the
  // screen's contents and not a reference to the screen.
  screen.Store(5, 5, 'C', 0x1F);
  EXPECT_EQ(sink.Presents(), 2);
  EXPECT_EQ(sink.LastCursor(), CursorShape::Block);
  EXPECT_EQ(sink.LastScreen().CharAt(5, 5), 'B');
  // One entry for two presents, since the first came before history was switched on.
  ASSERT_EQ(sink.History().size(), 1u);
  EXPECT_EQ(sink.History()[0].cursor, CursorShape::Block);
}

}  // namespace
}  // namespace platform
