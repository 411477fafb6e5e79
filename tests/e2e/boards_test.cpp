// One installed norvcfg for several boards: the gateway directory named by
// --dir or NORVANE_DIR, each board saving its own NORVANE.CFG, the program's
// directory and the current one left alone; and the directories refused.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/norvcfg_fixture.h"
#include "tests/e2e/run_program.h"

namespace norvcfg_e2e {
namespace {

constexpr std::size_t kLogFileOffset = 356;
constexpr std::size_t kImportAllAsPublicOffset = 522;

// The program and its help file in opt/, two boards in boards/, and a
// directory of the sysop's own to start it from.
class Boards : public Scratch {
 protected:
  void SetUp() override {
    Scratch::SetUp();
    for (const char* directory : {"opt", "boards/b1", "boards/b2", "home"}) fs::create_directories(dir_ / directory);
    fs::copy_file(bin_ / "norvcfg", dir_ / "opt/norvcfg");
    fs::copy_file(bin_ / "NORVCFG.HLP", dir_ / "opt/NORVCFG.HLP");
    // The real paths, as the program names them.
    b1_ = fs::canonical(dir_ / "boards/b1");
    b2_ = fs::canonical(dir_ / "boards/b2");
  }

  std::string Program() const { return (dir_ / "opt/norvcfg").string(); }

  // norvcfg run from home/, with NORVANE_DIR when given.
  Finished Run(std::vector<std::string> arguments, const std::string& norvane_dir = "") {
    arguments.insert(arguments.begin(), Program());
    std::vector<std::string> environment;
    if (!norvane_dir.empty()) environment.push_back("NORVANE_DIR=" + norvane_dir);
    return RunProgram(arguments, dir_ / "home", environment);
  }

  TmuxOptions FromHome(const std::string& norvane_dir = "") const {
    TmuxOptions options = Here();
    options.directory = (dir_ / "home").string();
    if (!norvane_dir.empty()) options.environment.push_back("NORVANE_DIR=" + norvane_dir);
    return options;
  }

  fs::path b1_, b2_;
};

TEST_F(Boards, OneInstalledProgramServesTwoBoardsEachSavingItsOwnConfiguration) {
  if (!testsupport::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  {
    // Board 1 by --dir, named relative to the current directory.
    TmuxSession tmux({Program(), "--dir", "../boards/b1"}, FromHome());
    WaitForMenu(tmux);
    tmux.SendKeys({"Up", "Up", "Enter"});  // Information: the file being edited
    ASSERT_TRUE(tmux.WaitForText((b1_ / "NORVANE.CFG").string())) << tmux.LastCapture();
    tmux.SendKeys({"x"});
    ASSERT_TRUE(tmux.WaitForTextGone(kInformationHint, "   Quit")) << tmux.LastCapture();
    // The help beside the program, whatever the gateway directory.
    tmux.SendKeys({"F1"});
    ASSERT_TRUE(tmux.WaitForText(" Help ")) << tmux.LastCapture();
    EXPECT_FALSE(Contains(tmux.Capture(), "Cannot open help file")) << tmux.LastCapture();
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitForTextGone(" Help ", "   Quit")) << tmux.LastCapture();
    tmux.SendKeys({"Home"});
    FlipASwitch(tmux);
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitForText("Save changes?")) << tmux.LastCapture();
    tmux.SendKeys({"y"});
    ASSERT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();
  }
  {
    // Board 2 by NORVANE_DIR, the defaults saved as they are.
    TmuxSession tmux({Program()}, FromHome(b2_.string()));
    WaitForMenu(tmux);
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitForText("Save changes?")) << tmux.LastCapture();
    tmux.SendKeys({"y"});
    ASSERT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();
  }
  const std::string one = ReadAll(b1_ / "NORVANE.CFG"), two = ReadAll(b2_ / "NORVANE.CFG");
  ASSERT_EQ(one.size(), kRecordSize);
  ASSERT_EQ(two.size(), kRecordSize);
  EXPECT_EQ(one[kImportAllAsPublicOffset], 0) << "flipped on board 1";
  EXPECT_EQ(two[kImportAllAsPublicOffset], 1) << "the default on board 2";
  // Each board's default log file lies in its own directory.
  EXPECT_EQ(ShortStrAt(one, kLogFileOffset), (b1_ / "NORVANE.LOG").string());
  EXPECT_EQ(ShortStrAt(two, kLogFileOffset), (b2_ / "NORVANE.LOG").string());
  EXPECT_EQ(EntriesOf(dir_ / "opt"), (std::set<std::string>{"NORVCFG.HLP", "norvcfg"}));
  EXPECT_TRUE(fs::is_empty(dir_ / "home"));

  // The text commands by the same names, --dir before NORVANE_DIR.
  EXPECT_EQ(Run({"--dir", b1_.string(), "--get", "options.import_all_as_public"}).out, "false\n");
  EXPECT_EQ(Run({"--get", "options.import_all_as_public"}, b2_.string()).out, "true\n");
  EXPECT_EQ(Run({"--get", "options.import_all_as_public", "--dir", b1_.string()}, b2_.string()).out, "false\n");
  const Finished set = Run({"-config=test.cfg", "--dir", b1_.string(), "--set", "general.domain=b1.example"});
  EXPECT_EQ(set.status, 0) << Described(set);
  EXPECT_EQ(set.out, "norvcfg: saved " + (b1_ / "TEST.CFG").string() + "\n");
  // Each file beside the save lock it was saved under.
  EXPECT_EQ(EntriesOf(b1_), (std::set<std::string>{"NORVANE.CFG", ".NORVANE.CFG.lock", "TEST.CFG", ".TEST.CFG.lock"}));
  EXPECT_EQ(EntriesOf(b2_), (std::set<std::string>{"NORVANE.CFG", ".NORVANE.CFG.lock"}));
}

TEST_F(Boards, TheHelpAndTheExportNameTheDirectoryInUse) {
  const Finished help = Run({"--help", "--dir", "../boards/b1"});
  ASSERT_EQ(help.status, 0) << Described(help);
  EXPECT_TRUE(Contains(help.out, "The configuration lives in the directory --dir names:\n  " +
                                     (b1_ / "NORVANE.CFG").string() + "\n"))
      << help.out;
  const Finished by_environment = Run({"--help"}, b2_.string());
  EXPECT_TRUE(Contains(by_environment.out, "The configuration lives in the directory NORVANE_DIR names:\n  " +
                                               (b2_ / "NORVANE.CFG").string() + "\n"))
      << by_environment.out;
  const Finished own = Run({"--help"});
  EXPECT_TRUE(Contains(own.out, "The configuration lives in the directory of this program:\n  " +
                                    (fs::canonical(dir_ / "opt") / "NORVANE.CFG").string() + "\n"))
      << own.out;

  const Finished exported = Run({"--export"}, b2_.string());
  ASSERT_EQ(exported.status, 0) << Described(exported);
  EXPECT_TRUE(exported.out.starts_with("# norvcfg 3.0 (Norvane Setup): " + (b2_ / "NORVANE.CFG").string() + "\n"))
      << exported.out;
  EXPECT_TRUE(fs::is_empty(b2_)) << "an export writes no configuration";
}

TEST_F(Boards, ADirectoryThatCannotBeUsedIsRefusedBeforeAnythingIsOpened) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link another owner";
  std::ofstream(dir_ / "boards/file") << "x";
  fs::create_directory_symlink(b1_, dir_ / "others-link");
  ASSERT_EQ(lchown((dir_ / "others-link").c_str(), 65534, 65534), 0);
  const struct {
    const char* label;
    std::vector<std::string> arguments;
    std::string norvane_dir;
    std::string said;
  } cases[] = {
      {"--dir missing", {"--dir", "../boards/b3", "--export"}, "", "norvcfg: --dir ../boards/b3: no such directory\n"},
      {"--dir a file", {"--dir", (dir_ / "boards/file").string()}, "",
       "norvcfg: --dir " + (dir_ / "boards/file").string() + ": not a directory\n"},
      {"NORVANE_DIR missing", {"--set", "general.domain=x"}, (dir_ / "none").string(),
       "norvcfg: NORVANE_DIR=" + (dir_ / "none").string() + ": no such directory\n"},
      {"another user's link", {"--dir", (dir_ / "others-link").string(), "--get", "general.domain"}, "",
       "norvcfg: --dir " + (dir_ / "others-link").string() + ": " + (dir_ / "others-link").string() +
           " is a symbolic link owned by "},
      // --dir is judged, not NORVANE_DIR behind it.
      {"--dir over a good NORVANE_DIR", {"--dir", "../boards/b3", "--check"}, b1_.string(),
       "norvcfg: --dir ../boards/b3: no such directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const Finished run = Run(c.arguments, c.norvane_dir);
    EXPECT_EQ(run.status, kExitRefused) << Described(run);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(c.said)) << run.err;
    EXPECT_TRUE(run.err.ends_with("norvcfg --help tells more\n")) << run.err;
  }
  EXPECT_TRUE(fs::is_empty(b1_));
  EXPECT_TRUE(fs::is_empty(dir_ / "home"));
  EXPECT_EQ(EntriesOf(dir_ / "opt"), (std::set<std::string>{"NORVCFG.HLP", "norvcfg"}));

  // A link of this user's own, in a directory nobody else can write, is
  // followed, and the directory it leads to named.
  fs::create_directory_symlink(b1_, dir_ / "own-link");
  const Finished through = Run({"--dir", (dir_ / "own-link").string(), "--set", "general.domain=b1.example"});
  EXPECT_EQ(through.status, 0) << Described(through);
  EXPECT_EQ(through.out, "norvcfg: saved " + (b1_ / "NORVANE.CFG").string() + "\n");
}

}  // namespace
}  // namespace norvcfg_e2e
