#include "kit/keyboard.h"

#include <gtest/gtest.h>

#include <string>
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
  EXPECT_EQ(code, 0x1E61);
}

TEST_F(KeyboardTest, StuffedKeysComeAfterKeysTypedEarlierAndBeforeLaterOnes) {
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

struct AnswerCase {
  char def;
  std::vector<std::uint16_t> keys;
  char answer;
  std::string echo;
};

class AskYesNoTest : public KeyboardTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AskYesNoTest, WaitsForYOrNAndEchoesTheAnswer) {
  const AnswerCase c = GetParam();
  for (std::uint16_t k : c.keys) keys.Type(k);
  screen().GotoXY(20, 3);
  screen().SetAttr(0x4F);
  EXPECT_EQ(AskYesNo(c.def), c.answer);
  EXPECT_EQ(RowText(3, 20, 22), c.echo);
  EXPECT_EQ(RowAttrs(3, 20, 22), std::vector<std::uint8_t>(3, 0x4F));
  EXPECT_EQ(keys.Remaining(), 0u) << "every key up to the answer was read";
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AskYesNoTest,
    ::testing::Values(AnswerCase{'N', {key::Enter}, 'N', "No "}, AnswerCase{'N', {'y'}, 'Y', "Yes"},
                      AnswerCase{'N', {'x', 'n'}, 'N', "No "}, AnswerCase{'Y', {key::Enter}, 'Y', "Yes"},
                      AnswerCase{'y', {key::KeypadEnter}, 'Y', "Yes"},
                      AnswerCase{' ', {key::Enter, 'n'}, 'N', "No "},
                      AnswerCase{'N', {key::Esc, key::F1, 'Y'}, 'Y', "Yes"},
                      // extended keys whose scan codes are the letters: Shift+F6, Alt+2, Alt+F7
                      AnswerCase{'N', {0x5900, 0x7900, 0x6E00, 'n'}, 'N', "No "}));

TEST_F(KeyboardTest, TheMessageBoxIsARedOneRowBoxWithTheTextCentred) {
  ShowMessage("Save changes? ", false);
  const std::string top = std::string(1, '\xD5') + std::string(59, '\xCD') + '\xB8';
  const std::string bottom = std::string(1, '\xD4') + std::string(59, '\xCD') + '\xBE';
  EXPECT_EQ(RowText(10, 10, 70), top);
  EXPECT_EQ(RowText(11, 10, 10), "\xB3");
  EXPECT_EQ(RowText(11, 70, 70), "\xB3");
  EXPECT_EQ(RowText(12, 10, 70), bottom);
  EXPECT_EQ(RowText(11, 11, 69), std::string(22, ' ') + "Save changes? " + std::string(23, ' '));
  EXPECT_EQ(RowAttrs(11, 10, 70), std::vector<std::uint8_t>(61, 0x4F));
  EXPECT_EQ(screen().Window(), (platform::TextWindow{11, 11, 69, 11}));
  EXPECT_EQ(screen().WhereX(), 37);
  EXPECT_EQ(keys.Waits() + keys.Looks(), 0) << "the box does not wait";
}

TEST_F(KeyboardTest, AnAnswerAfterTheMessageIsEchoedOnItsLine) {
  Keys({'y'});
  ShowMessage("Save changes? ", false);
  EXPECT_EQ(AskYesNo('N'), 'Y');
  EXPECT_EQ(RowText(11, 33, 50), "Save changes? Yes ");
}

TEST_F(KeyboardTest, KeepStatePutsBackTheWindowCursorAndAttribute) {
  screen().SetWindow(2, 2, 79, 24);
  screen().GotoXY(5, 6);
  screen().SetAttr(0x1E);
  ShowMessage("Creating new configuration", true);
  EXPECT_EQ(screen().Window(), (platform::TextWindow{2, 2, 79, 24}));
  EXPECT_EQ(screen().WhereX(), 5);
  EXPECT_EQ(screen().WhereY(), 6);
  EXPECT_EQ(screen().Attr(), 0x1E);
  EXPECT_EQ(RowText(11, 11, 11 + 16 + 26 - 1), std::string(16, ' ') + "Creating new configuration");
}

TEST_F(KeyboardTest, AMessageThatFillsTheBoxStaysVisible) {
  const std::string text(59, 'M');
  ShowMessage(text, false);
  EXPECT_EQ(RowText(11, 11, 69), text);
  EXPECT_EQ(RowText(10, 10, 11), "\xD5\xCD") << "the box did not scroll";
  EXPECT_EQ(RowText(12, 10, 11), "\xD4\xCD");
  ShowMessage(std::string(80, 'L'), false);
  EXPECT_EQ(RowText(11, 11, 69), std::string(59, 'L'));
  ShowMessage(std::string(58, 'S'), false);
  EXPECT_EQ(RowText(11, 11, 69), std::string(58, 'S') + ' ');
  EXPECT_EQ(screen().WhereX(), 59);
}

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
  EXPECT_EQ(NowSeconds(), 951868805);
}

class PauseTest : public KeyboardTest {
 protected:
  std::int64_t Elapsed() { return clock.SteadyMillis() - start_; }
  void SetUp() override {
    KeyboardTest::SetUp();
    start_ = clock.SteadyMillis();
  }

 private:
  std::int64_t start_ = 0;
};

TEST_F(PauseTest, LastsUntilTheWholeSecondClockPassesTheDeadlineInOneWait) {
  Pause(2);
  EXPECT_EQ(Elapsed(), 3000) << "from the start of a second, n + 1 seconds";
  EXPECT_EQ(keys.Waits(), 1) << "one wait, no polling";
  EXPECT_EQ(sink.Presents(), 1) << "the screen is shown before the wait";
}

TEST_F(PauseTest, FromLateInASecondItLastsLittleMoreThanTheSeconds) {
  clock.Advance(999);
  Pause(2);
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
  EXPECT_THROW(Pause(0), platform::KeyScriptExhausted);
}

TEST_F(PauseTest, ANegativePauseReturnsAtOnce) {
  Pause(-3);
  EXPECT_EQ(Elapsed(), 0);
  EXPECT_EQ(keys.Waits(), 0);
}

}  // namespace
}  // namespace kit
