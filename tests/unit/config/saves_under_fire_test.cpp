// Saves that meet other savers, refusals and failures: the lock that keeps
// two replaces apart, the question asked again at a retry, the sweep at the
// start, and the rescue copy of edits that cannot be saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "config/rescue_copy.h"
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
class OtherSaver : public files_test::HoldingChild {
 public:
  explicit OtherSaver(const std::string& path)
      : HoldingChild([&path] {
          static platform::ReplaceLock lock;  // one per child, kept until it ends
          return lock.TryTake(path) == platform::kIoOk;
        }) {}
};

// Starts each test with a valid record for 2:250/1 on disk and with a clock that counts pauses and
// can run code during them.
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
  // Renames a new file over the configuration, as a replacing save does, where WriteFile() would
  // rewrite the existing file in place.
  void WriteAsAnotherProgram(const std::string& bytes) {
    WriteFile("NORVANE.NEW", bytes);
    ASSERT_EQ(rename(PathOf("NORVANE.NEW").c_str(), PathOf("NORVANE.CFG").c_str()), 0);
  }

  std::vector<StoreEvent> told_;
  files_test::CountingClock counting_;
  // Must come after counting_, which it points to. As a member of the derived class it is set up
  // after the clock of StoreTest and goes before it.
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
    // Runs inside the waiting save, so the other version appears at a fixed point, during the
    // third pause, and the lock is free for the next attempt. That is why exactly three pauses are
    // counted.
    if (pause != 3) return;
    WriteAsAnotherProgram(theirs);
    other.Release();
  };
  EXPECT_EQ(SaveConfiguration(AnswerAll(true), Keep()), SaveOutcome::Written);
  EXPECT_EQ(counting_.PauseCount(), 3);
  // The file changes only during the wait, so the second question shows that it is compared again
  // after the wait; a check made beforehand would overwrite the other version unasked.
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
  // The wait is told once, however many pauses it takes.
  EXPECT_EQ(told_, (std::vector<StoreEvent>{On(Event::WaitingForSave), On(Event::InUse)}));
  EXPECT_EQ(ReadFile("NORVANE.CFG"), RecordBytes(SomeRecord("2:250/1")));
  other.Release();
  // The failed save left the edit in TheConfig, so the retry needs no new load.
  EXPECT_EQ(RetrySave(AnswerAll(true), Keep()), SaveOutcome::Written);
}

// Whether another saver, in a child process, could take the lock now.
bool AnotherSaverCouldTakeIt(const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) {
    platform::ReplaceLock lock;
    _exit(lock.TryTake(path) == platform::kIoOk && lock.Held() ? 0 : 1);
  }
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A program that loads, changes and saves in one go holds the lock from
// before its load to the end of its save, whatever the save comes to.
TEST_F(SaveUnderFire, AHeldSaveLockKeepsOtherSaversOutFromTheLoadToTheEndOfTheSave) {
  struct Case {
    const char* label;
    bool change;
    SaveOutcome outcome;
  };
  for (const Case& c : {Case{"a change", true, SaveOutcome::Written},
                        Case{"nothing to save", false, SaveOutcome::NothingToSave}}) {
    ASSERT_TRUE(HoldSaveLock(Keep())) << c.label;
    EXPECT_FALSE(AnotherSaverCouldTakeIt(PathOf("NORVANE.CFG"))) << c.label;
    Load();
    if (c.change) TheConfig.SiteAddress = "2:250/2";
    EXPECT_FALSE(AnotherSaverCouldTakeIt(PathOf("NORVANE.CFG"))) << c.label;
    EXPECT_EQ(SaveConfiguration(AnswerAll(true), Keep()), c.outcome) << c.label;
    EXPECT_TRUE(AnotherSaverCouldTakeIt(PathOf("NORVANE.CFG"))) << c.label;
  }
  EXPECT_TRUE(told_.empty());
  EXPECT_EQ(counting_.PauseCount(), 0);
}

TEST_F(SaveUnderFire, ASaveLockHeldByAnotherPastTheRetriesIsInUse) {
  OtherSaver other(PathOf("NORVANE.CFG"));
  ASSERT_TRUE(other.holding());
  EXPECT_FALSE(HoldSaveLock(Keep()));
  EXPECT_EQ(told_, (std::vector<StoreEvent>{On(Event::WaitingForSave), On(Event::InUse)}));
  EXPECT_EQ(counting_.PauseCount(), 26);
  other.Release();
  told_.clear();
  EXPECT_TRUE(HoldSaveLock(Keep()));
  EXPECT_TRUE(told_.empty());
}

TEST_F(SaveUnderFire, ARetryAsksAgainAfterAnotherProgramSaved) {
  WriteFile("NORVANE.CFG", "SITE_ADDRESS 2:250/7\r\n");  // imported: a save keeps it
  // A directory with something in it occupies the backup's name, so the backup cannot be put there
  // and the save fails.
  ASSERT_TRUE(std::filesystem::create_directories(PathOf("NORVANE.BAK/in-the-way")));
  Load();
  EXPECT_EQ(SaveConfiguration(AnswerAll(true), Keep()), SaveOutcome::Failed);
  EXPECT_EQ(told_, std::vector<StoreEvent>{On(Event::SaveFailed, EACCES)});

  std::filesystem::remove_all(PathOf("NORVANE.BAK"));
  const std::string theirs = RecordBytes(SomeRecord("2:250/3"));
  WriteAsAnotherProgram(theirs);
  questions_.clear();
  EXPECT_EQ(RetrySave(AnswerAll(false), Keep()), SaveOutcome::KeptOtherVersion);
  // The general question about saving is not repeated; only the other program's version is new.
  EXPECT_EQ(questions_, std::vector<StoreEvent>{On(Event::ChangedByAnother)});
  EXPECT_EQ(ReadFile("NORVANE.CFG"), theirs);

  questions_.clear();
  // Declining did not settle the matter: the file still differs from the one loaded, so the next
  // retry asks once more, and this time their version moves to the backup.
  EXPECT_EQ(RetrySave(AnswerAll(true), Keep()), SaveOutcome::Written);
  EXPECT_EQ(questions_, std::vector<StoreEvent>{On(Event::ChangedByAnother)});
  EXPECT_EQ(ReadFile("NORVANE.BAK"), theirs);
  EXPECT_EQ(ReadFile("NORVANE.CFG"), RecordBytes(TheConfig));
}

TEST_F(SaveUnderFire, AnUntrustedLinkIsRefusedAndNamedWithItsOwner) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the link another owner";
  std::filesystem::rename(PathOf("NORVANE.CFG"), PathOf("target"));
  ASSERT_EQ(symlink("target", PathOf("NORVANE.CFG").c_str()), 0);
  // lchown changes the link and not its target, so the target still belongs to the user running
  // the test.
  ASSERT_EQ(lchown(PathOf("NORVANE.CFG").c_str(), 65534, 65534), 0);
  Load();
  TheConfig.SiteAddress = "2:250/2";
  EXPECT_EQ(SaveConfiguration(AnswerAll(true), Keep()), SaveOutcome::Failed);
  StoreEvent refused = On(Event::UntrustedLink);
  refused.owner = 65534;
  EXPECT_EQ(told_, std::vector<StoreEvent>{refused});
  EXPECT_TRUE(counting_.Pauses().empty()) << "refused at once";
  EXPECT_EQ(ReadFile("target"), RecordBytes(SomeRecord("2:250/1")));
  // Just the link and its target, so neither a backup nor a temporary file was made.
  EXPECT_EQ(Entries().size(), 2u);
}

// What killed runs left beside the configuration and its backup goes at the
// load, whether or not a save follows.
TEST_F(SaveUnderFire, TheLoadSweepsTheTemporaryFilesOfTheFileAndItsBackup) {
  // Yields the number of a process that has ended and been waited for, so the names built from it
  // belong to no running saver.
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string pid = std::to_string(gone);
  WriteFile(".NORVANE.CFG." + pid + ".5e1f0.tmp", "half a record");
  WriteFile(".NORVANE.BAK." + pid + ".5e1f0.tmp", "a second link of an old file");
  WriteFile(".NORVANE.BAK." + std::to_string(getpid()) + ".tmp", "not a name of ours");
  Load();
  std::vector<std::string> left = Entries();
  // A directory is listed in no fixed order, so the names are sorted before they are compared.
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".NORVANE.BAK." + std::to_string(getpid()) + ".tmp",
                                            "NORVANE.CFG"}));
}

// --- the rescue copy ------------------------------------------------------

class Rescue : public SaveUnderFire {
 protected:
  // Points HOME into the test's own directory, so the fallback can be observed and the user's real
  // home stays untouched.
  void SetUp() override {
    SaveUnderFire::SetUp();
    ASSERT_TRUE(std::filesystem::create_directory(PathOf("home")));
    // Copied into a string, because the pointer from getenv may not survive the setenv below.
    if (const char* home = getenv("HOME")) previous_home_ = home;
    setenv("HOME", PathOf("home").c_str(), 1);
  }
  void TearDown() override {
    setenv("HOME", previous_home_.c_str(), 1);
    SaveUnderFire::TearDown();
  }
  std::string previous_home_;
};

// A kill while a rescue copy was written leaves its temporary file, beside
// the configuration or in $HOME, whatever number the copy was to take: the
// next load sweeps them.
TEST_F(Rescue, TheLoadSweepsTheTemporaryFilesOfRescueCopies) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  const std::string tag = "." + std::to_string(gone) + ".5e1f0.tmp";
  for (const std::string& place : {std::string(), std::string("home/")}) {
    WriteFile(place + ".NORVANE.CFG.save" + tag, "a rescue cut short");
    WriteFile(place + ".NORVANE.CFG.save.4" + tag, "another");
  }
  WriteFile("NORVANE.CFG.save.4", "an earlier rescue copy");
  Load();
  EXPECT_EQ(Entries(), (std::vector<std::string>{"NORVANE.CFG", "NORVANE.CFG.save.4", "home"}));
  EXPECT_TRUE(std::filesystem::is_empty(PathOf("home")));
}

TEST_F(Rescue, OnlyChangesCount) {
  Load();
  EXPECT_FALSE(HasChanges());
  TheConfig.SiteAddress = "2:250/2";
  EXPECT_TRUE(HasChanges());
  // Both addresses have seven characters, so assigning the old one restores the exact bytes. After
  // a longer value, leftovers behind the string would still count as a change.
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
  const mode_t old_umask = umask(0);
  ASSERT_TRUE(WriteRescueCopy(TheConfig, Keep()));
  umask(old_umask);
  EXPECT_EQ(told_, (std::vector<StoreEvent>{{Event::RescueWritten, PathOf("NORVANE.CFG.save")}}));
  EXPECT_EQ(ReadFile("NORVANE.CFG.save"), RecordBytes(TheConfig));
  struct stat st {};
  ASSERT_EQ(stat(PathOf("NORVANE.CFG.save").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u) << "only its owner may read the edits";
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_EQ(TheConfig.BadHandleCount, 0);
  EXPECT_EQ(ReadFile("NORVANE.CFG"), RecordBytes(SomeRecord("2:250/1")));
  EXPECT_TRUE(std::filesystem::is_empty(PathOf("home")));
}

TEST(RescueName, IsTheFileNameWithSaveThenANumber) {
  struct Case {
    const char* file_name;
    int n;
    const char* name;
  };
  const Case cases[] = {
      {"NORVANE.CFG", 0, "NORVANE.CFG.save"},  {"NORVANE.CFG", 1, "NORVANE.CFG.save.1"},
      {"NORVANE.CFG", 2, "NORVANE.CFG.save.2"}, {"TEST.CFG", 12, "TEST.CFG.save.12"},
      {"norvane.cfg", 0, "norvane.cfg.save"},   {"NORVANE.CFG", kRescueNames - 1, "NORVANE.CFG.save.999"},
  };
  for (const Case& c : cases) EXPECT_EQ(RescueName(c.file_name, c.n), c.name) << c.file_name << " " << c.n;
}

// An earlier run's rescue copy, and every other thing under a rescue name,
// stays as it was: the copy takes the first free name, and says which.
TEST_F(Rescue, TakesTheFirstFreeNameAndKeepsEveryEarlierCopy) {
  Load();
  struct Case {
    const char* label;
    std::vector<std::string> there;
    const char* taken;
  };
  const Case cases[] = {
      {"none", {}, "NORVANE.CFG.save"},
      {"one", {"NORVANE.CFG.save"}, "NORVANE.CFG.save.1"},
      {"two", {"NORVANE.CFG.save", "NORVANE.CFG.save.1"}, "NORVANE.CFG.save.2"},
      {"a gap", {"NORVANE.CFG.save", "NORVANE.CFG.save.2"}, "NORVANE.CFG.save.1"},
      {"a link", {"NORVANE.CFG.save=>NORVANE.CFG"}, "NORVANE.CFG.save.1"},
      {"a directory", {"NORVANE.CFG.save/"}, "NORVANE.CFG.save.1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const std::string& name : Entries())
      if (name.starts_with("NORVANE.CFG.save")) std::filesystem::remove_all(PathOf(name));
    std::vector<std::string> expected = {"NORVANE.CFG", "home"};
    for (const std::string& thing : c.there) {
      if (thing.ends_with("/")) {
        std::filesystem::create_directory(PathOf(thing));
        expected.push_back(thing.substr(0, thing.size() - 1));
      } else if (const std::size_t arrow = thing.find("=>"); arrow != std::string::npos) {
        std::filesystem::create_symlink(thing.substr(arrow + 2), PathOf(thing.substr(0, arrow)));
        expected.push_back(thing.substr(0, arrow));
      } else {
        WriteFile(thing, "an earlier run's edits");
        expected.push_back(thing);
      }
    }
    TheConfig.SiteAddress = std::string("2:250/") + std::to_string(c.there.size() + 2);
    told_.clear();
    ASSERT_TRUE(WriteRescueCopy(TheConfig, Keep()));
    EXPECT_EQ(told_, (std::vector<StoreEvent>{{Event::RescueWritten, PathOf(c.taken)}}));
    EXPECT_EQ(ReadFile(c.taken), RecordBytes(TheConfig));
    for (const std::string& thing : c.there) {
      if (!thing.ends_with("/") && thing.find("=>") == std::string::npos) {
        EXPECT_EQ(ReadFile(thing), "an earlier run's edits") << thing;
      }
    }
    EXPECT_EQ(ReadFile("NORVANE.CFG"), RecordBytes(SomeRecord("2:250/1")));
    expected.push_back(c.taken);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(), expected);
  }
}

TEST_F(Rescue, WithEveryNameTakenBesideItGoesIntoHome) {
  Load();
  for (int n = 0; n < kRescueNames; ++n) WriteFile(RescueName("NORVANE.CFG", n), "taken");
  ASSERT_TRUE(WriteRescueCopy(TheConfig, Keep()));
  EXPECT_EQ(told_, (std::vector<StoreEvent>{{Event::RescueWritten, PathOf("home/NORVANE.CFG.save")}}));
  EXPECT_EQ(ReadFile(RescueName("NORVANE.CFG", kRescueNames - 1)), "taken");
}

// A file another user planted under the rescue name, in a directory every
// user may write, with every mode bit: left as it was, owner and all; root's
// edits go into a new file of root's that nobody else may read.
TEST_F(Rescue, APlantedFileIsLeftAsItWasAndTheCopyIsANewFileOfOurOwn) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to plant as another user";
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  WriteFile("NORVANE.CFG.save", "planted");
  ASSERT_EQ(chown(PathOf("NORVANE.CFG.save").c_str(), 65534, 65534), 0);
  ASSERT_EQ(chmod(PathOf("NORVANE.CFG.save").c_str(), 04777), 0);
  Load();
  TheConfig.SiteAddress = "2:250/2";
  ASSERT_TRUE(WriteRescueCopy(TheConfig, Keep()));
  EXPECT_EQ(told_, (std::vector<StoreEvent>{{Event::RescueWritten, PathOf("NORVANE.CFG.save.1")}}));
  struct stat planted {}, rescue {};
  ASSERT_EQ(stat(PathOf("NORVANE.CFG.save").c_str(), &planted), 0);
  EXPECT_EQ(ReadFile("NORVANE.CFG.save"), "planted");
  EXPECT_EQ(planted.st_uid, 65534u);
  EXPECT_EQ(planted.st_mode & 07777, 04777u);
  ASSERT_EQ(stat(PathOf("NORVANE.CFG.save.1").c_str(), &rescue), 0);
  EXPECT_EQ(rescue.st_uid, 0u);
  EXPECT_EQ(rescue.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadFile("NORVANE.CFG.save.1"), RecordBytes(TheConfig));
}

// Where no place takes it, what is told is why, in the system's words.
TEST_F(Rescue, WhenNoPlaceTakesItTheCauseIsTold) {
  Load();
  struct Case {
    const char* label;
    std::function<int()> run;  // in a child: the errno told, or -1
    int cause;
  };
  const std::string home = PathOf("home");
  auto told_cause = [this] {
    std::vector<StoreEvent> told;
    if (WriteRescueCopy(TheConfig, [&](const StoreEvent& e) { told.push_back(e); })) return -1;
    return told.size() == 1 && told[0].what == Event::RescueFailed ? told[0].error : -2;
  };
  const Case cases[] = {
      {"neither directory there", [&] {
         ConfigDirectory = PathOf("gone") + "/";
         setenv("HOME", PathOf("gone too").c_str(), 1);
         return told_cause();
       }, ENOENT},
      {"a file-size limit", [&] {
         signal(SIGXFSZ, SIG_IGN);
         const rlimit limit{4096, 4096};
         if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return -3;
         return told_cause();
       }, EFBIG},
      {"directories the user may not write", [&] {
         if (geteuid() != 0) return EACCES;  // nobody to become
         if (chmod(dir_.c_str(), 0755) != 0 || chmod(home.c_str(), 0755) != 0) return -3;
         if (setgid(65534) != 0 || setuid(65534) != 0) return -4;
         return told_cause();
       }, EACCES},
  };
  for (const Case& c : cases) {
    const pid_t pid = fork();
    if (pid == 0) _exit(c.run() & 0xFF);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << c.label;
    EXPECT_EQ(WEXITSTATUS(status), c.cause) << c.label << ": " << strerror(c.cause);
  }
  EXPECT_EQ(Entries(), (std::vector<std::string>{"NORVANE.CFG", "home"})) << "nothing half written";
  EXPECT_TRUE(std::filesystem::is_empty(home));
}

// A run ended before its load completed has no edits to rescue, and a load
// that found the file held leaves none either.
TEST_F(Rescue, BeforeALoadCompletedThereIsNothingToRescue) {
  Loaded = LoadState{};
  TheConfig.SiteAddress = "2:250/9";
  EXPECT_FALSE(HasChanges());
  files_test::HoldingChild child(PathOf("NORVANE.CFG"), platform::OpenKind::Existing, base::ShareReadWriteDenyAll);
  ASSERT_TRUE(child.holding());
  Load();
  ASSERT_FALSE(loaded_);
  EXPECT_FALSE(HasChanges());
}

TEST_F(Rescue, GoesIntoHomeWhenTheDirectoryTakesNothingAndIsToldWhenNowhereWill) {
  ConfigDirectory = PathOf("gone") + "/";
  ConfigFileName = "TEST.CFG";
  Load();
  ASSERT_TRUE(WriteRescueCopy(TheConfig, Keep()));
  EXPECT_EQ(told_, (std::vector<StoreEvent>{{Event::RescueWritten, PathOf("home/TEST.CFG.save")}}));
  EXPECT_EQ(ReadFile("home/TEST.CFG.save"), RecordBytes(TheConfig));

  told_.clear();
  setenv("HOME", PathOf("gone too").c_str(), 1);
  EXPECT_FALSE(WriteRescueCopy(TheConfig, Keep()));
  EXPECT_EQ(told_, (std::vector<StoreEvent>{{Event::RescueFailed, PathOf("gone too/TEST.CFG.save"), ENOENT}}));
}

}  // namespace
}  // namespace config
