/*
 * Checks how the console merges keys from a source with its own queue, when it presents the screen
 * and how it waits. Keys come from a script and time from a fake clock, so waits of a second pass
 * at once and can be measured exactly. Mouse events travel through the same queue as a special
 * keystroke, with their details read separately after it. Two small sources replace the script to
 * cut a wait short or raise a signal, and the tests that end the program run in a child process.
 */
#include "platform/console.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <optional>
#include <vector>

#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/keys.h"
#include "platform/memory_backend.h"

namespace platform {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  // A blocking read without a key source ends the program, so both ends are attached before each
  // test.
  void SetUp() override { console.Attach(&sink, &keys); }

  // The clock is declared first because the members after it hold its address. Members are
  // destroyed in reverse order, so it also outlives them.
  FakeClock clock;
  ScopedClock installed{&clock};
  MemorySink sink;
  MemoryKeys keys{&clock};
  Console console;
};

TEST_F(ConsoleTest, ReadKeyWordPresentsTheScreenBeforeItWaits) {
  // A key from Type arrives only when the console waits for it, while one from TypeAhead is there
  // at once. The read therefore has to wait, and so presents.
  keys.Type(key::F1);
  console.SetCursorShape(CursorShape::Block);
  console.Screen().Store(1, 1, 'X', 7);
  EXPECT_EQ(console.ReadKeyWord(), key::F1);
  EXPECT_EQ(sink.Presents(), 1);
  EXPECT_EQ(sink.LastCursor(), CursorShape::Block);
  EXPECT_EQ(sink.LastScreen().CharAt(1, 1), 'X');
}

TEST_F(ConsoleTest, PendingKeysComeFirstWithoutWaiting) {
  // Esc is only scripted and has not arrived yet, so the stuffed Enter comes first although it was
  // added later.
  keys.Type(key::Esc);
  console.StuffKey(key::Enter);
  EXPECT_EQ(console.ReadKeyWord(), key::Enter);
  EXPECT_EQ(sink.Presents(), 0);
  EXPECT_EQ(keys.Waits(), 0);
  EXPECT_EQ(console.ReadKeyWord(), key::Esc);
}

// A keystroke word and the bytes that successive ReadChar calls should return for it.
struct CharSplit {
  std::uint16_t keystroke;
  std::vector<std::uint8_t> characters;
};

class ReadCharTest : public ConsoleTest, public ::testing::WithParamInterface<CharSplit> {};

TEST_P(ReadCharTest, ExtendedKeysArriveAsZeroAndTheirScanCode) {
  const CharSplit c = GetParam();
  keys.Type(c.keystroke);
  std::vector<std::uint8_t> read;
  // Reads just as many bytes as expected; the KeyPressed check afterwards then catches a key that
  // yields one too many.
  for (std::size_t i = 0; i < c.characters.size(); ++i) read.push_back(console.ReadChar());
  EXPECT_EQ(read, c.characters);
  EXPECT_FALSE(console.KeyPressed()) << "nothing of the key is left over";
}

// The scan code is in the high byte and the character in the low one. A zero low byte gives two
// reads, so 0x4B00 arrives as 0 and 0x4B. Otherwise the character comes alone: 0x1E61 gives just
// 0x61, 'a'.
INSTANTIATE_TEST_SUITE_P(
    Keys, ReadCharTest,
    ::testing::Values(CharSplit{key::Right, {0, 0x4D}}, CharSplit{key::CtrlLeft, {0, 0x73}},
                      CharSplit{key::F1, {0, 0x3B}}, CharSplit{0x4B00, {0, 0x4B}},  // keypad Left
                      CharSplit{0x00E0, {0xE0}},  // the typed character 0xE0 has no scan code
                      CharSplit{key::Enter, {13}}, CharSplit{key::KeypadEnter, {13}},
                      CharSplit{0x1E61, {'a'}}, CharSplit{key::Esc, {27}}));

TEST_F(ConsoleTest, KeyPressedOnlyLooks) {
  EXPECT_FALSE(console.KeyPressed());
  keys.TypeAhead('a');
  EXPECT_TRUE(console.KeyPressed());
  // Asked twice, because a first look that took the key would make the second one fail.
  EXPECT_TRUE(console.KeyPressed());
  EXPECT_EQ(sink.Presents(), 0);
  EXPECT_EQ(console.ReadKeyWord(), 'a');
  EXPECT_FALSE(console.KeyPressed());
}

TEST_F(ConsoleTest, KeyPressedSeesTheSecondHalfOfAnExtendedKey) {
  keys.Type(key::Down);
  EXPECT_EQ(console.ReadChar(), 0);
  // The scan code is now held by the console and not the source. A program that polls before each
  // read would lose it if it were not reported here.
  EXPECT_TRUE(console.KeyPressed());
  EXPECT_EQ(console.ReadChar(), 0x50);
}

TEST_F(ConsoleTest, StuffedKeysFollowTheKeysAlreadyTyped) {
  keys.TypeAhead('a');
  keys.TypeAhead('b');
  // Stuffing must first take in the keys already typed, or Right would overtake 'a' and 'b'.
  console.StuffKey(key::Right);
  console.StuffKey(key::Enter);
  keys.Type('c');  // typed after the stuffing
  std::vector<std::uint16_t> read;
  for (int i = 0; i < 5; ++i) read.push_back(console.ReadKeyWord());
  EXPECT_EQ(read, (std::vector<std::uint16_t>{'a', 'b', key::Right, key::Enter, 'c'}));
}

TEST_F(ConsoleTest, AFullBufferNeverLosesAStuffedKey) {
  keys.TypeAhead('x');
  // The values 0x100 to 0x127 are all different, so the reads below detect a lost key as well as a
  // changed order.
  for (int i = 0; i < 40; ++i) console.StuffKey(static_cast<std::uint16_t>(0x100 + i));
  EXPECT_EQ(console.ReadKeyWord(), 'x');
  for (int i = 0; i < 40; ++i) ASSERT_EQ(console.ReadKeyWord(), 0x100 + i) << i;
}

// ---- The mouse ------------------------------------------------------------------

TEST_F(ConsoleTest, AClickArrivesAsTheMouseKeystrokeWithItsEventInTheConsole) {
  keys.Click(12, 7, 250);
  keys.Type('a');
  // The mouse keystroke splits like an extended key: first 0, then its scan code.
  EXPECT_EQ(console.ReadChar(), 0);
  EXPECT_EQ(console.ReadChar(), key::ScanOf(key::Mouse));
  const MouseEvent& event = console.LastMouse();
  EXPECT_EQ(event.kind, MouseEvent::Kind::Click);
  EXPECT_EQ(event.button, MouseButton::Left);
  EXPECT_EQ(event.cell, (ScreenCell{12, 7}));
  EXPECT_EQ(event.clicks, 1);
  EXPECT_EQ(event.time_ms, clock.SteadyMillis());
  EXPECT_EQ(console.ReadKeyWord(), 'a');
  EXPECT_EQ(console.LastMouse().cell, (ScreenCell{12, 7})) << "a key leaves the event as it was";
}

TEST_F(ConsoleTest, QueuedMouseEventsKeepTheirOwnDetailsInOrder) {
  keys.Click(1, 1);
  keys.Click(2, 2, 1000);
  // The wait moves only the first click into the queue. The two stuffed entries go behind it, and
  // the second click stays in the source until the queue is empty.
  ASSERT_TRUE(console.WaitForKey(-1));  // the first click queued
  console.StuffMouse(MouseEvent{.kind = MouseEvent::Kind::WheelUp, .cell = {3, 3}});
  console.StuffKey(key::Mouse);  // a stuffed keystroke has no event
  std::vector<MouseEvent> events;
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(console.ReadKeyWord(), key::Mouse);
    events.push_back(console.LastMouse());
  }
  EXPECT_EQ(events[0].cell, (ScreenCell{1, 1}));
  EXPECT_EQ(events[1].kind, MouseEvent::Kind::WheelUp);
  EXPECT_EQ(events[1].cell, (ScreenCell{3, 3}));
  // The wheel event read just before must not linger as the details of a keystroke that brought
  // none.
  EXPECT_EQ(events[2].kind, MouseEvent::Kind::None);
  EXPECT_EQ(events[3].cell, (ScreenCell{2, 2}));  // from the source after the queue
}

TEST_F(ConsoleTest, AStuffedMouseEventFollowsTheKeysAlreadyTyped) {
  keys.TypeAhead('a');
  console.StuffMouse(MouseEvent{.kind = MouseEvent::Kind::Click, .cell = {5, 5}, .clicks = 1});
  console.StuffKey(key::Enter);
  EXPECT_EQ(console.PeekKeyWord(), 'a');
  EXPECT_EQ(console.ReadKeyWord(), 'a');
  // A peek shows the mouse keystroke like any other key and leaves it for the read that follows.
  EXPECT_EQ(console.PeekKeyWord(), key::Mouse);
  EXPECT_EQ(console.ReadKeyWord(), key::Mouse);
  EXPECT_EQ(console.LastMouse().cell, (ScreenCell{5, 5}));
  EXPECT_EQ(console.ReadKeyWord(), key::Enter);
  EXPECT_EQ(console.PeekKeyWord(), std::nullopt);
}

TEST_F(ConsoleTest, PeekKeyWordOnlyLooksAndSeesNothingWhileAKeyIsHalfRead) {
  keys.TypeAhead(key::Down);
  EXPECT_EQ(console.PeekKeyWord(), key::Down);
  EXPECT_EQ(console.PeekKeyWord(), key::Down);
  EXPECT_EQ(console.ReadChar(), 0);
  // Only half of Down is left, which is not a whole keystroke, so the peek finds nothing while
  // KeyPressed still reports the waiting byte.
  EXPECT_EQ(console.PeekKeyWord(), std::nullopt);
  EXPECT_TRUE(console.KeyPressed());
  EXPECT_EQ(console.ReadChar(), 0x50);
  EXPECT_EQ(sink.Presents(), 0);
}

TEST_F(ConsoleTest, WaitForKeyTimesOutOnTheClockAndPresentsOnce) {
  const std::int64_t start = clock.SteadyMillis();
  EXPECT_FALSE(console.WaitForKey(1500));
  // The fake clock moves by the full timeout and no more, which shows that the wait is measured on
  // it.
  EXPECT_EQ(clock.SteadyMillis() - start, 1500);
  EXPECT_EQ(sink.Presents(), 1);
  EXPECT_TRUE(clock.Pauses().empty()) << "waiting for a key is not a file-retry pause";
}

TEST_F(ConsoleTest, WaitForKeyEndsWhenTheKeyComesAndLeavesItQueued) {
  // The key comes 300 ms into a wait of 1000, so the wait must end early and keep the key for the
  // next read.
  keys.Type('k', 300);
  const std::int64_t start = clock.SteadyMillis();
  EXPECT_TRUE(console.WaitForKey(1000));
  EXPECT_EQ(clock.SteadyMillis() - start, 300);
  EXPECT_TRUE(console.KeyPressed());
  EXPECT_EQ(console.ReadKeyWord(), 'k');
  EXPECT_EQ(keys.Waits(), 1) << "the key was read from the queue";
}

TEST_F(ConsoleTest, WaitForKeyWithoutTimeOnlyLooks) {
  keys.Type('k');
  // A time of 0 never lets the scripted key arrive, so the result is false and nothing is
  // presented.
  EXPECT_FALSE(console.WaitForKey(0));
  EXPECT_EQ(keys.Waits(), 0);
  EXPECT_EQ(sink.Presents(), 0);
}

// Returns early once without a key, as the terminal does on a signal.
class InterruptedOnce : public KeySource {
 public:
  explicit InterruptedOnce(FakeClock& clock) : clock_(clock) {}
  std::optional<std::uint16_t> NextKey(int timeout_ms) override {
    // Each request is recorded, zero ones included, so the test can compare the whole sequence.
    requested.push_back(timeout_ms);
    // The look without a wait must not use up the single interruption.
    if (timeout_ms == 0) return std::nullopt;
    // The first real wait ends after 200 ms, later ones run their full time.
    clock_.Advance(interrupted_ ? timeout_ms : 200);
    interrupted_ = true;
    return std::nullopt;
  }
  std::vector<int> requested;

 private:
  FakeClock& clock_;
  bool interrupted_ = false;
};

TEST_F(ConsoleTest, AWaitCutShortWaitsAgainForWhatIsLeft) {
  InterruptedOnce source(clock);
  // Attaching again replaces the scripted keys of the fixture.
  console.Attach(&sink, &source);
  EXPECT_FALSE(console.WaitForKey(1000));
  // The first entry is the look before the wait.
  EXPECT_EQ(source.requested, (std::vector<int>{0, 1000, 800}));
}

TEST_F(ConsoleTest, ABlockingReadWithAnEmptyScriptFailsAtOnce) {
  // An empty script throws where a real keyboard would block, so a test with too few keys fails
  // and does not hang. The console stays usable: a key typed later is read normally.
  EXPECT_THROW(console.ReadKeyWord(), KeyScriptExhausted);
  keys.Type('a');
  EXPECT_EQ(console.ReadChar(), 'a');
  EXPECT_THROW(console.ReadChar(), KeyScriptExhausted);
}

TEST_F(ConsoleTest, ResetDropsPendingKeysAndAHalfReadKey) {
  keys.Type(key::Up);
  EXPECT_EQ(console.ReadChar(), 0);
  // Two things are now pending, the scan code of Up and the stuffed key. Either one surviving the
  // reset would make KeyPressed true.
  console.StuffKey('z');
  console.Reset();
  EXPECT_FALSE(console.KeyPressed());
}

TEST(ConsoleDeathTest, ABlockingReadWithoutAKeySourceEndsTheProgram) {
  Console console;
  EXPECT_EXIT(console.ReadKeyWord(), ::testing::ExitedWithCode(1), "No keyboard");
}

// Raises a termination signal while the program waits, then returns early.
class SignalledSource : public KeySource {
 public:
  // The installed handler only records the signal, so control returns here and the wait ends
  // without a key. The console must then look for a signal before it waits again, or the read
  // would never finish.
  std::optional<std::uint16_t> NextKey(int) override {
    std::raise(SIGTERM);
    return std::nullopt;
  }
};

void ReportRestored() { std::fputs("terminal restored\n", stderr); }

TEST(ConsoleDeathTest, ATerminationSignalDuringAWaitEndsTheProgramCleanly) {
  // No sink is attached, so the wait has to work without a screen. The exit code is 128 plus the
  // signal number, and the cleanup must still run.
  EXPECT_EXIT(
      {
        InstallTerminationHandlers();
        AddCleanup(ReportRestored);
        SignalledSource source;
        Console console;
        console.Attach(nullptr, &source);
        console.ReadKeyWord();
      },
      ::testing::ExitedWithCode(128 + SIGTERM), "terminal restored");
}

}  // namespace
}  // namespace platform
