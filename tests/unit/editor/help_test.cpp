/*
 * Runs the help viewer against small help files written to a temporary directory and reads the
 * result back from an in-memory console. The fixture points the program-wide list of help
 * directories at that directory, and a helper queues the keys, opens a topic and returns the text
 * rows last shown. The tests build on this to fix how a topic's section is found and ended, where
 * the file is looked for, which messages replace it, and how the viewer draws, scrolls and closes.
 * Keys have to be queued before the viewer is opened, because it reads them until one closes it.
 */
#include "editor/help.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>
#include <utility>

#include "base/files.h"
#include "config/store.h"
#include "platform/keys.h"
#include "tests/support/memory_console.h"

namespace {

namespace fs = std::filesystem;
namespace key = platform::key;

// The viewer's list area: screen rows 4 to 22, columns 2 to 79.
constexpr int kFirstRow = 4, kLastRow = 22, kLeft = 2, kRight = 79;

// Gives each test its own directory tree and puts the shared directory list back afterwards, so
// that no test sees another's help file or the installed one.
class HelpTest : public testsupport::MemoryConsoleTest {
 protected:
  void SetUp() override {
    MemoryConsoleTest::SetUp();
    // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/norvane-help-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The directory of the program, then the installation's data directory.
    fs::create_directory(dir_ / "data");
    saved_directories_ = editor::HelpDirectories();
    // HelpDirectories() hands out the list itself, so assigning to it redirects the viewer. The
    // entries end in a slash, like the program's own ones.
    editor::HelpDirectories() = {dir_.string() + "/", (dir_ / "data").string() + "/"};
  }
  void TearDown() override {
    editor::HelpDirectories() = saved_directories_;
    // With an error_code, remove_all reports a failure there instead of throwing out of TearDown.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    MemoryConsoleTest::TearDown();
  }

  // A help file beside the program.
  void WriteHelp(const std::string& content, const std::string& name = "NORVCFG.HLP") {
    // Binary mode keeps the CR, LF and Ctrl-Z bytes exactly as the test spelled them.
    std::ofstream out(dir_ / name, std::ios::binary);
    out << content;
  }

  // Shows the topic and closes the viewer with Esc after the given keys;
  // returns the rows of the list area as the viewer showed them when it
  // read the Esc, blanks at the right removed, trailing blank rows dropped.
  std::vector<std::string> Show(const std::string& topic, std::vector<std::uint16_t> before = {}) {
    for (std::uint16_t k : before) keys.Type(k);
    keys.Type(key::Esc);
    editor::ShowHelp(topic);
    // A key left over means the viewer closed before it had read the Esc, so the rows below would
    // belong to an earlier moment.
    EXPECT_EQ(keys.Remaining(), 0u);
    std::vector<std::string> rows;
    for (int row = kFirstRow; row <= kLastRow; ++row) rows.push_back(ShownRow(row));
    while (!rows.empty() && rows.back().empty()) rows.pop_back();
    return rows;
  }

  std::string ShownRow(int row) const {
    std::string text;
    for (int column = kLeft; column <= kRight; ++column)
      text += static_cast<char>(sink.LastScreen().CharAt(column, row));
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  std::uint8_t ShownAttr(int column, int row) const { return sink.LastScreen().AttrAt(column, row); }

  fs::path dir_;

 private:
  std::vector<std::string> saved_directories_;
};

using Lines = std::vector<std::string>;

// --- Sections -------------------------------------------------------------------

const std::string kThreeTopics = "[]GI\r\nfirst line\r\nsecond line\r\n[]SO\r\nso line\r\n";

struct SectionCase {
  const char* name;
  std::string file;
  const char* topic;
  Lines shown;
};

// googletest finds this overload by the argument's namespace and prints the case's name in failure
// reports instead of the bytes of the struct.
void PrintTo(const SectionCase& c, std::ostream* os) { *os << c.name; }

class HelpSectionTest : public HelpTest, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(HelpSectionTest, ShowsTheSectionOfTheTopic) {
  const SectionCase& c = GetParam();
  WriteHelp(c.file);
  EXPECT_EQ(Show(c.topic), c.shown);
}

// The two leading blanks are the viewer's indent, which text lines get as well. This has to stand
// above the table, since objects in one file are initialised in order and the table copies it.
const Lines kNotFound = {"  Topic not found..."};

// A line that begins with "[]" once trimmed is a header and ends the section, unless its key is
// the topic itself. With topic GI, "[]GIX" and "[] GI" both end it, while a second "[]gi" is
// dropped and the text runs on. A section found but empty gives no rows, which differs from
// kNotFound. The Ctrl-Z literal is split because the b after it would be read as another hex
// digit.
const SectionCase kSectionCases[] = {
    {"TopicInLowerCase", kThreeTopics, "gi", {"  first line", "  second line"}},
    {"LastSection", kThreeTopics, "SO", {"  so line"}},
    {"MissingTopic", kThreeTopics, "FPC", kNotFound},
    {"TopicInMixedCase", "[]MAIN\r\nmenu help\r\n", "Main", {"  menu help"}},
    {"HeaderInAnyCaseWithBlanksAndTabs", "intro\r\n \t[]gI \t \r\nline\r\n", "GI", {"  line"}},
    {"BlankAfterTheBracketsIsNoHeader", "[] GI\r\nline\r\n", "GI", kNotFound},
    {"BlankAfterTheBracketsEndsTheSection", "[]GI\r\na\r\n[] GI\r\nb\r\n", "GI", {"  a"}},
    {"LongerKeyEndsTheSection", "[]GI\r\na\r\n[]GIX\r\nb\r\n", "GI", {"  a"}},
    {"LongerKeyIsItsOwnTopic", "[]GI\r\na\r\n[]GIX\r\nb\r\n", "gix", {"  b"}},
    {"IndentedSectionEnd", "[]GI\r\na\r\n\t  [] anything\r\nb\r\n", "GI", {"  a"}},
    {"SecondHeaderInsideTheSectionIsSkipped", "[]GI\r\na\r\n  []gi\r\nb\r\n[]SO\r\nc\r\n", "GI",
     {"  a", "  b"}},
    {"OnlyTheFirstSectionCounts", "[]GI\r\na\r\n[]SO\r\ns\r\n[]GI\r\nb\r\n", "GI", {"  a"}},
    {"TextKeepsItsLeadingBlanks", "[]GI\r\n   indented\r\n", "GI", {"     indented"}},
    {"BlankLinesAreShown", "[]GI\r\na\r\n\r\nb\r\n", "GI", {"  a", "", "  b"}},
    {"HeaderFollowedByTheNextOpensEmpty", "[]GI\r\n[]SO\r\nx\r\n", "GI", {}},
    {"HeaderAtTheEndOpensEmpty", "a\r\n[]GI", "GI", {}},
    {"EmptyFile", "", "GI", kNotFound},
    {"LastLineWithoutLineEnd", "[]GI\r\na\r\nb", "GI", {"  a", "  b"}},
    {"LinefeedLineEnds", "[]GI\na\nb\n", "GI", {"  a", "  b"}},
    {"CarriageReturnLineEnds", "[]GI\ra\r\rb\r[]SO\rc\r", "GI", {"  a", "", "  b"}},
    {"CarriageReturnSectionAfterAnother", "[]GI\ra\r[]SO\rc\r", "SO", {"  c"}},
    {"ByteOrderMarkBeforeTheFirstHeader", "\xEF\xBB\xBF[]GI\r\na\r\n", "GI", {"  a"}},
    {"CtrlZEndsTheText", std::string("[]GI\r\na\r\n\x1A") + "b\r\n", "GI", {"  a"}},
};

// The names become parts of test names, so they have to be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Files, HelpSectionTest, ::testing::ValuesIn(kSectionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Messages -------------------------------------------------------------------

TEST_F(HelpTest, MissingFileSaysSoInYellow) {
  EXPECT_EQ(Show("GI"), (Lines{"  Cannot open help file..."}));
  // The indent keeps the plain colour 7; yellow, 14, starts with the text and runs on to the right
  // edge.
  EXPECT_EQ(ShownAttr(kLeft, kFirstRow), 7);
  EXPECT_EQ(ShownAttr(kLeft + 2, kFirstRow), 14);
  EXPECT_EQ(ShownAttr(kRight, kFirstRow), 14);
}

TEST_F(HelpTest, MissingTopicSaysSoInYellow) {
  WriteHelp(kThreeTopics);
  EXPECT_EQ(Show("RS"), kNotFound);
  EXPECT_EQ(ShownAttr(kLeft + 2, kFirstRow), 14);
}

TEST_F(HelpTest, FileNameIsFoundInAnyCase) {
  WriteHelp(kThreeTopics, "norvcfg.hlp");
  EXPECT_EQ(Show("SO"), (Lines{"  so line"}));
}

TEST_F(HelpTest, ReadOnlyFileIsRead) {
  WriteHelp(kThreeTopics);
  // Opening the file for writing as well would fail here for an ordinary user.
  ASSERT_EQ(chmod((dir_ / "NORVCFG.HLP").c_str(), 0444), 0);
  EXPECT_EQ(Show("SO"), (Lines{"  so line"}));
}

TEST_F(HelpTest, ReadErrorIsShownAndTheEditorGoesOn) {
  // /proc/self/mem opens as a file, and reading it from its start fails.
  fs::create_symlink("/proc/self/mem", dir_ / "NORVCFG.HLP");
  // A failed read gives the same message as a missing file, and Show still sees the viewer take
  // its Esc.
  EXPECT_EQ(Show("GI"), (Lines{"  Cannot open help file..."}));
}

TEST_F(HelpTest, FileIsLookedForBesideTheProgramOnlyNotInTheCurrentOrTheGatewayDirectory) {
  const fs::path elsewhere = dir_ / "cwd", gateway = dir_ / "gateway";
  for (const fs::path& directory : {elsewhere, gateway}) {
    fs::create_directory(directory);
    std::ofstream(directory / "NORVCFG.HLP", std::ios::binary) << kThreeTopics;
  }
  // exchange sets the gateway directory and returns the old one in one step, to be put back below.
  const std::string saved_gateway = std::exchange(config::ConfigDirectory, gateway.string() + "/");
  const fs::path saved = fs::current_path();
  fs::current_path(elsewhere);
  const Lines shown = Show("SO");
  // The working directory is left before TearDown deletes it, and both globals are restored before
  // the result is checked.
  fs::current_path(saved);
  config::ConfigDirectory = saved_gateway;
  EXPECT_EQ(shown, (Lines{"  Cannot open help file..."}));
}

TEST_F(HelpTest, WithoutOneBesideTheProgramTheFileOfTheDataDirectoryIsShown) {
  // The lower-case name shows that case is ignored in the second directory too.
  std::ofstream(dir_ / "data" / "norvcfg.hlp", std::ios::binary) << kThreeTopics;
  EXPECT_EQ(Show("SO"), (Lines{"  so line"}));
  // One beside the program comes first.
  WriteHelp("[]SO\r\nbeside the program\r\n");
  EXPECT_EQ(Show("SO"), (Lines{"  beside the program"}));
}

TEST(HelpDirectories, AreTheProgramsOwnThenTheDataDirectoryOfTheInstallation) {
  // This test doesn't use the fixture, so it sees the program's own list, provided HelpTest has
  // restored it.
  const std::vector<std::string>& directories = editor::HelpDirectories();
  ASSERT_EQ(directories.size(), 2u);
  EXPECT_EQ(directories[0], base::ProgramDir());
  EXPECT_TRUE(directories[1].starts_with("/")) << directories[1];
  EXPECT_TRUE(directories[1].ends_with("/share/norvane/")) << directories[1];
}

// --- The viewer -----------------------------------------------------------------

TEST_F(HelpTest, ViewerFrameAndPlainRows) {
  WriteHelp(kThreeTopics);
  Show("GI");
  const platform::ScreenModel& shown = sink.LastScreen();
  std::string top, bottom;
  for (int column = 1; column <= 12; ++column) top += static_cast<char>(shown.CharAt(column, 2));
  for (int column = 1; column <= 10; ++column) bottom += static_cast<char>(shown.CharAt(column, 24));
  EXPECT_EQ(top, "\xC9\xCD\xCD\xB5 Help \xC6\xCD");
  EXPECT_EQ(bottom, "\xC8\xCD\xCD\xB5 \x18\x19 \xC6\xCD");
  EXPECT_EQ(shown.AttrAt(6, 2), 11);
  // The frame's lower right corner, in the same double-line character set as the strings above.
  EXPECT_EQ(shown.CharAt(80, 24), 188);
  // No row stands out: the bar row is in the item colour.
  EXPECT_EQ(ShownAttr(kLeft + 2, kFirstRow), 7);
  EXPECT_EQ(ShownAttr(kLeft + 2, kFirstRow + 1), 7);
  // The margin rows stay blank.
  EXPECT_EQ(ShownRow(3), "");
  EXPECT_EQ(ShownRow(23), "");
}

TEST_F(HelpTest, ColourCodesAndTabsInALineColourIt) {
  WriteHelp("[]GI\r\n\x0E" "Yel\x07" "low a\tb\r\n");
  EXPECT_EQ(Show("GI"), (Lines{"  Yellow ab"}));
  // The codes take no cell: "Yel" fills offsets 2 to 4, "low" starts at 5 and the b after the tab
  // lands on 10.
  EXPECT_EQ(ShownAttr(kLeft + 2, kFirstRow), 14);
  EXPECT_EQ(ShownAttr(kLeft + 5, kFirstRow), 7);
  EXPECT_EQ(ShownAttr(kLeft + 10, kFirstRow), 9) << "a tab is colour code 9, not expanded";
}

TEST_F(HelpTest, LongLineIsCutAtTheRightEdge) {
  std::string long_line;
  for (int i = 0; i < 170; ++i) long_line += static_cast<char>('A' + i % 26);
  WriteHelp("[]GI\r\n" + long_line + "\r\nnext\r\n");
  const Lines shown = Show("GI");
  ASSERT_EQ(shown.size(), 2u);
  // The list area is 78 columns wide and the indent takes two, which leaves 76 for text.
  EXPECT_EQ(shown[0], "  " + long_line.substr(0, 76));
  EXPECT_EQ(shown[1], "  next") << "the long line ran into the next row";
}

std::string NumberedSection(int lines) {
  std::string file = "[]RS\r\n";
  for (int i = 1; i <= lines; ++i) file += "line " + std::to_string(i) + "\r\n";
  // The closing header ends the section, so a viewer that read too far would show no extra
  // numbered line.
  return file + "[]T\r\n";
}

TEST_F(HelpTest, LongSectionShowsItsFirstTwoHundredLines) {
  WriteHelp(NumberedSection(250));
  const Lines shown = Show("rs", {key::End});
  ASSERT_EQ(shown.size(), 19u);
  EXPECT_EQ(shown.front(), "  line 182");
  EXPECT_EQ(shown.back(), "  line 200");
}

TEST_F(HelpTest, ViewerKeysScroll) {
  struct Case {
    std::vector<std::uint16_t> keys;
    const char* first_row;
  };
  const Case cases[] = {
      {{}, "  line 1"},
      {{key::Down}, "  line 2"},
      {{key::PgDn}, "  line 19"},
      {{key::PgDn, key::PgDn, key::PgUp}, "  line 19"},
      {{key::PgDn, key::Up}, "  line 18"},
      {{key::End, key::Home}, "  line 1"},
      {{key::Up}, "  line 182"},
      {{key::F1, key::Ins, key::Del, 'x'}, "  line 1"},
  };
  WriteHelp(NumberedSection(250));
  for (const Case& c : cases) {
    const Lines shown = Show("RS", c.keys);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), c.first_row);
  }
}

TEST_F(HelpTest, EnterClosesTheViewerToo) {
  WriteHelp(kThreeTopics);
  Keys({key::Enter});
  editor::ShowHelp("GI");
  EXPECT_EQ(keys.Remaining(), 0u);
}

TEST_F(HelpTest, CallersScreenWindowAndCursorComeBack) {
  WriteHelp(kThreeTopics);
  for (int row = 1; row <= platform::kRows; ++row) {
    // The varying letters make a shifted or partly restored screen show up in the comparison.
    for (int column = 1; column <= platform::kColumns; ++column)
      screen().Store(column, row, static_cast<std::uint8_t>('a' + (column * row) % 26), 0x1E);
  }
  screen().SetWindow(20, 5, 60, 15);
  screen().GotoXY(4, 3);
  // A copy, not a reference, since the viewer draws on the same screen.
  const platform::ScreenModel before = screen();
  Keys({key::PgDn, key::Esc});
  editor::ShowHelp("GI");
  EXPECT_EQ(0, std::memcmp(screen().Memory(), before.Memory(), platform::kScreenBytes));
  EXPECT_EQ(screen().Window(), (platform::TextWindow{20, 5, 60, 15}));
  EXPECT_EQ(screen().WhereX(), 4);
  EXPECT_EQ(screen().WhereY(), 3);
}

}  // namespace
