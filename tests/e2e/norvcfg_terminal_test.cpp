// norvcfg on terminals of other sizes than its screen, and as a job of the
// shell: 80x24 with the title in the top frame line, a larger terminal with
// the screen centred, and Ctrl-Z.
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/norvcfg_fixture.h"

namespace norvcfg_e2e {
namespace {

constexpr std::string_view kTitle = "Norvane Setup 3.0";
constexpr std::string_view kFoldedTitle = " Norvane Setup 3.0 ";  // between frame lines
constexpr std::string_view kHelpLine = "F1 = Help";
constexpr std::size_t kDomain = 124;  // offset of the domain in the record

using testsupport::LinesOf;

TmuxOptions Sized(TmuxOptions options, int columns, int rows) {
  options.columns = columns;
  options.rows = rows;
  return options;
}

// The character at a column (from 0) of a captured line.
std::string CharAt(const std::string& line, int column) {
  std::size_t at = 0;
  for (int skipped = 0; skipped < column && at < line.size(); ++skipped)
    do ++at; while (at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80);
  std::size_t end = at + (at < line.size() ? 1 : 0);
  while (end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80) ++end;
  return line.substr(at, end - at);
}

bool IsOneOf(const std::string& character, std::initializer_list<std::string_view> choices) {
  for (std::string_view choice : choices)
    if (character == choice) return true;
  return false;
}

// A window by its screen corners, 1-based and inclusive.
struct Corners {
  int x1, y1, x2, y2;
};

class NorvcfgOnAnyTerminal : public Norvcfg {
 protected:
  // The screen's rows 2 to 25 on 24 rows, with the title in the top frame
  // line (the desktop's, or the help viewer's over it) and the help line at
  // the bottom.
  static void ExpectRowsTwoToTwentyFive(const std::string& screen) {
    const std::vector<std::string> lines = LinesOf(screen);
    ASSERT_EQ(lines.size(), 24u) << screen;
    EXPECT_TRUE(lines[0].starts_with("┌") || lines[0].starts_with("╔══╡ Help ╞")) << screen;
    EXPECT_TRUE(Contains(lines[0], kFoldedTitle)) << screen;
    EXPECT_TRUE(lines[22].starts_with("└") || lines[22].starts_with("╚")) << screen;
    EXPECT_TRUE(Contains(lines[23], kHelpLine)) << screen;
  }

  // The four corners of a window, where 24 rows show screen row y as line
  // y - 2.
  static void ExpectWholeOn24Rows(const std::string& screen, Corners window) {
    const std::vector<std::string> lines = LinesOf(screen);
    ASSERT_EQ(lines.size(), 24u) << screen;
    const std::string& top = lines[static_cast<std::size_t>(window.y1 - 2)];
    const std::string& bottom = lines[static_cast<std::size_t>(window.y2 - 2)];
    EXPECT_TRUE(IsOneOf(CharAt(top, window.x1 - 1), {"╔", "╒"})) << screen;
    EXPECT_TRUE(IsOneOf(CharAt(top, window.x2 - 1), {"╗", "╕"})) << screen;
    EXPECT_TRUE(IsOneOf(CharAt(bottom, window.x1 - 1), {"╚", "╘"})) << screen;
    EXPECT_TRUE(IsOneOf(CharAt(bottom, window.x2 - 1), {"╝", "╛"})) << screen;
  }

  // Waits for text, then checks the whole screen and the window it is in.
  static void Shows(TmuxSession& tmux, std::string_view text, Corners window) {
    ASSERT_TRUE(tmux.WaitForText(text)) << tmux.LastCapture();
    ASSERT_TRUE(tmux.WaitQuiet());
    const std::string screen = tmux.Capture();
    ExpectRowsTwoToTwentyFive(screen);
    ExpectWholeOn24Rows(screen, window);
  }

  // Down to the next menu item and into what it opens.
  static void OpenNext(TmuxSession& tmux, std::string_view text, Corners window) {
    tmux.SendKeys({"Down", "Enter"});
    Shows(tmux, text, window);
  }

  // Esc from the screen showing gone back to the one showing present (the
  // main menu unless given).
  static void Back(TmuxSession& tmux, std::string_view gone, std::string_view present = "   Quit") {
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitForTextGone(gone, present)) << tmux.LastCapture();
  }

  // In General information: the domain typed anew, Esc back to the menu.
  static void TypeDomain(TmuxSession& tmux, std::string_view domain) {
    ASSERT_TRUE(tmux.WaitForText("Uucp Secondary")) << tmux.LastCapture();
    tmux.SendKeys({"Enter"});
    tmux.SendText(domain);
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitForText("Domain         : " + std::string(domain))) << tmux.LastCapture();
    Back(tmux, "Uucp Secondary");
  }

  std::string SavedDomain() const { return ShortStrAt(ReadAll(Config()), kDomain); }
};

// The windows the main menu's items open, as the screens place them.
constexpr Corners kMainMenu{23, 7, 57, 18};
constexpr Corners kHelpViewer{1, 2, 80, 24};
constexpr Corners kGeneralInformation{8, 7, 73, 18};
constexpr Corners kFilePaths{7, 6, 74, 19};
constexpr Corners kSystemOptions{15, 4, 65, 21};
constexpr Corners kInfobotList{8, 5, 73, 20};
constexpr Corners kInfobotEntry{4, 14, 60, 21};
constexpr Corners kRestrictedSiteList{18, 5, 62, 20};
constexpr Corners kRestrictedSiteEntry{4, 16, 60, 21};
constexpr Corners kAdvancedMenu{42, 10, 74, 22};
constexpr Corners kMailboxRemapping{5, 4, 76, 22};
constexpr Corners kInformationBox{10, 7, 71, 18};
constexpr Corners kMessageBox{10, 10, 70, 12};

TEST_F(NorvcfgOnAnyTerminal, On24RowsEveryMainMenuItemShowsWholeAndWorks) {
  {
    TmuxSession tmux({"./norvcfg"}, Sized(Here(), 80, 24));
    WaitForMenu(tmux);
    Shows(tmux, "   Quit", kMainMenu);
    tmux.SendKeys({"F1"});
    Shows(tmux, "Norvane Setup  ", kHelpViewer);  // the help's first line
    Back(tmux, "Norvane Setup  ");

    tmux.SendKeys({"Enter"});
    Shows(tmux, "General Information", kGeneralInformation);
    TypeDomain(tmux, "example.org");

    OpenNext(tmux, "File and Path Configuration", kFilePaths);
    Back(tmux, "File and Path Configuration");

    OpenNext(tmux, "System Options", kSystemOptions);
    Back(tmux, "System Options");

    // A list, an entry typed into its window (the window's help shown over
    // it), and the row it adds.
    OpenNext(tmux, "Infobot Response System", kInfobotList);
    tmux.SendKeys({"IC"});
    Shows(tmux, "Subject", kInfobotEntry);
    tmux.SendKeys({"F1"});
    Shows(tmux, "╡ Help ╞", kHelpViewer);
    Back(tmux, "╡ Help ╞", "Subject");
    tmux.SendKeys({"Enter"});
    tmux.SendText("status");
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitForText("Trigger : STATUS")) << tmux.LastCapture();
    Back(tmux, "Subject", "  STATUS ");
    Shows(tmux, "  STATUS ", kInfobotList);
    Back(tmux, "Infobot Response System");

    OpenNext(tmux, "FILESERV", kRestrictedSiteList);
    tmux.SendKeys({"IC"});
    Shows(tmux, "(Flags valid from A1 to B8)", kRestrictedSiteEntry);
    Back(tmux, "Flags valid", "FILESERV");
    Back(tmux, "FILESERV");

    // The advanced menu and the largest of its screens reach down to row 22.
    OpenNext(tmux, "Posting limits", kAdvancedMenu);
    tmux.SendKeys({"Down", "Down", "Down", "Enter"});
    Shows(tmux, "Mailbox Remapping", kMailboxRemapping);
    Back(tmux, "Mailbox Remapping", "Posting limits");
    Back(tmux, "Posting limits");

    OpenNext(tmux, Config().string(), kInformationBox);
    tmux.SendKeys({"x"});
    ASSERT_TRUE(tmux.WaitForTextGone(Config().string(), "   Quit")) << tmux.LastCapture();

    OpenNext(tmux, "Save changes?", kMessageBox);
    tmux.SendKeys({"y"});
    EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();
  }
  EXPECT_EQ(SavedDomain(), "example.org");
}

TEST_F(NorvcfgOnAnyTerminal, OnALargerTerminalTheScreenIsCentredAndKeysFollowIt) {
  TmuxSession tmux({"./norvcfg"}, Sized(Here(), 100, 31));
  WaitForMenu(tmux);
  const std::string margin(10, ' ');
  std::vector<std::string> lines = LinesOf(tmux.Capture());
  ASSERT_GE(lines.size(), 28u) << tmux.LastCapture();
  for (int row = 0; row < 3; ++row) EXPECT_EQ(lines[row], "") << tmux.LastCapture();
  for (std::size_t row = 28; row < lines.size(); ++row) EXPECT_EQ(lines[row], "") << tmux.LastCapture();
  EXPECT_TRUE(Contains(lines[3], kTitle)) << tmux.LastCapture();
  EXPECT_TRUE(lines[4].starts_with(margin + "┌")) << tmux.LastCapture();
  EXPECT_TRUE(lines[26].starts_with(margin + "└")) << tmux.LastCapture();
  EXPECT_TRUE(lines[27].starts_with(margin + std::string(70, ' ') + std::string(kHelpLine)))
      << tmux.LastCapture();

  // The form's corners, screen cells (8,7) and (73,18), at terminal column
  // 17, line 9 and column 82, line 20; keys reach it.
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitUntil([](const std::string& screen) {  // the form drawn down to its foot
    const std::vector<std::string> drawn = LinesOf(screen);
    return drawn.size() > 20 && CharAt(drawn[20], 82) == "╝";
  })) << tmux.LastCapture();
  lines = LinesOf(tmux.LastCapture());
  EXPECT_EQ(CharAt(lines[9], 17), "╔") << tmux.LastCapture();
  EXPECT_TRUE(Contains(lines[9], "╔══╡ General Information")) << tmux.LastCapture();
  EXPECT_EQ(CharAt(lines[20], 82), "╝") << tmux.LastCapture();
  TypeDomain(tmux, "example.org");

  // Wider again while the menu shows: redrawn in the middle.
  tmux.Resize(120, 25);
  ASSERT_TRUE(tmux.WaitUntil([](const std::string& screen) {
    const std::vector<std::string> rows = LinesOf(screen);
    return rows.size() > 1 && rows[1].starts_with(std::string(20, ' ') + "┌");
  })) << tmux.LastCapture();
  tmux.SendKeys({"End", "Enter"});
  ASSERT_TRUE(tmux.WaitForText("Save changes?")) << tmux.LastCapture();
  tmux.SendKeys({"y"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();
  EXPECT_EQ(SavedDomain(), "example.org");
}

TEST_F(NorvcfgOnAnyTerminal, CtrlZUnderAnInteractiveShellSuspendsItAndFgBringsItBack) {
  TmuxOptions options = Here();
  options.environment = {"PS1=shell$ "};
  TmuxSession tmux({"bash", "--norc", "--noprofile", "-i"}, options);
  ASSERT_TRUE(tmux.Started()) << tmux.Error();
  ASSERT_TRUE(tmux.WaitForText("shell$")) << tmux.LastCapture();
  tmux.SendText("./norvcfg");
  tmux.SendKeys({"Enter"});
  WaitForMenu(tmux);
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Uucp Secondary")) << tmux.LastCapture();

  // Suspended: the shell's own screen is back, the editor's is gone.
  tmux.SendKeys({"C-z"});
  ASSERT_TRUE(tmux.WaitForText("Stopped")) << tmux.LastCapture();
  ASSERT_TRUE(tmux.WaitQuiet());
  EXPECT_FALSE(Contains(tmux.Capture(), "Uucp Secondary")) << tmux.LastCapture();
  EXPECT_TRUE(Contains(tmux.LastCapture(), "shell$ ./norvcfg")) << tmux.LastCapture();

  // The shell works meanwhile.
  tmux.SendText("echo \"jobs=$(jobs | wc -l)\"");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("jobs=1")) << tmux.LastCapture();

  // fg: everything drawn again, and the form reads keys.
  // The redraw may be captured half done: wait for the whole screen.
  tmux.SendText("fg");
  tmux.SendKeys({"Enter"});
  EXPECT_TRUE(tmux.WaitUntil([](const std::string& screen) {
    return Contains(screen, "Uucp Secondary") && Contains(screen, kTitle) &&
           Contains(screen, kHelpLine);
  })) << tmux.LastCapture();
  TypeDomain(tmux, "example.org");
  tmux.SendKeys({"End", "Enter"});
  ASSERT_TRUE(tmux.WaitForText("Save changes?")) << tmux.LastCapture();
  tmux.SendKeys({"y"});
  ASSERT_TRUE(tmux.WaitForTextGone("Save changes?")) << tmux.LastCapture();
  tmux.SendText("echo \"exit=$?\"");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("exit=0")) << tmux.LastCapture();
  EXPECT_EQ(SavedDomain(), "example.org");
}

TEST_F(NorvcfgOnAnyTerminal, CtrlZWithoutJobControlDoesNothing) {
  // The terminal's first program: nobody could continue it once stopped.
  TmuxSession tmux({"./norvcfg"}, Here());
  WaitForMenu(tmux);
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Uucp Secondary")) << tmux.LastCapture();
  tmux.SendKeys({"Enter"});  // the domain taken for editing
  tmux.SendKeys({"C-z"});
  tmux.SendText("example.org");
  tmux.SendKeys({"Enter"});
  // Neither a stop nor a character typed (byte 26 is an arrow glyph).
  ASSERT_TRUE(tmux.WaitForText("Domain         : example.org ")) << tmux.LastCapture();
  std::ifstream stat("/proc/" + std::to_string(tmux.ProgramPid()) + "/stat");
  std::string pid, name, state;
  stat >> pid >> name >> state;
  EXPECT_EQ(state, "S");
  tmux.SendKeys({"Escape", "Escape"});
  ASSERT_TRUE(tmux.WaitForText("Save changes?")) << tmux.LastCapture();
  tmux.SendKeys({"Enter"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();
}

}  // namespace
}  // namespace norvcfg_e2e
