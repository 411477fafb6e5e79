// The mouse end to end: the bytes a terminal sends for clicks and the wheel
// (and Esc together with an arrow) written to the real programs in tmux, the
// modes they ask the terminal for, and what the editor then does.
#include <signal.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/screen_placement.h"
#include "tests/e2e/norvcfg_fixture.h"

namespace norvcfg_e2e {
namespace {

const std::string kKeyEcho = KEY_ECHO_PROGRAM;

// Bytes as the pairs of hexadecimal digits SendHex takes.
std::string Hex(std::string_view bytes) {
  std::string hex;
  char pair[4];
  for (unsigned char c : bytes) {
    std::snprintf(pair, sizeof pair, "%02x ", c);
    hex += pair;
  }
  return hex;
}

// A report in the SGR form (DEC mode 1006) at a terminal cell, from 1.
std::string Sgr(int code, int column, int row, char final) {
  return "\x1b[<" + std::to_string(code) + ";" + std::to_string(column) + ";" +
         std::to_string(row) + final;
}
std::string Click(int column, int row) {
  return Sgr(0, column, row, 'M') + Sgr(0, column, row, 'm');
}
std::string DoubleClick(int column, int row) { return Click(column, row) + Click(column, row); }

// What tmux knows of the mouse modes the program asked for.
struct MouseModes {
  std::string standard, sgr;  // modes 1000 and 1006, "1" or "0"
};
MouseModes ModesOf(TmuxSession& tmux) {
  return {tmux.Format("#{mouse_standard_flag}"), tmux.Format("#{mouse_sgr_flag}")};
}
bool ModesAre(TmuxSession& tmux, std::string_view value) {
  const MouseModes modes = ModesOf(tmux);
  return modes.standard == value && modes.sgr == value;
}

// ---- The terminal backend, through key_echo ----------------------------------------

class MouseInKeyEcho : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
  static void Start(TmuxSession& tmux) {
    ASSERT_TRUE(tmux.Started()) << tmux.Error();
    ASSERT_TRUE(tmux.WaitForText("q ends")) << tmux.LastCapture();
  }
};

TEST_F(MouseInKeyEcho, ReportsOfEveryFormBecomeClicksAndNotchesOnScreenCells) {
  TmuxSession tmux({kKeyEcho});
  Start(tmux);
  tmux.SendHex(Hex(Click(10, 5)));
  ASSERT_TRUE(tmux.WaitForText("001 FF00 Mouse click 1 at 10,5")) << tmux.LastCapture();
  // The older X10 form, as the Linux console sends it: 32 + code, column, row.
  tmux.SendHex("1b 5b 4d 22 3a 33  1b 5b 4d 23 3a 33");  // right button at 26,19
  ASSERT_TRUE(tmux.WaitForText("002 FF00 Mouse right click 1 at 26,19")) << tmux.LastCapture();
  tmux.SendHex(Hex(Sgr(65, 70, 20, 'M')));
  ASSERT_TRUE(tmux.WaitForText("003 FF00 Mouse wheel down at 70,20")) << tmux.LastCapture();
  tmux.SendHex(Hex(DoubleClick(3, 3)));
  ASSERT_TRUE(tmux.WaitForText("005 FF00 Mouse click 2 at 3,3")) << tmux.LastCapture();
  EXPECT_NE(tmux.LastCapture().find("004 FF00 Mouse click 1 at 3,3"), std::string::npos);
  // A drag is no click, and a press split from its release still makes one.
  tmux.SendHex(Hex(Sgr(0, 5, 5, 'M') + Sgr(32, 6, 5, 'M') + Sgr(0, 6, 5, 'm')));
  tmux.SendHex(Hex(Sgr(0, 40, 12, 'M')));
  tmux.SendHex(Hex(Sgr(0, 40, 12, 'm')));
  ASSERT_TRUE(tmux.WaitForText("006 FF00 Mouse click 1 at 40,12")) << tmux.LastCapture();
}

// Where the screen stands on a larger terminal is the placement's business:
// the cells are translated by it, and a click beside the screen is nothing.
TEST_F(MouseInKeyEcho, OnALargerTerminalClicksFollowThePlacementAndOffTheScreenAreIgnored) {
  testsupport::TmuxOptions options;
  options.columns = 100;
  options.rows = 30;
  TmuxSession tmux({kKeyEcho}, options);
  Start(tmux);
  tmux.SendHex(Hex(Click(100, 30)));  // the terminal's corner, past the screen's
  const platform::ScreenPlacement placement = platform::PlaceScreen(30, 100);
  const std::optional<platform::ScreenCell> cell = platform::ScreenCellAt(placement, 4, 14);
  ASSERT_TRUE(cell.has_value());
  tmux.SendHex(Hex(Click(15, 5)));
  const std::string echo = "001 FF00 Mouse click 1 at " + std::to_string(cell->x) + "," +
                           std::to_string(cell->y);
  ASSERT_TRUE(tmux.WaitForText(echo)) << tmux.LastCapture();
  EXPECT_EQ(tmux.LastCapture().find("002 "), std::string::npos) << tmux.LastCapture();
}

TEST_F(MouseInKeyEcho, EscAndAnArrowInOneWriteAreBothRead) {
  for (const char* hex : {"1b 1b 5b 42", "1b 1b 4f 42"}) {
    SCOPED_TRACE(hex);
    TmuxSession tmux({kKeyEcho});
    Start(tmux);
    tmux.SendHex(hex);
    ASSERT_TRUE(tmux.WaitForText("002 50E0 Down")) << tmux.LastCapture();
    EXPECT_NE(tmux.LastCapture().find("001 011B Esc"), std::string::npos) << tmux.LastCapture();
  }
}

TEST_F(MouseInKeyEcho, TheReportsAreOffWhileTheTerminalIsTooSmallAndOnAgainAfter) {
  TmuxSession tmux({kKeyEcho});
  Start(tmux);
  ASSERT_TRUE(ModesAre(tmux, "1"));
  tmux.Resize(60, 20);
  ASSERT_TRUE(tmux.WaitForText("Terminal too small")) << tmux.LastCapture();
  EXPECT_TRUE(ModesAre(tmux, "0"));
  tmux.Resize(80, 25);
  ASSERT_TRUE(tmux.WaitForText("q ends")) << tmux.LastCapture();
  EXPECT_TRUE(ModesAre(tmux, "1"));
}

// ---- The editor ------------------------------------------------------------------

// A record of zeros: loaded without the notice and the pause of a new
// configuration (the save question comes all the same).
class NorvcfgOnARecord : public Norvcfg {
 protected:
  void SetUp() override {
    Norvcfg::SetUp();
    if (IsSkipped()) return;
    std::ofstream(Config(), std::ios::binary) << std::string(kRecordSize, '\0');
  }
};

// Esc in the main menu, and N to the save question.
void Quit(TmuxSession& tmux) {
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Save changes?")) << tmux.LastCapture();
  tmux.SendKeys({"n"});
  ASSERT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();
}

// Where things stand on the 80x25 screen.
int MainMenuRow(int item) { return 8 + item; }  // the menu's frame from row 7, a margin row
constexpr int kMenuColumn = 30;
constexpr int kBackgroundColumn = 5, kBackgroundRow = 22;

TEST_F(NorvcfgOnARecord, AsksForSgrMouseReportsWhileItRunsAndLeavesThemOff) {
  TmuxSession tmux({"./norvcfg"}, Here());
  WaitForMenu(tmux);
  const MouseModes running = ModesOf(tmux);
  EXPECT_EQ(running.standard, "1");
  EXPECT_EQ(running.sgr, "1");
  Quit(tmux);
  const MouseModes ended = ModesOf(tmux);
  EXPECT_EQ(ended.standard, "0");
  EXPECT_EQ(ended.sgr, "0");
}

TEST_F(NorvcfgOnARecord, ASignalLeavesTheMouseReportsOff) {
  TmuxSession tmux({"./norvcfg"}, Here());
  WaitForMenu(tmux);
  ASSERT_TRUE(ModesAre(tmux, "1"));
  ASSERT_EQ(kill(tmux.ProgramPid(), SIGTERM), 0);
  ASSERT_EQ(tmux.WaitForExit(), 128 + SIGTERM);
  EXPECT_TRUE(ModesAre(tmux, "0"));
}

TEST_F(NorvcfgOnARecord, NoMouseOptionOrSettingAsksForNone) {
  struct Case {
    std::vector<std::string> command;
    std::vector<std::string> environment;
  };
  const Case cases[] = {
      {{"./norvcfg", "-config=norvane.cfg", "--no-mouse"}, {}},
      {{"./norvcfg"}, {"NORVCFG_MOUSE=0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.back() + (c.environment.empty() ? "" : " " + c.environment[0]));
    TmuxOptions options = Here();
    options.environment = c.environment;
    TmuxSession tmux(c.command, options);
    WaitForMenu(tmux);
    EXPECT_TRUE(ModesAre(tmux, "0"));
    // Reports it did not ask for (another program's modes left on) do
    // nothing: System options is not opened, and Enter then opens the
    // item of the bar.
    tmux.SendHex(Hex(Click(kMenuColumn, MainMenuRow(3))));
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitForText("Uucp Secondary")) << tmux.LastCapture();
    EXPECT_EQ(tmux.LastCapture().find("Inbound mail"), std::string::npos);
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitForTextGone("Uucp Secondary", "   Quit")) << tmux.LastCapture();
    Quit(tmux);
  }
}

TEST_F(NorvcfgOnARecord, AClickOpensAMainMenuItem) {
  TmuxSession tmux({"./norvcfg"}, Here());
  WaitForMenu(tmux);
  tmux.SendHex(Hex(Click(kMenuColumn, MainMenuRow(3))));
  ASSERT_TRUE(tmux.WaitForText("Inbound mail")) << tmux.LastCapture();
  EXPECT_TRUE(tmux.WaitForText("System Options")) << tmux.LastCapture();
}

// General information's frame stands from column 8, row 7: Domain's value
// at column 28 of row 9.
TEST_F(NorvcfgOnARecord, AClickOnTheDomainFieldThenTypingStoresTheTextInDomain) {
  {
    TmuxSession tmux({"./norvcfg"}, Here());
    WaitForMenu(tmux);
    tmux.SendHex(Hex(Click(kMenuColumn, MainMenuRow(1))));
    ASSERT_TRUE(tmux.WaitForText("Uucp Secondary")) << tmux.LastCapture();
    tmux.SendHex(Hex(Click(40, 9)));
    tmux.SendText("mouse.example");
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitForText("Domain         : mouse.example")) << tmux.LastCapture();
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitForTextGone("Uucp Secondary", "   Quit")) << tmux.LastCapture();
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitForText("Save changes?")) << tmux.LastCapture();
    tmux.SendKeys({"y"});
    ASSERT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();
  }
  const std::string record = ReadAll(Config());
  ASSERT_EQ(record.size(), kRecordSize);
  EXPECT_EQ(ShortStrAt(record, 124), "mouse.example");
}

// The restricted sites list stands from row 5 with a margin row: its row r
// is screen row 6 + r. The built-in sites are LISTSERV, GOPHER, ARCHIE, ...
TEST_F(Norvcfg, ADoubleClickOpensTheThirdEntryOfAListAndABackgroundClickClosesIt) {
  TmuxSession tmux({"./norvcfg"}, Here());
  WaitForMenu(tmux);
  tmux.SendHex(Hex(Click(kMenuColumn, MainMenuRow(5))));
  ASSERT_TRUE(tmux.WaitForText("FILESERV")) << tmux.LastCapture();
  tmux.SendHex(Hex(DoubleClick(30, 6 + 3)));
  ASSERT_TRUE(tmux.WaitForText("Restrict      : ARCHIE")) << tmux.LastCapture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForTextGone("Restrict      :", "FILESERV")) << tmux.LastCapture();
  tmux.SendHex(Hex(Click(kBackgroundColumn, kBackgroundRow)));
  ASSERT_TRUE(tmux.WaitForTextGone("FILESERV", "   Quit")) << tmux.LastCapture();
  EXPECT_EQ(tmux.LastCapture().find("Restricted Sites"), std::string::npos);
}

// In the advanced menu, Esc and Down in one write: the menu closes, and the
// main menu's bar moves from "Advanced setup options" to "Information",
// which Enter then opens.
TEST_F(NorvcfgOnARecord, EscAndDownInOneWriteCloseTheAdvancedMenuAndMoveTheBar) {
  for (const char* hex : {"1b 1b 5b 42", "1b 1b 4f 42"}) {
    SCOPED_TRACE(hex);
    TmuxSession tmux({"./norvcfg"}, Here());
    WaitForMenu(tmux);
    tmux.SendKeys({"Up", "Up", "Up", "Enter"});
    ASSERT_TRUE(tmux.WaitForText("Additional site addresses")) << tmux.LastCapture();
    tmux.SendHex(hex);
    ASSERT_TRUE(tmux.WaitForTextGone("Additional site addresses", "   Quit")) << tmux.LastCapture();
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitForText("Configuration editor of the Norvane mail gateway"))
        << tmux.LastCapture();
  }
}

}  // namespace
}  // namespace norvcfg_e2e
