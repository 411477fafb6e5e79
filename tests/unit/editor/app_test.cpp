#include "editor/app.h"
#include "editor/session.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>

#include "config/record.h"
#include "tests/unit/editor/editor_fixture.h"
#include "tests/unit/base/file_fixture.h"
#include "base/text.h"
#include "platform/keys.h"

namespace editor_test {
namespace {

namespace key = platform::key;
using platform::key::OfChar;

constexpr std::size_t kRecordSize = config::kRecordSize;

std::uint16_t WordAt(const std::string& bytes, std::size_t offset) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[offset]) |
                                    static_cast<std::uint8_t>(bytes[offset + 1]) << 8);
}
std::string ShortStrAt(const std::string& bytes, std::size_t offset) {
  return bytes.substr(offset + 1, static_cast<std::uint8_t>(bytes[offset]));
}

// A key source that runs an action when a given key is delivered, that is
// just before the program acts on that key.
class ActingKeys : public platform::KeySource {
 public:
  ActingKeys(platform::MemoryKeys& inner, std::uint16_t trigger, std::function<void()> action)
      : inner_(inner), trigger_(trigger), action_(std::move(action)) {}
  std::optional<std::uint16_t> NextKey(int timeout_ms) override {
    const auto keystroke = inner_.NextKey(timeout_ms);
    if (keystroke && *keystroke == trigger_ && action_) std::exchange(action_, nullptr)();
    return keystroke;
  }

 private:
  platform::MemoryKeys& inner_;
  std::uint16_t trigger_;
  std::function<void()> action_;
};

// The screen row of main menu item n and of advanced menu item n.
int MainMenuRow(int item) { return 8 + item; }
int AdvancedMenuRow(int item) { return 11 + item; }

TEST_F(EditorTest, NewConfigurationIsAnnouncedAskedAboutAndWrittenWithExactCounts) {
  KeyAfterNotices(key::Esc);
  Keys({OfChar('Y')});
  EXPECT_EQ(editor::RunSession(), editor::kExitNormal);

  EXPECT_TRUE(WasShown("Creating new configuration"));
  EXPECT_TRUE(WasShown("Save changes? "));
  const std::string bytes = ReadFile("NORVANE.CFG");
  ASSERT_EQ(bytes.size(), kRecordSize);
  EXPECT_EQ(bytes[935], 2);     // update semaphores
  EXPECT_EQ(bytes[1176], 1);    // site addresses
  EXPECT_EQ(bytes[10378], 6);   // restricted sites
  EXPECT_EQ(bytes[19729], 2);   // mailbox remaps
  EXPECT_EQ(bytes[12647], 2);   // bad handles
  EXPECT_EQ(WordAt(bytes, 23892), 2510);
  EXPECT_EQ(ShortStrAt(bytes, 168), "mail-daemon");
  EXPECT_EQ(ShortStrAt(bytes, 936), ShortStrAt(bytes, 100));

  // The exit procedure leaves a cleared screen and the underline cursor.
  EXPECT_EQ(RowText(12), std::string(80, ' '));
  EXPECT_EQ(AttrAt(40, 12), 7);
  EXPECT_EQ(console().Cursor(), platform::CursorShape::Line);
}

TEST_F(EditorTest, UnchangedConfigurationEndsWithoutAQuestion) {
  KeyAfterNotices(key::Esc);
  Keys({OfChar('Y')});
  ASSERT_EQ(editor::RunSession(), editor::kExitNormal);
  const std::string saved = ReadFile("NORVANE.CFG");

  recorder.screens.clear();
  KeyAfterNotices(key::Esc);  // a question now would find no key and fail the test
  EXPECT_EQ(editor::RunSession(), editor::kExitNormal);
  EXPECT_FALSE(WasShown("Creating new configuration"));
  EXPECT_FALSE(WasShown("Save changes?"));
  EXPECT_EQ(ReadFile("NORVANE.CFG"), saved);
}

TEST_F(EditorTest, QuitAsksAndNoKeepsTheFileAway) {
  KeyAfterNotices(key::Up);  // from the first item to the last: Quit
  Keys({key::Enter, key::Enter});  // Enter answers the question with No
  EXPECT_EQ(editor::RunSession(), editor::kExitNormal);
  EXPECT_TRUE(WasShown("Save changes? "));
  EXPECT_FALSE(Exists("NORVANE.CFG"));
}

TEST_F(EditorTest, KeywordTextIsImported) {
  WriteFile("NORVANE.CFG", "SITE_ADDRESS 1:2/3\r\nSITE_NAME Example.ORG\r\nOPTION DIRECT\r\n");
  KeyAfterNotices(key::Esc);
  Keys({OfChar('y')});
  EXPECT_EQ(editor::RunSession(), editor::kExitNormal);
  EXPECT_TRUE(WasShown("Creating new configuration"));
  const std::string bytes = ReadFile("NORVANE.CFG");
  ASSERT_EQ(bytes.size(), kRecordSize);
  EXPECT_EQ(ShortStrAt(bytes, 100), "1:2/3");
  EXPECT_EQ(ShortStrAt(bytes, 124), "example.org");
  EXPECT_EQ(bytes[528], 1);
  EXPECT_EQ(ShortStrAt(bytes, 168), "");  // no defaults behind an imported text
}

TEST_F(EditorTest, AKeywordTextWithLinesIgnoredSaysHowManyAfterTheNewConfiguration) {
  WriteFile("NORVANE.CFG", "SITE_ADDRESS 1:2/3\r\nSITENAME x\r\nSITE_NAME\tx\r\n; a comment\r\n");
  KeyAfterNotices(key::Esc);
  Keys({key::Enter});  // No
  EXPECT_EQ(editor::RunSession(), editor::kExitNormal);
  auto first_showing = [this](std::string_view text) {
    for (std::size_t i = 0; i < recorder.screens.size(); ++i)
      if (TextOf(recorder.screens[i]).find(text) != std::string::npos) return i;
    return recorder.screens.size();
  };
  const std::size_t creating = first_showing("Creating new configuration");
  const std::size_t ignored = first_showing("2 lines were ignored: norvcfg --check lists them");
  ASSERT_LT(ignored, recorder.screens.size());
  EXPECT_LT(creating, ignored);
}

TEST_F(EditorTest, SystemOptionFlippedInTheFormIsSaved) {
  KeyAfterNotices(key::Down);
  Keys({key::Down, key::Enter,  // System options
        key::Enter,             // first switch: import all as public, Yes -> No
        key::End, key::Enter,   // last switch: delete exported, No -> Yes
        key::Esc, key::Esc, OfChar('Y')});
  EXPECT_EQ(editor::RunSession(), editor::kExitNormal);
  const std::string bytes = ReadFile("NORVANE.CFG");
  ASSERT_EQ(bytes.size(), kRecordSize);
  EXPECT_EQ(bytes[522], 0);
  EXPECT_EQ(bytes[23891], 1);
  EXPECT_EQ(bytes[520], 1);  // untouched
}

TEST_F(EditorTest, AddressesAreCompletedAndTheFirstAkaFollowsTheSiteAddress) {
  KeyAfterNotices(key::Enter);  // General information
  Keys({key::Down, key::Down, key::Down, key::Enter});  // Uucp Address
  TypeText("5\r");
  Keys({key::Up, key::Enter});  // Site Address
  TypeText("3:33/33\r");
  Keys({key::Esc, key::Esc, OfChar('Y')});
  ASSERT_EQ(editor::RunSession(), editor::kExitNormal);
  const std::string bytes = ReadFile("NORVANE.CFG");
  ASSERT_EQ(bytes.size(), kRecordSize);
  // Completed from the default site address that stood when it was typed.
  EXPECT_EQ(ShortStrAt(bytes, 52), "2:250/5");
  EXPECT_EQ(ShortStrAt(bytes, 100), "3:33/33");
  EXPECT_EQ(ShortStrAt(bytes, 936), "3:33/33");
}

TEST_F(EditorTest, PathsGetTheirBackslashAndTypesCycle) {
  KeyAfterNotices(key::Down);
  Keys({key::Enter,              // File and path configuration
        key::Enter});            // Netmail path
  TypeText("c:\\fido\r");
  Keys({key::Down, key::Right, key::Enter,  // user base type: RA -> Text
        key::Esc, key::Esc, OfChar('Y')});
  ASSERT_EQ(editor::RunSession(), editor::kExitNormal);
  const std::string bytes = ReadFile("NORVANE.CFG");
  ASSERT_EQ(bytes.size(), kRecordSize);
  EXPECT_EQ(ShortStrAt(bytes, 194), "C:\\FIDO\\");
  EXPECT_EQ(bytes[519], 1);
}

TEST_F(EditorTest, HelpOnTheMainMenuShowsTopicMain) {
  WriteFile("NORVCFG.HLP", "[]MAIN\r\nHow the main menu works\r\n[]GI\r\nGeneral help\r\n");
  KeyAfterNotices(key::Down);  // any item: the topic is the same
  Keys({key::F1, key::Esc, key::Esc, key::Enter});  // a new configuration: not saved
  EXPECT_EQ(editor::RunSession(), editor::kExitNormal);
  const auto& help = ScreenWith("How the main menu works");
  EXPECT_NE(TextOf(help).find(" Help "), std::string::npos);
  EXPECT_EQ(TextOf(help).find("General help"), std::string::npos);
}


TEST_F(EditorTest, AdvancedMenuHelpIsPerItemAndTheMenusRememberTheirPlaces) {
  WriteFile("NORVCFG.HLP", "[]MAIN\r\nmain\r\n[]A\r\nWho may send encoded files\r\n");
  KeyAfterNotices(key::Up);  // Quit
  Keys({key::Up, key::Up, key::Enter,  // Advanced setup options
        key::Down, key::Down, key::F1,  // help on Encoded file permissions
        key::Esc,                       // close the help
        key::Esc});                     // leave the advanced menu
  // Back in the main menu, Advanced setup options is highlighted; entering
  // again starts on the first item of the advanced menu.
  Keys({key::Enter, key::Esc, key::Esc, key::Enter});
  EXPECT_EQ(editor::RunSession(), editor::kExitNormal);

  EXPECT_TRUE(WasShown("Who may send encoded files"));
  std::size_t back_in_main = 0, advanced_again = 0;
  const auto& s = recorder.screens;
  // The screens shown after the advanced menu closed for the first time.
  std::size_t i = 0;
  while (i < s.size() && TextOf(s[i]).find("Who may send") == std::string::npos) ++i;
  for (; i < s.size(); ++i) {
    const std::string text = TextOf(s[i]);
    if (!back_in_main && text.find("Additional site addresses") == std::string::npos &&
        text.find("Advanced setup options") != std::string::npos)
      back_in_main = i;
    if (back_in_main && i > back_in_main && text.find("Additional site addresses") != std::string::npos) {
      advanced_again = i;
      break;
    }
  }
  ASSERT_GT(back_in_main, 0u);
  EXPECT_EQ(s[back_in_main].AttrAt(30, MainMenuRow(6)), 11);
  EXPECT_EQ(s[back_in_main].AttrAt(30, MainMenuRow(1)), 7);
  ASSERT_GT(advanced_again, 0u);
  EXPECT_EQ(s[advanced_again].AttrAt(50, AdvancedMenuRow(1)), 11);
  EXPECT_EQ(s[advanced_again].AttrAt(50, AdvancedMenuRow(3)), 7);
}

TEST_F(EditorTest, InformationWaitsForAKeyAndTheMenuComesBackOnTheSameItem) {
  KeyAfterNotices(key::Up);
  Keys({key::Up, key::Enter,  // Information
        OfChar('x'),          // any key closes it
        key::Esc, key::Enter});
  EXPECT_EQ(editor::RunSession(), editor::kExitNormal);
  const auto& box = ScreenWith("Configuration editor of the Norvane mail gateway");
  EXPECT_NE(TextOf(box).find("Norvane 3.0"), std::string::npos);
  // The screen after the box: the menu again, over the restored main screen.
  const auto& s = recorder.screens;
  auto box_at = std::find_if(s.rbegin(), s.rend(), [](const platform::ScreenModel& m) {
    return TextOf(m).find("Press F1 on any menu") != std::string::npos;
  });
  ASSERT_NE(box_at, s.rend());
  ASSERT_NE(box_at, s.rbegin());
  const auto& menu = *(box_at - 1);
  EXPECT_EQ(TextOf(menu).find("Press F1 on any menu"), std::string::npos);
  EXPECT_NE(TextOf(menu).find("   Information"), std::string::npos);
  EXPECT_EQ(menu.AttrAt(30, MainMenuRow(7)), 11);
}

TEST_F(EditorTest, MainScreenPatternFillsTheFrameWithoutScrolling) {
  editor::DrawMainScreen();
  EXPECT_EQ(RowText(1), base::PadStr(std::string(31, ' ') + "Norvane Setup 3.0", 80));
  EXPECT_EQ(AttrAt(1, 1), 31);
  EXPECT_EQ(RowText(25, 71, 80), "F1 = Help ");
  EXPECT_EQ(AttrAt(71, 25), 25);
  EXPECT_EQ(screen().CharAt(1, 2), 218);
  EXPECT_EQ(screen().CharAt(80, 24), 217);
  EXPECT_EQ(RowText(2, 2, 79), std::string(78, '\xC4'));
  int patterned = 0;
  const std::string pattern = "Norvane\xFA";
  for (int row = 3; row <= 23; ++row)
    for (int column = 2; column <= 79; ++column) {
      const int cell = (row - 3) * 78 + (column - 2);
      if (screen().CharAt(column, row) == static_cast<std::uint8_t>(pattern[cell % 8]) &&
          screen().AttrAt(column, row) == 8)
        ++patterned;
    }
  EXPECT_EQ(patterned, 1638);
  EXPECT_EQ(screen().CharAt(80, 23), 179);  // the right edge is still the frame
}

TEST_F(EditorTest, FailedSaveIsShownAndNoEndsWithoutSaving) {
  config::ConfigDirectory = dir + "missing/";
  KeyAfterNotices(key::Esc);
  Keys({OfChar('Y'),    // save
        OfChar('Y'),    // retry: it fails again
        OfChar('N')});  // give up
  EXPECT_EQ(editor::RunSession(), editor::kExitNotSaved);
  EXPECT_TRUE(WasShown("Cannot save: No such file or directory. Retry? "));
  EXPECT_FALSE(std::filesystem::exists(dir + "missing"));
  const std::string said = StandardErrorOf(editor::SayHowTheRunEnded);
  EXPECT_EQ(said.substr(0, said.find('\n')), "norvcfg: the changes were not saved: cannot write " + dir +
                                                 "missing/NORVANE.CFG: No such file or directory");
  // Given up, the edits are in the rescue copy, in $HOME for want of the directory.
  EXPECT_EQ(std::filesystem::file_size(home + "NORVANE.CFG.save"), kRecordSize);
}

TEST_F(EditorTest, RetryAfterTheCauseIsMendedWrites) {
  config::ConfigDirectory = dir + "later/";
  ActingKeys acting(keys, OfChar('y'), [this] { std::filesystem::create_directory(dir + "later"); });
  console().Attach(&recorder, &acting);
  KeyAfterNotices(key::Esc);
  Keys({OfChar('Y'),    // save: the directory is missing
        OfChar('y')});  // retry, after the directory was made
  EXPECT_EQ(editor::RunSession(), editor::kExitNormal);
  EXPECT_TRUE(WasShown("Cannot save: No such file or directory. Retry? "));
  EXPECT_EQ(ReadFile("later/NORVANE.CFG").size(), kRecordSize);
}

TEST_F(EditorTest, FailedWriteKeepsTheOldFileByteIdentical) {
  // An old configuration, then a session whose write hits a file-size limit.
  std::string old(kRecordSize, '\0');
  for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<char>(i * 7);
  old[23892] = static_cast<char>(0xCE);  // revision 2510
  old[23893] = 0x09;
  WriteFile("NORVANE.CFG", old);
  KeyAfterNotices(key::Down);
  Keys({key::Down, key::Enter, key::Enter, key::Esc,  // flip an option
        key::Esc, OfChar('Y'), OfChar('N')});

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    _exit(editor::RunSession());
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), editor::kExitNotSaved);
  EXPECT_EQ(ReadFile("NORVANE.CFG"), old);
  std::set<std::string> entries;
  for (const auto& e : std::filesystem::directory_iterator(dir)) entries.insert(e.path().filename());
  // No temporary file left behind; the lock file stays, as after any save.
  EXPECT_EQ(entries, (std::set<std::string>{".NORVANE.CFG.lock", "NORVANE.CFG"}));
}

// --- start-up and save with a configuration file that is not plain ---------

std::string RecordWithSite(std::string_view site) {
  config::ConfigRecord r{};
  r.SiteAddress = site;
  r.RecordRevision = config::kCurrentRevision;
  return std::string(reinterpret_cast<const char*>(&r), kRecordSize);
}

// A clock that remembers how many screens had been shown at each pause.
class PauseWatch : public platform::FakeClock {
 public:
  explicit PauseWatch(const RecordingSink& recorder) : recorder_(recorder) {}
  void PauseMs(int milliseconds) override {
    FakeClock::PauseMs(milliseconds);
    screens_at_pause.push_back(recorder_.screens.size());
  }
  std::vector<std::size_t> screens_at_pause;

 private:
  const RecordingSink& recorder_;
};

// Held past the retries, the file is asked about, never replaced: Y loads
// it again, and once its holder has let go it is the record edited.
TEST_F(EditorTest, AHeldFileIsWaitedForWithANoticeThenAskedAboutAndLoadedOnRetry) {
  const std::string held = RecordWithSite("2:250/7");
  WriteFile("NORVANE.CFG", held);
  PauseWatch watch(recorder);
  platform::ScopedClock use(&watch);
  keys.AttachClock(&watch);
  auto child = std::make_unique<files_test::HoldingChild>(dir + "NORVANE.CFG",
                                                          platform::OpenKind::Existing, 0x12);
  ASSERT_TRUE(child->holding());
  // The holder lets go while the question is on the screen.
  ActingKeys acting(keys, OfChar('Y'), [&child] { child.reset(); });
  console().Attach(&recorder, &acting);
  KeyAfterNotices(OfChar('Y'));  // retry
  KeyAfterNotices(key::Enter);   // General information: its first aka now follows the site
  Keys({key::Esc, key::Esc, OfChar('N')});  // not saved
  EXPECT_EQ(editor::RunSession(), editor::kExitNormal);

  ASSERT_EQ(watch.screens_at_pause.size(), 26u) << "one round of retries, then the question";
  ASSERT_GE(watch.screens_at_pause.front(), 1u) << "something is on the terminal before the wait";
  EXPECT_NE(TextOf(recorder.screens.front()).find("Norvane Setup 3.0"), std::string::npos);
  // On the terminal from the first pause to the last, presented once.
  const auto& at_first_pause = recorder.screens[watch.screens_at_pause[0] - 1];
  EXPECT_NE(TextOf(at_first_pause).find("NORVANE.CFG is in use by another program"), std::string::npos);
  EXPECT_EQ(watch.screens_at_pause[0], watch.screens_at_pause[25]);
  EXPECT_TRUE(WasShown("NORVANE.CFG is in use by another program. Retry? "));
  EXPECT_TRUE(WasShown("Site Address   : 2:250/7")) << "the file itself, once let go";
  EXPECT_FALSE(WasShown("Creating new configuration"));
  EXPECT_EQ(ReadFile("NORVANE.CFG"), held);
  EXPECT_FALSE(Exists("NORVANE.BAK"));
}

// N gives up: the editor ends with exit code 1, nothing written, and says
// why on the restored terminal.
TEST_F(EditorTest, AFileThatIsHeldOrCannotBeReadIsLeftAsItIsOnNo) {
  struct Case {
    const char* label;
    std::function<void()> make;
    const char* question;
    std::string said;
  };
  std::unique_ptr<files_test::HoldingChild> child;
  const Case cases[] = {
      {"held",
       [&] {
         WriteFile("NORVANE.CFG", RecordWithSite("2:250/7"));
         child = std::make_unique<files_test::HoldingChild>(dir + "NORVANE.CFG",
                                                            platform::OpenKind::Existing, 0x12);
       },
       "NORVANE.CFG is in use by another program. Retry? ",
       dir + "NORVANE.CFG is in use by another program; nothing done"},
      {"a directory under its name",
       [&] { std::filesystem::create_directory(dir + "NORVANE.CFG"); },
       "NORVANE.CFG cannot be read: Permission denied. Retry? ",
       "cannot read " + dir + "NORVANE.CFG: Permission denied; nothing done"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::filesystem::remove_all(dir + "NORVANE.CFG");
    recorder.screens.clear();
    c.make();
    const std::set<std::string> before = [&] {
      std::set<std::string> names;
      for (const auto& e : std::filesystem::directory_iterator(dir)) names.insert(e.path().filename());
      return names;
    }();
    KeyAfterNotices(OfChar('N'));
    int code = -1;
    const std::string said = StandardErrorOf([&] { code = editor::EndRun(editor::RunSession()); });
    EXPECT_EQ(code, editor::kExitNotLoaded);
    EXPECT_TRUE(WasShown(c.question));
    EXPECT_FALSE(WasShown("Creating new configuration"));
    EXPECT_NE(said.find("norvcfg: " + c.said + "\n"), std::string::npos) << said;
    std::set<std::string> after;
    for (const auto& e : std::filesystem::directory_iterator(dir)) after.insert(e.path().filename());
    EXPECT_EQ(after, before) << "nothing written, not even the lock";
    EXPECT_TRUE(std::filesystem::is_empty(home)) << "no rescue copy: nothing was edited";
    child.reset();
  }
}

TEST_F(EditorTest, AReadOnlyRecordLoadsWithANoticeAndStaysAsItIs) {
  const std::string stored = RecordWithSite("2:250/7");
  WriteFile("NORVANE.CFG", stored);
  ASSERT_EQ(chmod((dir + "NORVANE.CFG").c_str(), 0444), 0);
  KeyAfterNotices(key::Enter);  // General information: its first aka now follows the site
  Keys({key::Esc, key::Esc,
        OfChar('Y'),    // save: it cannot be written
        OfChar('N')});  // no retry
  EXPECT_EQ(editor::RunSession(), editor::kExitNotSaved);
  EXPECT_TRUE(WasShown("NORVANE.CFG is read-only: changes cannot be saved"));
  EXPECT_TRUE(WasShown("NORVANE.CFG cannot be saved: Permission denied. Retry? "));
  EXPECT_FALSE(WasShown("Creating new configuration"));
  EXPECT_TRUE(WasShown("Site Address   : 2:250/7"));
  EXPECT_EQ(ReadFile("NORVANE.CFG"), stored);
}

TEST_F(EditorTest, AFileChangedByAnotherProgramIsNotOverwrittenOnNo) {
  WriteFile("NORVANE.CFG", RecordWithSite("2:250/1"));
  const std::string theirs = RecordWithSite("2:250/3");
  // Another editor saves while this one shows its menu.
  ActingKeys acting(keys, key::Down, [&] {
    WriteFile("NORVANE.NEW", theirs);
    std::filesystem::rename(dir + "NORVANE.NEW", dir + "NORVANE.CFG");
  });
  console().Attach(&recorder, &acting);
  KeyAfterNotices(key::Down);
  Keys({key::Down, key::Enter, key::Enter, key::Esc,  // System options: flip the first switch
        key::Esc, OfChar('Y'), OfChar('N')});
  EXPECT_EQ(editor::RunSession(), editor::kExitNotSaved);
  EXPECT_EQ(StandardErrorOf(editor::SayHowTheRunEnded),
            "norvcfg: the changes were not saved: " + dir + "NORVANE.CFG was changed by another program\n");
  EXPECT_EQ(ReadFile("NORVANE.CFG"), theirs);
  EXPECT_FALSE(Exists("NORVANE.BAK"));

  // The whole question in the box, with room for the answer behind it.
  const platform::ScreenModel& asked = ScreenWith("Overwrite?");
  EXPECT_EQ(RowOf(asked, 11, 11, 69),
            "NORVANE.CFG was changed by another program. Overwrite? " + std::string(4, ' '));
  ASSERT_FALSE(recorder.screens.empty());
  EXPECT_EQ(RowOf(recorder.screens.back(), 11, 11, 69), std::string(59, ' '))
      << "the exit procedure cleared the screen";
}

TEST_F(EditorTest, AFileChangedByAnotherProgramIsKeptAsTheBackupOnYes) {
  WriteFile("NORVANE.CFG", RecordWithSite("2:250/1"));
  const std::string theirs = RecordWithSite("2:250/3");
  ActingKeys acting(keys, key::Down, [&] { WriteFile("NORVANE.CFG", theirs); });
  console().Attach(&recorder, &acting);
  KeyAfterNotices(key::Down);
  Keys({key::Down, key::Enter, key::Enter, key::Esc, key::Esc, OfChar('Y'), OfChar('Y')});
  EXPECT_EQ(editor::RunSession(), editor::kExitNormal);
  EXPECT_TRUE(WasShown("NORVANE.CFG was changed by another program. Overwrite? "));
  EXPECT_EQ(ReadFile("NORVANE.BAK"), theirs);
  const std::string ours = ReadFile("NORVANE.CFG");
  ASSERT_EQ(ours.size(), kRecordSize);
  EXPECT_EQ(ShortStrAt(ours, 100), "2:250/1");
}

}  // namespace
}  // namespace editor_test
