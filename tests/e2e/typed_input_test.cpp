// norvcfg end to end: what reaches a field being edited is what was typed.
// Escape sequences no key makes (mouse reports, long replies, terminal
// strings) type nothing, and an Esc that came in one write with the next
// key is still an Esc.
#include <string>

#include "tests/e2e/norvcfg_fixture.h"

namespace norvcfg_e2e {
namespace {

constexpr std::size_t kServerNameAt = 168;
constexpr std::string_view kServerNameLabel = "Server Name    : ";

// Hexadecimal pairs for tmux, count times.
std::string Repeated(std::string_view pairs, int count) {
  std::string hex;
  for (int i = 0; i < count; ++i) (hex += pairs) += ' ';
  return hex;
}

class TypedInput : public Norvcfg {
 protected:
  // From the main menu: General Information open and Server Name, its
  // second field, being edited.
  static void EditServerName(TmuxSession& tmux) {
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitForText("General Information")) << tmux.LastCapture();
    tmux.SendKeys({"Down", "Enter"});
  }

  // The field ended with Enter, the form closed, and the changes saved.
  static void SaveAndQuit(TmuxSession& tmux) {
    tmux.SendKeys({"Enter", "Escape"});
    ASSERT_TRUE(tmux.WaitForTextGone("General Information", "   Quit")) << tmux.LastCapture();
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitForText("Save changes?")) << tmux.LastCapture();
    tmux.SendKeys({"y"});
    ASSERT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();
  }

  std::string SavedServerName() const {
    const std::string record = ReadAll(Config());
    EXPECT_EQ(record.size(), kRecordSize);
    return record.size() == kRecordSize ? ShortStrAt(record, kServerNameAt) : std::string();
  }
};

// Each sequence is sent in the middle of the typing, and a letter after it:
// the field grows by the letters alone, and only they are saved.
TEST_F(TypedInput, SequencesSentWhileAFieldIsEditedTypeNothing) {
  struct Sequence {
    const char* what;
    std::string hex;
  };
  const Sequence sequences[] = {
      {"SGR mouse report of 20 parameters", "1b 5b 3c " + Repeated("30 3b", 19) + "30 4d"},
      {"report of 1000 digits", "1b 5b " + Repeated("31", 1000) + "52"},
      {"X10 mouse report of three bytes under 32", "1b 5b 4d 01 02 03"},
      {"OSC title up to BEL", "1b 5d 30 3b 74 69 74 6c 65 07"},
      {"DCS reply up to ST", "1b 50 31 24 72 30 6d 1b 5c"},
  };
  TmuxSession tmux({"./norvcfg"}, Here());
  WaitForMenu(tmux);
  EditServerName(tmux);
  std::string typed = "a";
  tmux.SendText(typed);
  ASSERT_TRUE(tmux.WaitForText(std::string(kServerNameLabel) + typed + "░")) << tmux.LastCapture();
  char next = 'b';
  for (const Sequence& sequence : sequences) {
    tmux.SendHex(sequence.hex);
    tmux.SendText(std::string(1, next));
    typed += next++;
    ASSERT_TRUE(tmux.WaitForText(std::string(kServerNameLabel) + typed + "░"))
        << sequence.what << "\n" << tmux.LastCapture();
  }
  SaveAndQuit(tmux);
  EXPECT_EQ(SavedServerName(), "abcdef");
}

// Esc and Enter in one write: the Esc ends the edit and restores the field,
// the Enter edits it again, and the q typed then replaces the text.
TEST_F(TypedInput, EscAndEnterInOneWriteAreEscThenEnter) {
  TmuxSession tmux({"./norvcfg"}, Here());
  WaitForMenu(tmux);
  EditServerName(tmux);
  tmux.SendText("zz");
  ASSERT_TRUE(tmux.WaitForText(std::string(kServerNameLabel) + "zz░")) << tmux.LastCapture();
  tmux.SendHex("1b 0d");
  tmux.SendText("q");
  ASSERT_TRUE(tmux.WaitForText(std::string(kServerNameLabel) + "q░")) << tmux.LastCapture();
  SaveAndQuit(tmux);
  EXPECT_EQ(SavedServerName(), "q");
}

}  // namespace
}  // namespace norvcfg_e2e
