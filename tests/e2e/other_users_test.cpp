// Another user of the same machine, nobody (65534), against root's editor
// and text commands in a directory of root's: whatever nobody can open it
// holds with flock, it takes the share mode that denies reading, and it
// plants what it can under the rescue copy's name. None of it stops root's
// saves, makes the editor replace the configuration, or gets root's edits.
#include <sys/file.h>
#include <sys/stat.h>

#include "platform/dos_file.h"
#include "tests/e2e/run_program.h"
#include "tests/e2e/saves_fixture.h"

namespace norvcfg_e2e {
namespace {

constexpr int kHeldLoadMs = 25000;  // the retries of a held file take 13 s

// flock(LOCK_EX) on the directory and on every entry of it that can be
// opened, each kept; true when the directory and its configuration are
// among them.
bool FlockEverythingIn(const fs::path& directory) {
  auto hold = [](const fs::path& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    return fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
  };
  bool config = false;
  for (const auto& entry : fs::directory_iterator(directory))
    if (hold(entry.path()) && entry.path().filename() == "NORVANE.CFG") config = true;
  return hold(directory) && config;
}

class OtherUsers : public Saves {
 protected:
  void SetUp() override {
    Saves::SetUp();
    if (IsSkipped()) return;
    if (geteuid() != 0) GTEST_SKIP() << "needs root to be another user";
    GiveTo(dir_, 0, 0755);
  }
};

TEST_F(OtherUsers, NobodysFlocksOnTheDirectoryAndEveryFileInItDoNotHoldRootsSet) {
  WriteAll(Config(), RecordWithSite("2:280/1"));
  ASSERT_EQ(chmod(Config().c_str(), 0644), 0);
  // Before the first save there is no lock file; after it there is one,
  // which nobody cannot open.
  for (const std::string domain : {"first.example", "second.example"}) {
    SCOPED_TRACE(domain);
    Holder reader(kUser, [&] { return FlockEverythingIn(dir_); });
    ASSERT_TRUE(reader.holding());
    // A wait for a holder that never lets go would end in failure after
    // 13 seconds, and say so: done, and silent, it did not wait.
    const Finished set = RunNorvcfgIn(dir_, {"--set", "general.domain=" + domain});
    EXPECT_EQ(set.status, 0) << Described(set);
    EXPECT_EQ(set.out, "norvcfg: saved " + Config().string() + "\n");
    EXPECT_EQ(set.err, "");
    EXPECT_EQ(RunNorvcfgIn(dir_, {"--get", "general.domain"}).out, domain + "\n");
  }
  struct stat lock {};
  ASSERT_EQ(stat((dir_ / kLockFile).c_str(), &lock), 0);
  EXPECT_EQ(lock.st_mode & 07777, 0600u);
  EXPECT_EQ(lock.st_uid, 0u);
}

// A user who may only read NORVANE.CFG (mode 0644) holds its share mode
// "deny read". Root's editor waits, then asks; it never builds the
// defaults to save over the configuration.
TEST_F(OtherUsers, NobodysDenyReadMarkerIsAskedAboutAndNoLeavesTheConfigurationAsItWas) {
  const std::string stored = RecordWithSite("2:280/1");
  WriteAll(Config(), stored);
  ASSERT_EQ(chmod(Config().c_str(), 0644), 0);
  Holder reader(kUser, [&] {
    static platform::DosFile file;  // read access, denying read to others
    return file.Open(Config(), platform::OpenKind::Existing, 0x30) == platform::kIoOk;
  });
  ASSERT_TRUE(reader.holding());

  TmuxSession tmux({"./norvcfg"}, Here());
  ASSERT_TRUE(tmux.Started()) << tmux.Error();
  ASSERT_TRUE(tmux.WaitForText("NORVANE.CFG is in use by another program", 3000)) << tmux.LastCapture();
  ASSERT_TRUE(tmux.WaitForText("NORVANE.CFG is in use by another program. Retry?", kHeldLoadMs))
      << tmux.LastCapture();
  tmux.SendKeys({"n"});
  EXPECT_EQ(tmux.WaitForExit(), 1) << tmux.LastCapture();
  const std::string said = Said(tmux);
  EXPECT_TRUE(Contains(said, "norvcfg: " + Config().string() + " is in use by another program; nothing done"))
      << said;
  EXPECT_FALSE(Contains(tmux.CaptureWithHistory(), "Creating new configuration"));

  EXPECT_EQ(ReadAll(Config()), stored) << "byte for byte";
  EXPECT_EQ(Entries(), InstalledAnd({"NORVANE.CFG"})) << "no backup, no rescue copy, no lock";
}

// In a directory every user may write, nobody planted a file under the
// rescue copy's name, open to all and set-user-ID. Root's edits, ended by
// SIGHUP, go into a new file of root's under the next name; the planted one
// stays as it was, owner, mode and bytes.
TEST_F(OtherUsers, NobodysPlantedRescueNameIsLeftAsItWasAndTheEditsGoElsewhere) {
  GiveTo(dir_, 0, 0777);
  const std::string stored = RecordWithSite("2:280/1");
  WriteAll(Config(), stored);
  WriteAll(dir_ / "NORVANE.CFG.save", "planted");
  GiveTo(dir_ / "NORVANE.CFG.save", kUser, 04777);

  TmuxSession tmux({"./norvcfg"}, Here());
  WaitForMenu(tmux);
  HangUpAfterAnEdit(tmux, dir_ / "NORVANE.CFG.save.1");

  struct stat planted {}, rescue {};
  ASSERT_EQ(stat((dir_ / "NORVANE.CFG.save").c_str(), &planted), 0);
  EXPECT_EQ(ReadAll(dir_ / "NORVANE.CFG.save"), "planted");
  EXPECT_EQ(planted.st_uid, kUser);
  EXPECT_EQ(planted.st_mode & 07777, 04777u);
  ASSERT_EQ(stat((dir_ / "NORVANE.CFG.save.1").c_str(), &rescue), 0);
  EXPECT_EQ(ReadAll(dir_ / "NORVANE.CFG.save.1"), WithSwitchOn(stored, 0));
  EXPECT_EQ(rescue.st_uid, 0u);
  EXPECT_EQ(rescue.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadAll(Config()), stored);
  EXPECT_EQ(Entries(), InstalledAnd({"NORVANE.CFG", "NORVANE.CFG.save", "NORVANE.CFG.save.1"}));
}

}  // namespace
}  // namespace norvcfg_e2e
