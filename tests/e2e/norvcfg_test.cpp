// norvcfg end to end, as a sysop meets it: the real program in tmux, in a
// directory of its own beside its help file, and the NORVANE.CFG it leaves.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "tests/support/tmux.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TmuxOptions;
using testsupport::TmuxSession;

constexpr std::size_t kRecordSize = 24891;
constexpr std::string_view kMainMenuItem = "Advanced setup options";

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ShortStrAt(const std::string& record, std::size_t offset) {
  return record.substr(offset + 1, static_cast<std::uint8_t>(record[offset]));
}

class Norvcfg : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    const char* bin = getenv("NORVANE_BIN");
    ASSERT_NE(bin, nullptr) << "NORVANE_BIN names the directory of the programs";
    std::string pattern = (fs::temp_directory_path() / "norvcfg-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Installed as a sysop would: the program and its help file side by side.
    fs::copy_file(fs::path(bin) / "norvcfg", dir_ / "norvcfg");
    fs::copy_file(fs::path(bin) / "NORVCFG.HLP", dir_ / "NORVCFG.HLP");
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  TmuxOptions Here() const {
    TmuxOptions options;
    options.directory = dir_.string();
    return options;
  }
  fs::path Config() const { return dir_ / "NORVANE.CFG"; }

  // Starts the editor (optionally through a shell line) and waits for the
  // main menu.
  void WaitForMenu(TmuxSession& tmux) {
    ASSERT_TRUE(tmux.Started()) << tmux.Error();
    ASSERT_TRUE(tmux.WaitForText(kMainMenuItem, 8000)) << tmux.LastCapture();
    // The start-up information box closes by itself; the menu is then alone.
    ASSERT_TRUE(tmux.WaitForTextGone("Press F1 on any menu", "   Quit")) << tmux.LastCapture();
  }

  fs::path dir_;
};

TEST_F(Norvcfg, NewUserCreatesSavesAndComesBackUnasked) {
  {
    TmuxSession tmux({"./norvcfg"}, Here());
    ASSERT_TRUE(tmux.Started()) << tmux.Error();
    EXPECT_TRUE(tmux.WaitForText("Creating new configuration")) << tmux.LastCapture();
    WaitForMenu(tmux);

    // A form, and its help on F1.
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitForText("General Information")) << tmux.LastCapture();
    EXPECT_NE(tmux.LastCapture().find("Site Address   : 2:250/100"), std::string::npos)
        << tmux.LastCapture();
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
  EXPECT_NE(tmux.LastCapture().find("Domain         : example.net"), std::string::npos);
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
  tmux.SendKeys({"Down", "Down", "Enter"});  // System options
  ASSERT_TRUE(tmux.WaitForText("Inbound mail")) << tmux.LastCapture();
  tmux.SendKeys({"Enter", "Escape"});  // flip the first switch, close the form
  ASSERT_TRUE(tmux.WaitForTextGone("Inbound mail")) << tmux.LastCapture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Save changes?")) << tmux.LastCapture();
  tmux.SendKeys({"y"});
  ASSERT_TRUE(tmux.WaitForText("Cannot write the configuration file. Retry?"))
      << tmux.LastCapture();
  tmux.SendKeys({"y"});  // it fails again: the limit still holds
  ASSERT_TRUE(tmux.WaitForText("Cannot write the configuration file. Retry?"))
      << tmux.LastCapture();
  tmux.SendKeys({"n"});
  const auto status = tmux.WaitForExit();
  ASSERT_TRUE(status.has_value()) << tmux.LastCapture();
  EXPECT_NE(*status, 0);
  EXPECT_NE(tmux.CaptureWithHistory().find("the changes were not saved"), std::string::npos)
      << tmux.LastCapture();

  EXPECT_EQ(ReadAll(Config()), old);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 3u) << "no temporary file is left beside NORVANE.CFG";
}

}  // namespace
