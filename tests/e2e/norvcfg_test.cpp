// norvcfg end to end: a new configuration, an import and a failed save.
#include <set>

#include "tests/e2e/norvcfg_fixture.h"

namespace norvcfg_e2e {
namespace {

TEST_F(Norvcfg, NewUserCreatesSavesAndComesBackUnasked) {
  {
    TmuxSession tmux({"./norvcfg"}, Here());
    ASSERT_TRUE(tmux.Started()) << tmux.Error();
    EXPECT_TRUE(tmux.WaitForText("Creating new configuration")) << tmux.LastCapture();
    WaitForMenu(tmux);

    // A form, and its help on F1.
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitForText("General Information")) << tmux.LastCapture();
    // The frame's title row comes first: the rows below it may be on their way.
    EXPECT_TRUE(tmux.WaitForText("Site Address   : 2:250/100")) << tmux.LastCapture();
    tmux.SendKeys({"F1"});
    ASSERT_TRUE(tmux.WaitForText("Typing addresses")) << tmux.LastCapture();
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitForTextGone("Typing addresses", "Uucp Secondary")) << tmux.LastCapture();
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitForTextGone("Uucp Secondary", "   Quit")) << tmux.LastCapture();

    // Quit: a new configuration is always offered for saving.
    tmux.SendKeys({"Up", "Enter"});
    ASSERT_TRUE(tmux.WaitForText("Save changes?")) << tmux.LastCapture();
    tmux.SendKeys({"y"});
    EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();
    EXPECT_EQ(tmux.CaptureWithHistory().find("Norvane"), std::string::npos)
        << "the screen is cleared on the way out:\n" << tmux.LastCapture();
  }

  const std::string record = ReadAll(Config());
  ASSERT_EQ(record.size(), kRecordSize);
  EXPECT_EQ(ShortStrAt(record, 100), "2:250/100");         // site address
  EXPECT_EQ(ShortStrAt(record, 936), "2:250/100");         // and the first aka
  EXPECT_EQ(ShortStrAt(record, 194), "M:\\FD\\NETMAIL\\");  // netmail path
  EXPECT_EQ(record[935], 2);    // update semaphores
  EXPECT_EQ(record[1176], 1);   // site addresses
  EXPECT_EQ(record[10378], 6);  // restricted sites
  EXPECT_EQ(record[19729], 2);  // mailbox remaps
  EXPECT_EQ(record[12647], 2);  // bad handles

  // Unchanged: Esc ends the run without a question.
  TmuxSession again({"./norvcfg"}, Here());
  WaitForMenu(again);
  again.SendKeys({"Escape"});
  EXPECT_EQ(again.WaitForExit(), 0) << again.LastCapture();
  EXPECT_EQ(again.CaptureWithHistory().find("Save changes?"), std::string::npos);
  EXPECT_EQ(ReadAll(Config()), record);
}

TEST_F(Norvcfg, KeywordTextConfigurationIsImported) {
  std::ofstream(Config(), std::ios::binary)
      << "; an older Norvane configuration\r\n"
         "SITE_ADDRESS 2:280/1\r\n"
         "SITE_NAME Example.NET\r\n"
         "NETMAIL c:\\fd\\mail\r\n"
         "RESTRICT listserv\r\n";
  TmuxSession tmux({"./norvcfg"}, Here());
  ASSERT_TRUE(tmux.Started()) << tmux.Error();
  EXPECT_TRUE(tmux.WaitForText("Creating new configuration")) << tmux.LastCapture();
  WaitForMenu(tmux);
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Site Address   : 2:280/1")) << tmux.LastCapture();
  EXPECT_TRUE(tmux.WaitForText("Domain         : example.net")) << tmux.LastCapture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForTextGone("Uucp Secondary")) << tmux.LastCapture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Save changes?")) << tmux.LastCapture();
  tmux.SendKeys({"Y"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();

  const std::string record = ReadAll(Config());
  ASSERT_EQ(record.size(), kRecordSize);
  EXPECT_EQ(ShortStrAt(record, 100), "2:280/1");
  EXPECT_EQ(ShortStrAt(record, 124), "example.net");
  EXPECT_EQ(ShortStrAt(record, 194), "C:\\FD\\MAIL\\");
  EXPECT_EQ(ShortStrAt(record, 8478), "LISTSERV");
  EXPECT_EQ(record[10378], 1);
}

TEST_F(Norvcfg, FailedSaveIsShownAndTheOldFileStays) {
  // An existing configuration, saved once.
  {
    TmuxSession first({"./norvcfg"}, Here());
    WaitForMenu(first);
    first.SendKeys({"Escape"});
    ASSERT_TRUE(first.WaitForText("Save changes?")) << first.LastCapture();
    first.SendKeys({"y"});
    ASSERT_EQ(first.WaitForExit(), 0) << first.LastCapture();
  }
  const std::string old = ReadAll(Config());
  ASSERT_EQ(old.size(), kRecordSize);

  // A file-size limit below the record's size, with SIGXFSZ ignored: the
  // write fails instead of killing the program.
  TmuxSession tmux({"/bin/sh", "-c", "ulimit -f 20; trap '' XFSZ; exec ./norvcfg"}, Here());
  WaitForMenu(tmux);
  FlipASwitch(tmux);
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Save changes?")) << tmux.LastCapture();
  tmux.SendKeys({"y"});
  ASSERT_TRUE(tmux.WaitForText("NORVANE.CFG cannot be saved: File too large. Retry?"))
      << tmux.LastCapture();
  tmux.SendKeys({"y"});  // it fails again: the limit still holds
  ASSERT_TRUE(tmux.WaitForText("NORVANE.CFG cannot be saved: File too large. Retry?"))
      << tmux.LastCapture();
  tmux.SendKeys({"n"});
  const auto status = tmux.WaitForExit();
  ASSERT_TRUE(status.has_value()) << tmux.LastCapture();
  EXPECT_NE(*status, 0);
  EXPECT_NE(tmux.CaptureWithHistory().find("the changes were not saved"), std::string::npos)
      << tmux.LastCapture();

  EXPECT_EQ(ReadAll(Config()), old);
  std::set<std::string> entries;
  for (const auto& entry : fs::directory_iterator(dir_)) entries.insert(entry.path().filename());
  EXPECT_EQ(entries, (std::set<std::string>{"norvcfg", "NORVCFG.HLP", "NORVANE.CFG", ".NORVANE.CFG.lock"}))
      << "no temporary file is left beside NORVANE.CFG, and no rescue copy, which the limit keeps "
         "out too; the save's lock file stays";
}

}  // namespace
}  // namespace norvcfg_e2e
