// norvcfg in tmux with a NORVANE.CFG that is not simply its own record: a
// file of the wrong size, keyword text, a file held by another program, a
// read-only record, and a second editor on the same file. Afterwards the
// files are checked byte for byte: nothing is replaced without its backup,
// and nothing another program wrote is overwritten unasked.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/dos_file.h"
#include "tests/e2e/saves_fixture.h"

namespace norvcfg_e2e {
namespace {

constexpr int kHeldLoadMs = 25000;  // the retries of a held file take 13 s

// Holds path open denying everyone else, as a program on the same drive
// may (in a Holder's child process).
bool HoldDenyingAll(const fs::path& path) {
  static platform::DosFile file;  // open until the child ends
  return file.Open(path, platform::OpenKind::Existing, 0x12) == platform::kIoOk;
}

TEST_F(ConfigFile, AFileOfTheWrongSizeIsReplacedOnlyWithItsBackupKept) {
  std::string short_record = RecordWithSite("2:280/1");
  short_record.pop_back();
  WriteAll(Config(), short_record);
  // What a killed run left behind: swept by this one.
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string litter = ".NORVANE.CFG." + std::to_string(gone) + ".5e1f0.tmp";
  WriteAll(dir_ / litter, "half a record");

  TmuxSession tmux({"./norvcfg"}, Here());
  ASSERT_TRUE(tmux.Started()) << tmux.Error();
  EXPECT_TRUE(tmux.WaitForText("Creating new configuration")) << tmux.LastCapture();
  WaitForMenu(tmux);
  QuitSaving(tmux);

  EXPECT_EQ(ReadAll(Backup()), short_record);
  EXPECT_EQ(ReadAll(Config()).size(), kRecordSize);
  EXPECT_EQ(Entries(), InstalledAnd({"NORVANE.CFG", "NORVANE.BAK", kLockFile}))
      << "the stale temporary file is gone, and nothing new is left";
}

TEST_F(ConfigFile, AKeywordTextIsReplacedOnlyWithItsBackupKept) {
  const std::string text = "SITE_ADDRESS 2:280/1\rSITE_NAME Example.NET\r";  // CR line ends
  WriteAll(Config(), text);
  TmuxSession tmux({"./norvcfg"}, Here());
  WaitForMenu(tmux);
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Site Address   : 2:280/1")) << tmux.LastCapture();
  EXPECT_TRUE(tmux.WaitForText("Domain         : example.net")) << tmux.LastCapture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForTextGone("Uucp Secondary", "   Quit")) << tmux.LastCapture();
  QuitSaving(tmux);

  EXPECT_EQ(ReadAll(Backup()), text);
  const std::string record = ReadAll(Config());
  ASSERT_EQ(record.size(), kRecordSize);
  EXPECT_EQ(ShortStrAt(record, kSiteAddressAt), "2:280/1");
  EXPECT_EQ(Entries(), InstalledAnd({"NORVANE.CFG", "NORVANE.BAK", kLockFile}));
}

// Held past the retries, the file is asked about, never replaced by the
// defaults: Y once the holder let go loads it, and it is what is edited.
TEST_F(ConfigFile, AFileHeldByAnotherProgramIsWaitedForOnScreenThenAskedAboutAndLoaded) {
  const std::string theirs = RecordWithSite("2:280/1");
  WriteAll(Config(), theirs);
  Holder holder(0, [&] { return HoldDenyingAll(Config()); });
  ASSERT_TRUE(holder.holding());

  TmuxSession tmux({"./norvcfg"}, Here());
  ASSERT_TRUE(tmux.Started()) << tmux.Error();
  // The main screen and the reason are there while the file is waited for.
  ASSERT_TRUE(tmux.WaitUntil(
      [](const std::string& screen) {
        return Contains(screen, "NORVANE.CFG is in use by another program") &&
               Contains(screen, "Norvane Setup 3.0");
      },
      3000))
      << tmux.LastCapture();
  ASSERT_TRUE(tmux.WaitForText("NORVANE.CFG is in use by another program. Retry?", kHeldLoadMs))
      << tmux.LastCapture();
  EXPECT_FALSE(Contains(tmux.LastCapture(), "Creating new configuration"));
  holder.Release();
  tmux.SendKeys({"y"});
  WaitForMenu(tmux);
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Site Address   : 2:280/1")) << tmux.LastCapture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForTextGone("Uucp Secondary", "   Quit")) << tmux.LastCapture();
  AnswerSaveQuestion(tmux, "n");  // the form set the first aka: a change
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();

  EXPECT_EQ(ReadAll(Config()), theirs);
  EXPECT_EQ(Entries(), InstalledAnd({"NORVANE.CFG"}));
}

TEST_F(ConfigFile, AReadOnlyRecordLoadsWithANoticeAndStaysUnchanged) {
  const std::string stored = RecordWithSite("2:280/1");
  WriteAll(Config(), stored);
  ASSERT_EQ(chmod(Config().c_str(), 0444), 0);
  TmuxSession tmux({"./norvcfg"}, Here());
  ASSERT_TRUE(tmux.Started()) << tmux.Error();
  // At once, not after thirteen seconds of retries.
  ASSERT_TRUE(tmux.WaitForText("NORVANE.CFG is read-only: changes cannot be saved", 3000))
      << tmux.LastCapture();
  WaitForMenu(tmux);
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Site Address   : 2:280/1")) << tmux.LastCapture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForTextGone("Uucp Secondary", "   Quit")) << tmux.LastCapture();
  FlipASwitch(tmux);
  AnswerSaveQuestion(tmux, "y");
  ASSERT_TRUE(tmux.WaitForText("NORVANE.CFG cannot be saved: Permission denied. Retry?", 3000))
      << tmux.LastCapture();
  tmux.SendKeys({"n"});
  const auto status = tmux.WaitForExit();
  ASSERT_TRUE(status.has_value()) << tmux.LastCapture();
  EXPECT_EQ(*status, 1);

  EXPECT_EQ(ReadAll(Config()), stored);
  struct stat st {};
  ASSERT_EQ(stat(Config().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  // Given up, the edit is in the rescue copy beside it.
  const std::string rescued = ReadAll(dir_ / "NORVANE.CFG.save");
  ASSERT_EQ(rescued.size(), kRecordSize);
  EXPECT_NE(rescued, stored);
  EXPECT_EQ(Entries(), InstalledAnd({"NORVANE.CFG", "NORVANE.CFG.save"}));
}

TEST_F(ConfigFile, TwoEditorsOnOneFileAskBeforeTheSecondSaveAndNoKeepsTheFirst) {
  WriteAll(Config(), RecordWithSite("2:280/1"));
  TmuxSession first({"./norvcfg"}, Here());
  WaitForMenu(first);
  TmuxSession second({"./norvcfg"}, Here());
  WaitForMenu(second);

  FlipASwitch(second);
  QuitSaving(second);
  const std::string theirs = ReadAll(Config());
  ASSERT_EQ(theirs.size(), kRecordSize);
  ASSERT_NE(theirs, RecordWithSite("2:280/1"));

  FlipASwitch(first);
  AnswerSaveQuestion(first, "y");
  ASSERT_TRUE(first.WaitForText("NORVANE.CFG was changed by another program. Overwrite?"))
      << first.LastCapture();
  first.SendKeys({"n"});
  const auto status = first.WaitForExit();
  ASSERT_TRUE(status.has_value()) << first.LastCapture();
  EXPECT_EQ(*status, 1);
  // On standard error, after the terminal was restored (wrapped at 80 columns).
  const std::string after = first.CaptureWithHistory();
  EXPECT_NE(after.find("norvcfg: the changes were not saved: "), std::string::npos) << after;
  EXPECT_NE(after.find("by another program"), std::string::npos) << after;

  EXPECT_EQ(ReadAll(Config()), theirs);
  EXPECT_EQ(Entries(), InstalledAnd({"NORVANE.CFG", kLockFile}));
}

}  // namespace
}  // namespace norvcfg_e2e
