// Saves that meet other savers, refusals and failures: the lock that keeps
// two replaces apart, the question asked again at a retry, the sweep at the
// start, and the rescue copy of edits that cannot be saved.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "config/store.h"
#include "base/files.h"
#include "platform/replace_lock.h"
#include "store_fixture.h"
#include "tests/unit/base/file_fixture.h"

namespace config {
namespace {

using testing::RecordBytes;
using testing::SomeRecord;
using testing::StoreTest;
using testing::WriteConfiguration;

// Another saver: a child process that holds the replace lock of path until
// Release().
class OtherSaver {
 public:
  explicit OtherSaver(const std::string& path) {
    if (pipe(ready_) != 0 || pipe(release_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      platform::ReplaceLock lock;
      const char taken = lock.TryTake(path) == platform::kIoOk ? 1 : 0;
      (void)!write(ready_[1], &taken, 1);
      char byte;
      (void)!read(release_[0], &byte, 1);
      _exit(0);
    }
    char taken = 0;
    holding_ = read(ready_[0], &taken, 1) == 1 && taken == 1;
  }
  ~OtherSaver() { Release(); }
  bool holding() const { return holding_; }
  void Release() {
    if (pid_ <= 0) return;
    (void)!write(release_[1], "g", 1);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    for (int fd : {ready_[0], ready_[1], release_[0], release_[1]}) close(fd);
  }

 private:
  pid_t pid_ = -1;
  int ready_[2] = {-1, -1}, release_[2] = {-1, -1};
  bool holding_ = false;
};

class SaveUnderFire : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    WriteFile("NORVANE.CFG", RecordBytes(SomeRecord("2:250/1")));
  }
  // Every question is answered with answer; what the store told is kept.
  Confirm AnswerAll(bool answer) {
    return [this, answer](const StoreEvent& question) {
      questions_.push_back(question);
      return answer;
    };
  }
  Notify Keep() {
    return [this](const StoreEvent& event) { told_.push_back(event); };
  }
  void WriteAsAnotherProgram(const std::string& bytes) {
    WriteFile("NORVANE.NEW", bytes);
    ASSERT_EQ(rename(PathOf("NORVANE.NEW").c_str(), PathOf("NORVANE.CFG").c_str()), 0);
  }

  std::vector<StoreEvent> told_;
  files_test::CountingClock counting_;
  platform::ScopedClock use_counting_{&counting_};
};

TEST_F(SaveUnderFire, ASecondSaverWaitsForTheLockThenAsksAboutTheFirstOnesFile) {
  Load();
  TheConfig.SiteAddress = "2:250/2";  // ours
  const std::string theirs = RecordBytes(SomeRecord("2:250/3"));
  OtherSaver other(PathOf("NORVANE.CFG"));
  ASSERT_TRUE(other.holding());
  // The other saver writes its version and lets go while this one waits.
  counting_.on_pause = [&](int pause) {
    if (pause != 3) return;
    WriteAsAnotherProgram(theirs);
    other.Release();
  };
  EXPECT_EQ(SaveConfiguration(AnswerAll(true), Keep()), SaveOutcome::Written);
  EXPECT_EQ(counting_.PauseCount(), 3);
  EXPECT_EQ(questions_, (std::vector<StoreEvent>{SaveQuestion(), On(Event::ChangedByAnother)}));
  EXPECT_EQ(told_, (std::vector<StoreEvent>{On(Event::WaitingForSave),
                                            {Event::BackupMade, PathOf("NORVANE.BAK")}}));
  EXPECT_EQ(ReadFile("NORVANE.BAK"), theirs) << "both versions are kept";
  EXPECT_EQ(ReadFile("NORVANE.CFG"), RecordBytes(TheConfig));
}

TEST_F(SaveUnderFire, ALockHeldPastTheRetriesFailsAsInUseAndWritesNothing) {
  Load();
  TheConfig.SiteAddress = "2:250/2";
  OtherSaver other(PathOf("NORVANE.CFG"));
  ASSERT_TRUE(other.holding());
  EXPECT_EQ(SaveConfiguration(AnswerAll(true), Keep()), SaveOutcome::Failed);
  EXPECT_EQ(counting_.PauseCount(), 26);
  EXPECT_EQ(told_, (std::vector<StoreEvent>{On(Event::WaitingForSave), On(Event::InUse)}));
  EXPECT_EQ(ReadFile("NORVANE.CFG"), RecordBytes(SomeRecord("2:250/1")));
  other.Release();
  EXPECT_EQ(RetrySave(AnswerAll(true), Keep()), SaveOutcome::Written);
}

TEST_F(SaveUnderFire, ARetryAsksAgainAfterAnotherProgramSaved) {
  WriteFile("NORVANE.CFG", "SITE_ADDRESS 2:250/7\r\n");  // imported: a save keeps it
  ASSERT_TRUE(std::filesystem::create_directories(PathOf("NORVANE.BAK/in-the-way")));
  Load();
  EXPECT_EQ(SaveConfiguration(AnswerAll(true), Keep()), SaveOutcome::Failed);
  EXPECT_EQ(told_, std::vector<StoreEvent>{On(Event::SaveFailed, EACCES)});

  std::filesystem::remove_all(PathOf("NORVANE.BAK"));
  const std::string theirs = RecordBytes(SomeRecord("2:250/3"));
  WriteAsAnotherProgram(theirs);
  questions_.clear();
  EXPECT_EQ(RetrySave(AnswerAll(false), Keep()), SaveOutcome::KeptOtherVersion);
  EXPECT_EQ(questions_, std::vector<StoreEvent>{On(Event::ChangedByAnother)});
  EXPECT_EQ(ReadFile("NORVANE.CFG"), theirs);

  questions_.clear();
  EXPECT_EQ(RetrySave(AnswerAll(true), Keep()), SaveOutcome::Written);
  EXPECT_EQ(questions_, std::vector<StoreEvent>{On(Event::ChangedByAnother)});
  EXPECT_EQ(ReadFile("NORVANE.BAK"), theirs);
  EXPECT_EQ(ReadFile("NORVANE.CFG"), RecordBytes(TheConfig));
}

TEST_F(SaveUnderFire, AnUntrustedLinkIsRefusedAndNamedWithItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the link another owner";
  std::filesystem::rename(PathOf("NORVANE.CFG"), PathOf("target"));
  ASSERT_EQ(symlink("target", PathOf("NORVANE.CFG").c_str()), 0);
  ASSERT_EQ(lchown(PathOf("NORVANE.CFG").c_str(), 65534, 65534), 0);
  Load();
  TheConfig.SiteAddress = "2:250/2";
  EXPECT_EQ(SaveConfiguration(AnswerAll(true), Keep()), SaveOutcome::Failed);
  StoreEvent refused = On(Event::UntrustedLink);
  refused.owner = 65534;
  EXPECT_EQ(told_, std::vector<StoreEvent>{refused});
  EXPECT_TRUE(counting_.Pauses().empty()) << "refused at once";
  EXPECT_EQ(ReadFile("target"), RecordBytes(SomeRecord("2:250/1")));
  EXPECT_EQ(Entries().size(), 2u);
}

// What killed runs left beside the configuration and its backup goes at the
// load, whether or not a save follows.
TEST_F(SaveUnderFire, TheLoadSweepsTheTemporaryFilesOfTheFileAndItsBackup) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string pid = std::to_string(gone);
  WriteFile(".NORVANE.CFG." + pid + ".5e1f0.tmp", "half a record");
  WriteFile(".NORVANE.BAK." + pid + ".5e1f0.tmp", "a second link of an old file");
  WriteFile(".NORVANE.BAK." + std::to_string(getpid()) + ".tmp", "not a name of ours");
  Load();
  std::vector<std::string> left = Entries();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".NORVANE.BAK." + std::to_string(getpid()) + ".tmp",
                                            "NORVANE.CFG"}));
}

// --- the rescue copy ------------------------------------------------------

class Rescue : public SaveUnderFire {
 protected:
  void SetUp() override {
    SaveUnderFire::SetUp();
    ASSERT_TRUE(std::filesystem::create_directory(PathOf("home")));
    if (const char* home = getenv("HOME")) previous_home_ = home;
    setenv("HOME", PathOf("home").c_str(), 1);
  }
  void TearDown() override {
    setenv("HOME", previous_home_.c_str(), 1);
    SaveUnderFire::TearDown();
  }
  std::string previous_home_;
};

TEST_F(Rescue, OnlyChangesCount) {
  Load();
  EXPECT_FALSE(HasChanges());
  TheConfig.SiteAddress = "2:250/2";
  EXPECT_TRUE(HasChanges());
  TheConfig.SiteAddress = "2:250/1";
  EXPECT_FALSE(HasChanges());
  ForceSavePrompt();  // an entry deleted and typed in again
  EXPECT_TRUE(HasChanges());
  EXPECT_TRUE(WriteConfiguration());
  EXPECT_FALSE(HasChanges());
}

// What the load changed itself (a new record built, an old revision raised)
// brings the save question but is no edit: a run ended by a signal before
// anything was edited writes no rescue copy over one an earlier run left.
TEST_F(Rescue, WhatTheLoadChangedBringsTheQuestionButIsNoEdit) {
  ConfigRecord old_revision = SomeRecord("2:250/1");
  old_revision.RecordRevision = 100;
  struct Case {
    const char* what;
    std::string stored;  // empty: no file
  };
  const Case cases[] = {
      {"no file", ""},
      {"a keyword text", "SITE_ADDRESS 2:250/1\r\n"},
      {"an old revision", RecordBytes(old_revision)},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(PathOf("NORVANE.CFG"));
    if (!c.stored.empty()) WriteFile("NORVANE.CFG", c.stored);
    Load();
    EXPECT_FALSE(HasChanges()) << c.what;
    EXPECT_EQ(Save(false), SaveOutcome::Declined) << c.what;
    TheConfig.SiteAddress = "2:250/9";
    EXPECT_TRUE(HasChanges()) << c.what;
  }
}

TEST_F(Rescue, GoesBesideTheConfigurationWholeAndLeavesItAlone) {
  Load();
  TheConfig.SiteAddress = "2:250/2";
  TheConfig.BadHandleCount = 9;  // stale: recounted as a save would
  ASSERT_TRUE(WriteRescueCopy(Keep()));
  EXPECT_EQ(told_, (std::vector<StoreEvent>{{Event::RescueWritten, PathOf("NORVANE.CFG.save")}}));
  EXPECT_EQ(ReadFile("NORVANE.CFG.save"), RecordBytes(TheConfig));
  EXPECT_EQ(TheConfig.BadHandleCount, 0);
  EXPECT_EQ(ReadFile("NORVANE.CFG"), RecordBytes(SomeRecord("2:250/1")));
  EXPECT_TRUE(std::filesystem::is_empty(PathOf("home")));
}

TEST_F(Rescue, GoesIntoHomeWhenTheDirectoryTakesNothingAndIsToldWhenNowhereWill) {
  ConfigDirectory = PathOf("gone") + "/";
  ConfigFileName = "TEST.CFG";
  Load();
  ASSERT_TRUE(WriteRescueCopy(Keep()));
  EXPECT_EQ(told_, (std::vector<StoreEvent>{{Event::RescueWritten, PathOf("home/TEST.CFG.save")}}));
  EXPECT_EQ(ReadFile("home/TEST.CFG.save"), RecordBytes(TheConfig));

  told_.clear();
  setenv("HOME", PathOf("gone too").c_str(), 1);
  EXPECT_FALSE(WriteRescueCopy(Keep()));
  EXPECT_EQ(told_, (std::vector<StoreEvent>{{Event::RescueFailed, PathOf("gone too/TEST.CFG.save"), ENOENT}}));
}

}  // namespace
}  // namespace config
