/*
 * Checks the message box and the yes/no prompt by reading characters and attributes back from an
 * in-memory screen. A message leaves the window set to the inside of its box and the cursor after
 * the text, so a prompt called next echoes its answer on the same line. When asked to keep state,
 * the box stays drawn but the caller's window, cursor and attribute return. Expected positions
 * follow from an inside 59 columns wide, screen columns 11 to 69.
 */
#include "kit/messages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "tests/support/memory_console.h"

namespace kit {
namespace {

namespace key = platform::key;

class MessagesTest : public testsupport::MemoryConsoleTest {};

struct AnswerCase {
  char def;
  std::vector<std::uint16_t> keys;
  char answer;
  std::string echo;
};

// Each case gives the default, the keys to type, the answer and its echo. The echo is compared
// over three cells, so "No" carries a trailing blank.
class AskYesNoTest : public MessagesTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(AskYesNoTest, WaitsForYOrNAndEchoesTheAnswer) {
  const AnswerCase c = GetParam();
  for (std::uint16_t k : c.keys) keys.Type(k);
  screen().GotoXY(20, 3);
  // Set before the call to show that the echo uses the caller's current attribute.
  screen().SetAttr(0x4F);
  EXPECT_EQ(AskYesNo(c.def), c.answer);
  EXPECT_EQ(RowText(3, 20, 22), c.echo);
  EXPECT_EQ(RowAttrs(3, 20, 22), std::vector<std::uint8_t>(3, 0x4F));
  EXPECT_EQ(keys.Remaining(), 0u) << "every key up to the answer was read";
}

// Enter picks the default, returned in upper case even when given as 'y'. A blank default makes
// Enter do nothing, so the prompt reads on to 'n'. In the last case a prompt that looked at the
// high byte would take 0x5900 for 'Y' and answer Yes too early.
INSTANTIATE_TEST_SUITE_P(
    Answers, AskYesNoTest,
    ::testing::Values(AnswerCase{'N', {key::Enter}, 'N', "No "}, AnswerCase{'N', {'y'}, 'Y', "Yes"},
                      AnswerCase{'N', {'x', 'n'}, 'N', "No "}, AnswerCase{'Y', {key::Enter}, 'Y', "Yes"},
                      AnswerCase{'y', {key::KeypadEnter}, 'Y', "Yes"},
                      AnswerCase{' ', {key::Enter, 'n'}, 'N', "No "},
                      AnswerCase{'N', {key::Esc, key::F1, 'Y'}, 'Y', "Yes"},
                      // extended keys whose scan codes are the letters: Shift+F6, Alt+2, Alt+F7
                      AnswerCase{'N', {0x5900, 0x7900, 0x6E00, 'n'}, 'N', "No "}));

TEST_F(MessagesTest, TheMessageBoxIsARedOneRowBoxWithTheTextCentred) {
  ShowMessage("Save changes? ", false);
  const std::string top = std::string(1, '\xD5') + std::string(59, '\xCD') + '\xB8';
  const std::string bottom = std::string(1, '\xD4') + std::string(59, '\xCD') + '\xBE';
  EXPECT_EQ(RowText(10, 10, 70), top);
  EXPECT_EQ(RowText(11, 10, 10), "\xB3");
  EXPECT_EQ(RowText(11, 70, 70), "\xB3");
  EXPECT_EQ(RowText(12, 10, 70), bottom);
  // The text is 14 characters, leaving 45 blanks: 22 on the left and the odd one on the right, 23.
  EXPECT_EQ(RowText(11, 11, 69), std::string(22, ' ') + "Save changes? " + std::string(23, ' '));
  EXPECT_EQ(RowAttrs(11, 10, 70), std::vector<std::uint8_t>(61, 0x4F));
  EXPECT_EQ(screen().Window(), (platform::TextWindow{11, 11, 69, 11}));
  // Window-relative: 22 blanks and 14 characters put the cursor in column 37, where an answer will
  // start.
  EXPECT_EQ(screen().WhereX(), 37);
  EXPECT_EQ(keys.Waits() + keys.Looks(), 0) << "the box does not wait";
}

TEST_F(MessagesTest, AnAnswerAfterTheMessageIsEchoedOnItsLine) {
  Keys({'y'});
  ShowMessage("Save changes? ", false);
  EXPECT_EQ(AskYesNo('N'), 'Y');
  // Column 33 is the text's first cell, 11 + 22; the 18 cells read hold the 14-character question
  // and "Yes ".
  EXPECT_EQ(RowText(11, 33, 50), "Save changes? Yes ");
}

TEST_F(MessagesTest, KeepStatePutsBackTheWindowCursorAndAttribute) {
  screen().SetWindow(2, 2, 79, 24);
  screen().GotoXY(5, 6);
  screen().SetAttr(0x1E);
  ShowMessage("Creating new configuration", true);
  EXPECT_EQ(screen().Window(), (platform::TextWindow{2, 2, 79, 24}));
  EXPECT_EQ(screen().WhereX(), 5);
  EXPECT_EQ(screen().WhereY(), 6);
  EXPECT_EQ(screen().Attr(), 0x1E);
  // The message remains on screen after the state is restored: 26 characters, with (59 - 26) / 2 =
  // 16 blanks before them.
  EXPECT_EQ(RowText(11, 11, 11 + 16 + 26 - 1), std::string(16, ' ') + "Creating new configuration");
}

// Writing the last cell of a one-row window in the ordinary way would wrap and scroll the text
// off, so a full line is the edge case. Longer text is cut to 59 characters.
TEST_F(MessagesTest, AMessageThatFillsTheBoxStaysVisible) {
  const std::string text(59, 'M');
  ShowMessage(text, false);
  EXPECT_EQ(RowText(11, 11, 69), text);
  EXPECT_EQ(RowText(10, 10, 11), "\xD5\xCD") << "the box did not scroll";
  EXPECT_EQ(RowText(12, 10, 11), "\xD4\xCD");
  ShowMessage(std::string(80, 'L'), false);
  EXPECT_EQ(RowText(11, 11, 69), std::string(59, 'L'));
  ShowMessage(std::string(58, 'S'), false);
  // One character short of full, the text gets no left padding, and the final blank shows that the
  // earlier 'L' was cleared.
  EXPECT_EQ(RowText(11, 11, 69), std::string(58, 'S') + ' ');
  EXPECT_EQ(screen().WhereX(), 59);
}

TEST_F(MessagesTest, AStylePassedDrawsTheBoxInItsFrameAndColours) {
  const MessageStyle style{.frame = frame::Double, .frame_attr = 0x1F, .text_attr = 0x1E};
  ShowMessage("Hello", false, style);
  EXPECT_EQ(RowText(10, 10, 11), "\xC9\xCD");
  EXPECT_EQ(RowText(12, 70, 70), "\xBC");
  EXPECT_EQ(RowAttrs(10, 10, 70), std::vector<std::uint8_t>(61, 0x1F));
  EXPECT_EQ(AttrAt(10, 11), 0x1F);
  // The centred text, its leading blanks included, in the text's colour;
  // the rest of the inside as the frame was drawn.
  EXPECT_EQ(RowText(11, 11, 43), std::string(27, ' ') + "Hello ");
  // 27 blanks and 5 letters cover columns 11 to 42; the other 27 columns keep the frame's
  // attribute.
  EXPECT_EQ(RowAttrs(11, 11, 42), std::vector<std::uint8_t>(32, 0x1E));
  EXPECT_EQ(RowAttrs(11, 43, 69), std::vector<std::uint8_t>(27, 0x1F));
  EXPECT_EQ(screen().Attr(), 0x1E) << "an answer is echoed in the text's colour";
  // A text that fills the box has its last cell stored, in the text's colour too.
  ShowMessage(std::string(59, 'M'), false, style);
  EXPECT_EQ(RowText(11, 69, 69), "M");
  EXPECT_EQ(AttrAt(69, 11), 0x1E);
}

}  // namespace
}  // namespace kit
