// The terminal backend end to end: the key_echo program in tmux under the
// TERM values sysops use, with keys sent by tmux and as the raw sequences of
// other terminals; its frame, its notice on a small terminal, and the
// terminal it leaves behind on each end.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/tmux.h"

namespace {

using testsupport::TmuxOptions;
using testsupport::TmuxSession;

const std::string kProgram = KEY_ECHO_PROGRAM;
constexpr std::string_view kTitleRow = "╔══╣Key echo╠";
constexpr std::string_view kFooterRow = "╚══╣q ends╠";
constexpr std::string_view kTooSmall = "Terminal too small";

std::vector<std::string> Lines(const std::string& screen) { return testsupport::LinesOf(screen); }

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::size_t CodePoints(std::string_view utf8) {
  std::size_t count = 0;
  for (unsigned char c : utf8)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

// The double-line frame over the whole 80x25 screen, its top-left corner at
// the terminal's row top and column left (from 0), with nothing around it.
void ExpectFrame(const std::string& screen, int top = 0, int left = 0) {
  const std::vector<std::string> lines = Lines(screen);
  ASSERT_GE(lines.size(), static_cast<std::size_t>(top + 25)) << screen;
  for (int row = 0; row < top; ++row) EXPECT_EQ(lines[row], "") << "row " << row + 1;
  for (std::size_t row = top + 25; row < lines.size(); ++row) EXPECT_EQ(lines[row], "") << row + 1;
  const std::string margin(static_cast<std::size_t>(left), ' ');
  const auto at = [&](int row) {
    const std::string& line = lines[static_cast<std::size_t>(top + row)];
    EXPECT_TRUE(StartsWith(line, margin)) << "row " << top + row + 1 << ": " << line;
    return std::string_view(line).substr(std::min(line.size(), margin.size()));
  };
  EXPECT_TRUE(StartsWith(at(0), kTitleRow)) << at(0);
  EXPECT_TRUE(EndsWith(at(0), "╗")) << at(0);
  EXPECT_EQ(CodePoints(at(0)), 80u) << at(0);
  for (int row = 1; row <= 23; ++row) {
    EXPECT_TRUE(StartsWith(at(row), "║")) << "row " << row + 1 << ": " << at(row);
    EXPECT_TRUE(EndsWith(at(row), "║")) << "row " << row + 1 << ": " << at(row);
    EXPECT_EQ(CodePoints(at(row)), 80u) << "row " << row + 1;
  }
  EXPECT_TRUE(StartsWith(at(24), kFooterRow)) << at(24);
  EXPECT_TRUE(EndsWith(at(24), "╝")) << at(24);
  EXPECT_EQ(CodePoints(at(24)), 80u) << at(24);
}

// Whether a redraw has drawn the whole frame yet: every row of it at its
// full width behind the margin, down to the footer. A check made before that
// would see a frame half drawn, as a slow (sanitized) build shows.
bool FrameDrawn(const std::string& screen, int top, int left) {
  const std::vector<std::string> lines = Lines(screen);
  if (lines.size() < static_cast<std::size_t>(top + 25)) return false;
  const std::string margin(static_cast<std::size_t>(left), ' ');
  for (int row = 0; row < 25; ++row) {
    const std::string& line = lines[static_cast<std::size_t>(top + row)];
    if (!StartsWith(line, margin) || CodePoints(std::string_view(line).substr(margin.size())) != 80)
      return false;
  }
  return StartsWith(std::string_view(lines[static_cast<std::size_t>(top + 24)]).substr(margin.size()),
                    kFooterRow);
}

// ExpectFrame once the frame is drawn whole.
void ExpectFrameDrawn(TmuxSession& tmux, int top = 0, int left = 0) {
  EXPECT_TRUE(tmux.WaitUntil(
      [&](const std::string& screen) { return FrameDrawn(screen, top, left); }))
      << tmux.LastCapture();
  ExpectFrame(tmux.LastCapture(), top, left);
}

std::string Numbered(int count) {
  char number[16];
  std::snprintf(number, sizeof number, "%03d ", count);
  return number;
}

std::string EchoOf(int count, std::uint16_t keystroke, std::string_view name) {
  char code[8];
  std::snprintf(code, sizeof code, "%04X ", keystroke);
  return Numbered(count) + code + std::string(name);
}

// The echo line with the given number, once it is on the screen drawn out
// to the frame's right side: the text between the sides, without the
// padding. Empty when it never came.
std::string EchoedLine(TmuxSession& tmux, int count, std::string_view side = "║") {
  const std::string marker = std::string(side) + Numbered(count);
  // The row from the frame's left side on, as far as it is drawn.
  const auto row_of = [&](const std::string& screen) -> std::string {
    for (const std::string& line : Lines(screen)) {
      const std::size_t at = line.find(marker);
      if (at != std::string::npos) return line.substr(at);
    }
    return {};
  };
  tmux.WaitUntil([&](const std::string& screen) { return CodePoints(row_of(screen)) == 80; });
  std::string row = row_of(tmux.LastCapture());
  if (row.empty()) return {};
  std::string text = row.substr(side.size());
  if (EndsWith(text, side)) text.resize(text.size() - side.size());
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TmuxOptions Options(const char* term = "xterm-256color", bool record_output = false) {
  TmuxOptions options;
  options.term = term;
  options.record_output = record_output;
  return options;
}

TmuxOptions LocaleC() {
  TmuxOptions options;
  options.environment = {"LC_ALL=C"};
  return options;
}

TmuxOptions Columns(int columns) {
  TmuxOptions options;
  options.columns = columns;
  return options;
}

class KeyEcho : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }

  // Starts key_echo and waits for its frame.
  static void Start(TmuxSession& tmux) {
    ASSERT_TRUE(tmux.Started()) << tmux.Error();
    ASSERT_TRUE(tmux.WaitForText(kFooterRow)) << tmux.LastCapture();
  }
};

// ---- Keys under each TERM ----------------------------------------------------

struct NamedKey {
  const char* tmux_name;
  std::uint16_t keystroke;
  const char* echo;
};
constexpr NamedKey kNamedKeys[] = {
    {"Up", 0x48E0, "Up"},         {"Down", 0x50E0, "Down"},
    {"Left", 0x4BE0, "Left"},     {"Right", 0x4DE0, "Right"},
    {"Home", 0x47E0, "Home"},     {"End", 0x4FE0, "End"},
    {"C-Left", 0x73E0, "Ctrl+Left"}, {"C-Right", 0x74E0, "Ctrl+Right"},
    {"F1", 0x3B00, "F1"},         {"Escape", 0x011B, "Esc"},
    {"IC", 0x52E0, "Ins"},        {"DC", 0x53E0, "Del"},
    {"PPage", 0x49E0, "PgUp"},    {"NPage", 0x51E0, "PgDn"},
    {"Enter", 0x1C0D, "Enter"},   {"BSpace", 0x0E08, "Backspace"},
    {"Tab", 0x0F09, "Tab"},       {"BTab", 0x0F00, "Shift+Tab"},
    {"C-a", 0x1E01, "Ctrl+A"},    {"F12", 0x8600, "F12"},
};

// What other terminals send, whatever TERM says.
struct RawKey {
  const char* hex;
  std::uint16_t keystroke;
  const char* echo;
};
constexpr RawKey kRawKeys[] = {
    {"1b 5b 31 7e", 0x47E0, "Home"},           // ESC [1~: screen, Linux console, PuTTY
    {"1b 5b 34 7e", 0x4FE0, "End"},            // ESC [4~
    {"1b 5b 48", 0x47E0, "Home"},              // ESC [H: xterm in normal cursor mode
    {"1b 5b 46", 0x4FE0, "End"},               // ESC [F
    {"1b 4f 48", 0x47E0, "Home"},              // ESC OH: xterm in application mode
    {"1b 4f 46", 0x4FE0, "End"},               // ESC OF
    {"1b 5b 37 7e", 0x47E0, "Home"},           // ESC [7~: rxvt
    {"1b 5b 38 7e", 0x4FE0, "End"},            // ESC [8~: rxvt
    {"1b 5b 31 3b 35 44", 0x73E0, "Ctrl+Left"},   // ESC [1;5D: xterm, tmux
    {"1b 5b 31 3b 35 43", 0x74E0, "Ctrl+Right"},  // ESC [1;5C
    {"1b 4f 64", 0x73E0, "Ctrl+Left"},         // ESC Od: rxvt
    {"1b 4f 63", 0x74E0, "Ctrl+Right"},        // ESC Oc: rxvt
    {"1b 5b 37 5e", 0x77E0, "Ctrl+Home"},      // ESC [7^: rxvt
    {"1b 4f 50", 0x3B00, "F1"},                // ESC OP: xterm
    {"1b 5b 31 31 7e", 0x3B00, "F1"},          // ESC [11~: rxvt, PuTTY
    {"1b 5b 5b 41", 0x3B00, "F1"},             // ESC [[A: Linux console
    {"1b 5b 32 7e", 0x52E0, "Ins"},            // ESC [2~
    {"1b 5b 33 7e", 0x53E0, "Del"},            // ESC [3~
    {"1b", 0x011B, "Esc"},                     // a lone ESC
};

class KeysUnderTerm : public KeyEcho, public ::testing::WithParamInterface<const char*> {};

TEST_P(KeysUnderTerm, DecodesTmuxKeysAndRawSequencesInsideTheFrame) {
  TmuxSession tmux({kProgram}, Options(GetParam()));
  Start(tmux);
  ExpectFrameDrawn(tmux);

  int count = 0;
  for (const NamedKey& key : kNamedKeys) {
    tmux.SendKeys({key.tmux_name});
    ++count;
    ASSERT_EQ(EchoedLine(tmux, count), EchoOf(count, key.keystroke, key.echo))
        << "tmux key " << key.tmux_name << "\n" << tmux.LastCapture();
  }
  for (const RawKey& key : kRawKeys) {
    tmux.SendHex(key.hex);
    ++count;
    ASSERT_EQ(EchoedLine(tmux, count), EchoOf(count, key.keystroke, key.echo))
        << "bytes " << key.hex << "\n" << tmux.LastCapture();
  }
  // Nothing more was decoded than was sent, and scrolling kept the frame.
  ASSERT_TRUE(tmux.WaitQuiet());
  EXPECT_EQ(tmux.Capture().find("║" + Numbered(count + 1)), std::string::npos) << tmux.LastCapture();
  ExpectFrame(tmux.Capture());

  tmux.SendKeys({"q"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.Capture();
  EXPECT_EQ(tmux.Capture().find("║"), std::string::npos) << tmux.LastCapture();
}

INSTANTIATE_TEST_SUITE_P(Terminals, KeysUnderTerm,
                         ::testing::Values("xterm-256color", "screen-256color", "tmux-256color",
                                           "linux", "rxvt"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// Esc and the next key in one write (a paste, a script, a slow link, or Alt
// as tmux sends it): no program takes an Alt key, so both keys count.
TEST_F(KeyEcho, EscInOneWriteWithAKeyThatStartsNoSequenceIsEscThenThatKey) {
  struct Joined {
    const char* hex;
    std::uint16_t keystroke;
    const char* echo;
  };
  constexpr Joined kJoined[] = {
      {"1b 0d", 0x1C0D, "Enter"},
      {"1b 09", 0x0F09, "Tab"},
      {"1b 7f", 0x0E08, "Backspace"},
      {"1b 20", 0x3920, "Char"},  // "Char " and the blank, trimmed at the line's end
      {"1b 78", 0x2D78, "Char x"},
      {"1b 31", 0x0231, "Char 1"},
      {"1b 2e", 0x342E, "Char ."},
  };
  TmuxSession tmux({kProgram}, Options());
  Start(tmux);
  int count = 0;
  // The two lines the next write must give: Esc, then the key.
  const auto expect_esc_then = [&](std::uint16_t keystroke, const char* echo, const char* sent) {
    count += 2;
    EXPECT_EQ(EchoedLine(tmux, count - 1), EchoOf(count - 1, 0x011B, "Esc"))
        << sent << "\n" << tmux.LastCapture();
    EXPECT_EQ(EchoedLine(tmux, count), EchoOf(count, keystroke, echo))
        << sent << "\n" << tmux.LastCapture();
  };
  for (const Joined& joined : kJoined) {
    tmux.SendHex(joined.hex);
    expect_esc_then(joined.keystroke, joined.echo, joined.hex);
  }
  // Alt with a letter, as tmux sends it: ESC and the letter.
  tmux.SendKeys({"M-x"});
  expect_esc_then(0x2D78, "Char x", "M-x");
  // No key came beside those: the next one typed is the next line.
  tmux.SendText("z");
  EXPECT_EQ(EchoedLine(tmux, count + 1), EchoOf(count + 1, 0x2C7A, "Char z")) << tmux.LastCapture();
}

// The bytes that process pid has read so far, as Linux counts them.
long long BytesRead(int pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string name; io >> name;) {
    long long value = 0;
    io >> value;
    if (name == "rchar:") return value;
  }
  return -1;
}

// A control string must end within the escape delay of its ESC (here
// ESCDELAY=300, so that the test does not hang on the machine's speed).
// One that arrives in parts inside that time is dropped whole; one whose
// bytes keep coming but not its end (an ESC and a capital typed, and typing
// going on) is no string, and every byte of it is a key.
TEST_F(KeyEcho, AControlStringMustEndWithinTheEscapeDelayOfItsStart) {
  TmuxOptions options;
  options.environment = {"ESCDELAY=300"};
  TmuxSession tmux({kProgram}, options);
  Start(tmux);
  const int pid = tmux.ProgramPid();
  const long long read_before = BytesRead(pid);
  ASSERT_GE(read_before, 0) << "no /proc/" << pid << "/io";

  // The second part is sent once the program has read the first, and so
  // waits for the rest of the string.
  tmux.SendHex("1b 5d 30 3b 74 69");  // ESC ] 0;ti
  ASSERT_TRUE(tmux.WaitUntil([&](const std::string&) { return BytesRead(pid) >= read_before + 6; }));
  tmux.SendHex("74 6c 65 07");  // tle BEL
  tmux.SendText("k");
  EXPECT_EQ(EchoedLine(tmux, 1), EchoOf(1, 0x256B, "Char k")) << tmux.LastCapture();

  // ESC P, then a key every 100 ms as someone types, then BEL: the typing
  // goes on past the escape delay.
  tmux.SendHex("1b 50");
  for (const char* typed : {"a", "b", "c", "d", "e"}) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    tmux.SendText(typed);
  }
  tmux.SendHex("07");
  const std::pair<std::uint16_t, const char*> keys[] = {
      {0x011B, "Esc"},    {0x1950, "Char P"}, {0x1E61, "Char a"}, {0x3062, "Char b"},
      {0x2E63, "Char c"}, {0x2064, "Char d"}, {0x1265, "Char e"}, {0x2207, "Other"},
  };
  int count = 1;
  for (const auto& [keystroke, echo] : keys) {
    ++count;
    EXPECT_EQ(EchoedLine(tmux, count), EchoOf(count, keystroke, echo)) << tmux.LastCapture();
  }
}

// ---- Characters ------------------------------------------------------------

TEST_F(KeyEcho, TypedUtf8BecomesCodePage437AndCharactersWithoutAFormAreDropped) {
  TmuxSession tmux({kProgram});
  Start(tmux);
  tmux.SendHex("e2 82 ac");  // the euro sign: no form in code page 437
  tmux.SendHex("c3 a9");     // é is byte 130, shown through the glyph table
  EXPECT_EQ(EchoedLine(tmux, 1), "001 0082 Char é") << tmux.LastCapture();
  tmux.SendText("x");
  EXPECT_EQ(EchoedLine(tmux, 2), "002 2D78 Char x") << tmux.LastCapture();
}

TEST_F(KeyEcho, WithoutUtf8TheFrameUsesTheLineDrawingSet) {
  TmuxSession tmux({kProgram}, LocaleC());
  ASSERT_TRUE(tmux.Started()) << tmux.Error();
  // tmux marks line-drawing cells with SO; the VT100 letters of ╔══╣ are lqqu.
  ASSERT_TRUE(tmux.WaitUntil([&](const std::string&) {
    return tmux.Capture(true).find("\x0elqqu") != std::string::npos;
  })) << tmux.LastCapture();
  EXPECT_EQ(tmux.Capture().find("╔"), std::string::npos);
  tmux.SendHex("c3 a9");  // not a character in this locale
  tmux.SendText("x");
  EXPECT_EQ(EchoedLine(tmux, 1, "x"), "001 2D78 Char x") << tmux.LastCapture();
}

// ---- Size ------------------------------------------------------------------

TEST_F(KeyEcho, SmallTerminalShowsANoticeUntilItFitsAndLargerShowsTheScreenCentred) {
  TmuxSession tmux({kProgram});
  Start(tmux);
  tmux.SendKeys({"Up"});
  ASSERT_EQ(EchoedLine(tmux, 1), "001 48E0 Up");

  tmux.Resize(80, 23);
  ASSERT_TRUE(tmux.WaitForText(kTooSmall)) << tmux.LastCapture();
  EXPECT_TRUE(tmux.WaitForText("80x24 needed")) << tmux.LastCapture();  // the notice's end
  EXPECT_EQ(tmux.LastCapture().find("║"), std::string::npos) << tmux.LastCapture();
  int lines_with_text = 0;
  for (const std::string& line : Lines(tmux.LastCapture())) lines_with_text += !line.empty();
  EXPECT_EQ(lines_with_text, 1) << tmux.LastCapture();  // a one-line notice

  // 24 rows show rows 2 to 25. This screen's row 2 is no frame line, so
  // nothing of row 1 is folded into it.
  tmux.Resize(80, 24);
  ASSERT_TRUE(tmux.WaitForText(kFooterRow)) << tmux.LastCapture();
  std::vector<std::string> lines = Lines(tmux.LastCapture());
  ASSERT_EQ(lines.size(), 24u) << tmux.LastCapture();
  EXPECT_TRUE(StartsWith(lines[0], "║001 48E0 Up")) << tmux.LastCapture();
  EXPECT_TRUE(StartsWith(lines[23], kFooterRow)) << tmux.LastCapture();
  EXPECT_EQ(tmux.LastCapture().find("Key echo"), std::string::npos) << tmux.LastCapture();

  tmux.Resize(80, 25);
  ASSERT_TRUE(tmux.WaitForText(kTitleRow)) << tmux.LastCapture();
  ExpectFrameDrawn(tmux);
  EXPECT_NE(tmux.LastCapture().find("001 48E0 Up"), std::string::npos);  // redrawn from the model
  tmux.SendKeys({"Down"});
  EXPECT_EQ(EchoedLine(tmux, 2), "002 50E0 Down");

  // Three rows above and below, ten columns either side; keys still read.
  tmux.Resize(100, 31);
  ExpectFrameDrawn(tmux, 3, 10);
  tmux.SendKeys({"Left"});
  EXPECT_EQ(EchoedLine(tmux, 3), "003 4BE0 Left");
}

TEST_F(KeyEcho, StartedOnASmallTerminalShowsTheNoticeFirstAndDropsTheKeysTypedThere) {
  TmuxSession tmux({kProgram}, Columns(79));
  ASSERT_TRUE(tmux.Started()) << tmux.Error();
  ASSERT_TRUE(tmux.WaitForText(kTooSmall)) << tmux.LastCapture();
  tmux.SendKeys({"Home", "End"});  // read while the notice shows, and dropped
  ASSERT_TRUE(tmux.WaitQuiet());
  tmux.Resize(80, 25);
  ASSERT_TRUE(tmux.WaitForText(kTitleRow)) << tmux.LastCapture();
  tmux.SendKeys({"Up"});
  EXPECT_EQ(EchoedLine(tmux, 1), "001 48E0 Up");
  ExpectFrameDrawn(tmux);
}

// ---- Colours ---------------------------------------------------------------

// The parameters of the SGR sequences right before text in a capture with
// attributes.
std::set<int> SgrBefore(const std::string& capture, std::string_view text) {
  std::set<int> parameters;
  std::size_t end = capture.find(text);
  if (end == std::string::npos) return parameters;
  while (end > 0 && capture[end - 1] == 'm') {
    const std::size_t start = capture.rfind("\x1b[", end - 1);
    if (start == std::string::npos) break;
    std::istringstream numbers(capture.substr(start + 2, end - 1 - (start + 2)));
    for (std::string number; std::getline(numbers, number, ';');)
      parameters.insert(number.empty() ? 0 : std::stoi(number));
    end = start;
  }
  return parameters;
}

TEST_F(KeyEcho, TitleColoursFollowWhatTheTerminalOffers) {
  // The title is 0x1E, yellow on blue: bright yellow is colour 11 with 256
  // colours (SGR 93), bold yellow (1 and 33) with the Linux console's 8.
  struct Case {
    const char* term;
    std::set<int> expected;
  };
  const Case cases[] = {{"xterm-256color", {93, 44}}, {"linux", {1, 33, 44}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    TmuxSession tmux({kProgram}, Options(c.term));
    Start(tmux);
    const std::set<int> parameters = SgrBefore(tmux.Capture(true), "Key echo");
    for (int expected : c.expected) EXPECT_EQ(parameters.count(expected), 1u) << expected;
  }
}

// ---- Cursor shapes -----------------------------------------------------------

TEST_F(KeyEcho, CursorShapesGoOutAsDecscusrWhereTerminfoHasThem) {
  TmuxSession tmux({kProgram}, Options("xterm-256color", true));
  Start(tmux);
  EXPECT_TRUE(tmux.WaitForOutput("\x1b[4 q"));  // the line cursor of insert mode
  tmux.SendKeys({"IC"});
  ASSERT_EQ(EchoedLine(tmux, 1), "001 52E0 Ins");
  EXPECT_TRUE(tmux.WaitForOutput("\x1b[2 q"));  // the block of overwrite mode
}

TEST_F(KeyEcho, WithoutDecscusrTheCursorShapesUseCursSet) {
  // screen-256color has no Ss: the shapes are cnorm and cvvis.
  TmuxSession tmux({kProgram}, Options("screen-256color", true));
  Start(tmux);
  tmux.SendKeys({"IC"});
  ASSERT_EQ(EchoedLine(tmux, 1), "001 52E0 Ins");
  EXPECT_TRUE(tmux.WaitForOutput("\x1b[34l"));  // cvvis
  tmux.SendKeys({"q"});
  ASSERT_EQ(tmux.WaitForExit(), 0);
  EXPECT_EQ(tmux.RecordedOutput().find(" q"), std::string::npos);
}

// ---- Ends --------------------------------------------------------------------

class EndsBySignal : public KeyEcho, public ::testing::WithParamInterface<int> {};

TEST_P(EndsBySignal, RestoresTheTerminalAndExitsWithTheSignalsCode) {
  const int signal_number = GetParam();
  TmuxSession tmux({kProgram}, Options("xterm-256color", true));
  Start(tmux);
  tmux.SendKeys({"IC"});  // a block cursor, so that the reset shows
  ASSERT_EQ(EchoedLine(tmux, 1), "001 52E0 Ins");

  ASSERT_EQ(kill(tmux.ProgramPid(), signal_number), 0);
  EXPECT_EQ(tmux.WaitForExit(), 128 + signal_number);
  const std::string screen = tmux.Capture();
  EXPECT_EQ(screen.find("Key echo"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("║"), std::string::npos) << screen;
  // Cleared, out of the alternate screen and keypad mode, then the cursor
  // shape reset (Se) last.
  constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l", kCursorReset = "\x1b[2 q";
  ASSERT_TRUE(tmux.WaitForOutput([&](const std::string& output) {
    const std::size_t left = output.rfind(kLeaveAlternateScreen);
    return left != std::string::npos && output.find(kCursorReset, left) != std::string::npos;
  })) << tmux.RecordedOutput();
  const std::string output = tmux.RecordedOutput();
  const std::size_t left = output.rfind(kLeaveAlternateScreen);
  EXPECT_NE(output.rfind("\x1b[J", left), std::string::npos);  // the screen cleared first
  EXPECT_NE(output.find("\x1b[?1l", left), std::string::npos);  // cursor keys back to normal
}

INSTANTIATE_TEST_SUITE_P(Signals, EndsBySignal, ::testing::Values(SIGTERM, SIGHUP, SIGINT),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(sigabbrev_np(info.param));
                         });

// A fatal error of the kit and exit() from inside the program: the terminal
// is restored first, and a message written on the way out stays visible.
struct InsideEnd {
  const char* key;
  int exit_code;
  const char* message;  // on standard error, or null
};

void PrintTo(const InsideEnd& end, std::ostream* out) { *out << "key " << end.key; }

class EndsFromInside : public KeyEcho, public ::testing::WithParamInterface<InsideEnd> {};

TEST_P(EndsFromInside, RestoreTheTerminalBeforeAnyMessage) {
  const InsideEnd& end = GetParam();
  TmuxSession tmux({kProgram}, Options("xterm-256color", true));
  Start(tmux);
  tmux.SendKeys({end.key});
  EXPECT_EQ(tmux.WaitForExit(), end.exit_code);
  EXPECT_EQ(tmux.Capture().find("║"), std::string::npos) << tmux.LastCapture();
  constexpr std::string_view kLeaveAlternateScreen = "\x1b[?1049l";
  ASSERT_TRUE(tmux.WaitForOutput(kLeaveAlternateScreen)) << tmux.RecordedOutput();
  if (end.message != nullptr) {
    EXPECT_NE(tmux.CaptureWithHistory().find(end.message), std::string::npos) << tmux.LastCapture();
    ASSERT_TRUE(tmux.WaitForOutput(end.message)) << tmux.RecordedOutput();
    const std::string output = tmux.RecordedOutput();
    EXPECT_LT(output.rfind(kLeaveAlternateScreen), output.find(end.message));
  }
}

INSTANTIATE_TEST_SUITE_P(Ends, EndsFromInside,
                         ::testing::Values(InsideEnd{"C-f", 1, "key_echo: fatal error on request"},
                                           InsideEnd{"C-x", 3, nullptr}),
                         [](const ::testing::TestParamInfo<InsideEnd>& info) {
                           return std::string(info.param.message ? "FatalError" : "Exit");
                         });

TEST_F(KeyEcho, QuittingNormallyRestoresTheTerminal) {
  TmuxSession tmux({kProgram}, Options("tmux-256color", true));
  Start(tmux);
  tmux.SendKeys({"q"});
  EXPECT_EQ(tmux.WaitForExit(), 0);
  EXPECT_EQ(tmux.Capture().find("║"), std::string::npos) << tmux.LastCapture();
  EXPECT_TRUE(tmux.WaitForOutput("\x1b[?1049l")) << tmux.RecordedOutput();
}

TEST_F(KeyEcho, OutputThatIsNotATerminalIsRefusedWithAMessage) {
  // Standard input is the pane's terminal, standard output is not.
  // The shell stays, so that tmux's note on a dead pane does not scroll.
  TmuxSession tmux({"sh", "-c", kProgram + " >/dev/null; echo \"exit=$?\"; exec sleep 60"});
  ASSERT_TRUE(tmux.Started()) << tmux.Error();
  ASSERT_TRUE(tmux.WaitForText("exit=")) << tmux.LastCapture();
  EXPECT_NE(tmux.LastCapture().find("exit=2"), std::string::npos) << tmux.LastCapture();
  EXPECT_NE(tmux.LastCapture().find("must be a terminal"), std::string::npos) << tmux.LastCapture();
}

TEST_F(KeyEcho, UnknownTerminalTypeIsRefusedWithAMessage) {
  TmuxSession tmux({"sh", "-c", "TERM=no-such-terminal " + kProgram + "; echo \"exit=$?\"; exec sleep 60"});
  ASSERT_TRUE(tmux.Started()) << tmux.Error();
  ASSERT_TRUE(tmux.WaitForText("exit=")) << tmux.LastCapture();
  EXPECT_NE(tmux.LastCapture().find("exit=2"), std::string::npos) << tmux.LastCapture();
  EXPECT_NE(tmux.LastCapture().find("no-such-terminal"), std::string::npos) << tmux.LastCapture();
}

// Needs no tmux: no terminal at all.
TEST(KeyEchoWithoutTerminal, ExitsNonZeroWithAMessageOnStandardError) {
  char error_path[] = "/tmp/norvane-key-echo-XXXXXX";
  const int error_fd = mkstemp(error_path);
  ASSERT_GE(error_fd, 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, error_fd, STDERR_FILENO);
  char* argv[] = {const_cast<char*>(kProgram.c_str()), nullptr};
  pid_t pid = -1;
  ASSERT_EQ(posix_spawn(&pid, kProgram.c_str(), &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  char message[256] = {};
  const ssize_t got = pread(error_fd, message, sizeof message - 1, 0);
  close(error_fd);
  unlink(error_path);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  ASSERT_GT(got, 0);
  EXPECT_NE(std::string(message).find("must be a terminal"), std::string::npos) << message;
}

}  // namespace
