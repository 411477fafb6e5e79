// Saves under fire, end to end: two editors whose saves overlap, a retry
// after another program saved, records that are not ours to replace, links,
// kills at every step of a backing-up save, a file-size limit and signals;
// kestrel on an untrusted link and under a file-size limit. Each ends with
// the files compared byte for byte and the directory listed for litter.
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "platform/file_types.h"
#include "platform/replace_lock.h"
#include "tests/e2e/run_program.h"
#include "tests/e2e/saves_fixture.h"

namespace norvcfg_e2e {
namespace {

constexpr int kSlowMs = 3000;   // how long a slowed fsync takes
constexpr int kSlowSaveMs = 4 * kSlowMs;

bool StraceWorks() { return std::system("strace -qq -o /dev/null true >/dev/null 2>&1") == 0; }

// The command run under strace, with its system calls faulted as inject says
// ("fsync:delay_enter=3000000", "renameat:signal=SIGKILL:when=2"). A traced
// process has no leak check (LeakSanitizer stops under ptrace).
std::vector<std::string> UnderStrace(std::string_view inject, std::vector<std::string> command) {
  std::vector<std::string> traced = {"strace", "-f", "-qq", "-o", "/dev/null",
                                     "-E", "ASAN_OPTIONS=detect_leaks=0",
                                     "-e", "inject=" + std::string(inject)};
  traced.insert(traced.end(), command.begin(), command.end());
  return traced;
}
std::string SlowFsync() { return "fsync:delay_enter=" + std::to_string(kSlowMs * 1000); }

// The editor's own process when the pane runs it under strace.
pid_t TracedChild(TmuxSession& tmux) {
  const std::string pid = std::to_string(tmux.ProgramPid());
  std::string children = ReadAll("/proc/" + pid + "/task/" + pid + "/children");
  return static_cast<pid_t>(std::atoi(children.c_str()));
}

// Whether the editor under strace has come to its slowed fsync: its save is
// under way, the file written and its lock held.
bool WaitUntilInTheSlowedFsync(pid_t editor) {
  return WaitUntilInSystemCall(editor, std::to_string(SYS_fsync) + " ");
}

// --- two saves at once -------------------------------------------------------

TEST_F(Saves, TwoEditorsWhoseSavesOverlapKeepBothVersions) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const std::string stored = RecordWithSite("2:280/1");
  WriteAll(Config(), stored);
  TmuxSession slow(UnderStrace(SlowFsync(), {"./norvcfg"}), Here());
  WaitForMenu(slow);
  TmuxSession second({"./norvcfg"}, Here());
  WaitForMenu(second);
  FlipASwitch(slow, 0);
  FlipASwitch(second, 1);

  const pid_t slow_editor = TracedChild(slow);
  ASSERT_GT(slow_editor, 0);
  AnswerSaveQuestion(slow, "y");
  ASSERT_TRUE(WaitUntilInTheSlowedFsync(slow_editor)) << slow.LastCapture();
  AnswerSaveQuestion(second, "y");
  EXPECT_TRUE(second.WaitForText("NORVANE.CFG is in use by another program")) << second.LastCapture();
  EXPECT_EQ(slow.WaitForExit(kSlowSaveMs), 0) << slow.LastCapture();
  ASSERT_TRUE(second.WaitForText("NORVANE.CFG was changed by another program. Overwrite?"))
      << second.LastCapture();
  second.SendKeys({"y"});
  EXPECT_EQ(second.WaitForExit(), 0) << second.LastCapture();

  EXPECT_EQ(ReadAll(Config()), WithSwitchOn(stored, 1));
  EXPECT_EQ(ReadAll(Backup()), WithSwitchOn(stored, 0)) << "the first editor's version is kept";
  EXPECT_EQ(Entries(), InstalledAnd({"NORVANE.CFG", "NORVANE.BAK", kLockFile}));
}

TEST_F(Saves, ARetriedSaveAsksAgainAfterAnotherProgramSaved) {
  const std::string text = "SITE_ADDRESS 2:280/1\r\n";  // imported: its save keeps it
  WriteAll(Config(), text);
  fs::create_directories(dir_ / "NORVANE.BAK/in the way");
  TmuxSession tmux({"./norvcfg"}, Here());
  WaitForMenu(tmux);
  AnswerSaveQuestion(tmux, "y");
  ASSERT_TRUE(tmux.WaitForText("NORVANE.CFG cannot be saved: Permission denied. Retry?"))
      << tmux.LastCapture();

  fs::remove_all(dir_ / "NORVANE.BAK");
  const std::string theirs = RecordWithSite("2:280/9");
  WriteAll(dir_ / "theirs", theirs);
  fs::rename(dir_ / "theirs", Config());
  tmux.SendKeys({"y"});
  ASSERT_TRUE(tmux.WaitForText("NORVANE.CFG was changed by another program. Overwrite?"))
      << tmux.LastCapture();
  tmux.SendKeys({"y"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();

  EXPECT_EQ(ReadAll(Backup()), theirs);
  const std::string ours = ReadAll(Config());
  EXPECT_EQ(ours.size(), kRecordSize);
  EXPECT_EQ(ShortStrAt(ours, kSiteAddressAt), "2:280/1");
  EXPECT_EQ(Entries(), InstalledAnd({"NORVANE.CFG", "NORVANE.BAK", kLockFile}));
}

// --- files that are not ours -------------------------------------------------

// A root-owned record, run by another user: "Permission denied", never "in
// use"; given up, the edit goes to the rescue copy, beside the record when
// the user may write its directory, else into $HOME.
struct NotOurs {
  const char* label;
  uid_t directory_owner;
  bool rescue_beside;
};

class RootsRecord : public Saves, public ::testing::WithParamInterface<NotOurs> {};

TEST_P(RootsRecord, IsNotReplacedAndTheEditGoesToTheRescueCopy) {
  const NotOurs& c = GetParam();
  const std::string stored = RecordWithSite("2:280/1");
  WriteAll(Config(), stored);
  GiveTo(Config(), 0, 0644);
  GiveTo(dir_, c.directory_owner, 0755);
  GiveTo(home_, kUser, 0755);
  TmuxSession tmux(AsUser({"./norvcfg"}), Here());
  ASSERT_TRUE(tmux.WaitForText("NORVANE.CFG is read-only: changes cannot be saved", 3000))
      << tmux.LastCapture();
  WaitForMenu(tmux);
  const std::string said =
      GiveUpAFailedSave(tmux, "NORVANE.CFG cannot be saved: Permission denied. Retry?");
  EXPECT_TRUE(Contains(said, "Permission denied")) << said;
  EXPECT_FALSE(Contains(said, "in use")) << said;

  EXPECT_EQ(ReadAll(Config()), stored);
  struct stat st {};
  ASSERT_EQ(stat(Config().c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 0u) << "the record keeps its owner";
  const fs::path rescue = (c.rescue_beside ? dir_ : home_) / "NORVANE.CFG.save";
  EXPECT_EQ(ReadAll(rescue), WithSwitchOn(stored, 0));
  EXPECT_TRUE(Contains(said, "NORVANE.CFG.save")) << said;
  EXPECT_EQ(Entries(), c.rescue_beside ? InstalledAnd({"NORVANE.CFG", "NORVANE.CFG.save"})
                                       : InstalledAnd({"NORVANE.CFG"}));
  EXPECT_EQ(EntriesOf(home_), c.rescue_beside ? std::set<std::string>{}
                                              : std::set<std::string>{"NORVANE.CFG.save"});
}

INSTANTIATE_TEST_SUITE_P(Directories, RootsRecord,
                         ::testing::Values(NotOurs{"in_the_users_directory", kUser, true},
                                           NotOurs{"in_roots_directory", 0, false}),
                         [](const auto& info) { return std::string(info.param.label); });

// A file of the user's own that the user may not read (mode 000): asked
// about at once, and N leaves it as it was.
TEST_F(Saves, AnOwnFileThatCannotBeReadIsAskedAboutAndLeftAsItIs) {
  const std::string stored = RecordWithSite("2:280/1");
  WriteAll(Config(), stored);
  GiveTo(Config(), kUser, 0000);
  GiveTo(dir_, kUser, 0755);
  TmuxSession tmux(AsUser({"./norvcfg"}), Here());
  ASSERT_TRUE(tmux.WaitForText("NORVANE.CFG cannot be read: Permission denied. Retry?", 3000))
      << tmux.LastCapture();
  tmux.SendKeys({"n"});
  EXPECT_EQ(tmux.WaitForExit(), 1) << tmux.LastCapture();
  EXPECT_TRUE(Contains(Said(tmux), "norvcfg: cannot read " + Config().string() +
                                       ": Permission denied; nothing done"))
      << Said(tmux);

  EXPECT_EQ(ReadAll(Config()), stored);
  struct stat st {};
  ASSERT_EQ(stat(Config().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0000u);
  EXPECT_EQ(Entries(), InstalledAnd({"NORVANE.CFG"}));
}

// --- links ---------------------------------------------------------------------

TEST_F(Saves, AnUntrustedLinkIsNotWrittenThrough) {
  const std::string stored = RecordWithSite("2:280/1");
  fs::create_directory(dir_ / "elsewhere");
  WriteAll(dir_ / "elsewhere/NORVANE.CFG", stored);
  fs::create_symlink("elsewhere/NORVANE.CFG", Config());
  ASSERT_EQ(lchown(Config().c_str(), kUser, kUser), 0);  // planted by another user
  TmuxSession tmux({"./norvcfg"}, Here());
  WaitForMenu(tmux);
  const std::string said = GiveUpAFailedSave(tmux, "NORVANE.CFG is an untrusted link. Retry?");
  EXPECT_TRUE(Contains(said, "is a symbolic link owned by nobody")) << said;

  EXPECT_EQ(ReadAll(dir_ / "elsewhere/NORVANE.CFG"), stored);
  EXPECT_TRUE(fs::is_symlink(Config()));
  EXPECT_EQ(ReadAll(dir_ / "NORVANE.CFG.save"), WithSwitchOn(stored, 0));
  EXPECT_EQ(Entries(), InstalledAnd({"NORVANE.CFG", "NORVANE.CFG.save", "elsewhere"}));
  EXPECT_EQ(EntriesOf(dir_ / "elsewhere"), std::set<std::string>{"NORVANE.CFG"});
}

TEST_F(Saves, ATrustedLinkIsWrittenThroughWithTheBackupBesideTheLink) {
  const std::string text = "SITE_ADDRESS 2:280/1\r\n";
  fs::create_directory(dir_ / "elsewhere");
  WriteAll(dir_ / "elsewhere/NORVANE.CFG", text);
  fs::create_symlink("elsewhere/NORVANE.CFG", Config());
  TmuxSession tmux({"./norvcfg"}, Here());
  WaitForMenu(tmux);
  EXPECT_EQ(QuitAnswering(tmux, "y"), 0) << tmux.LastCapture();

  const std::string record = ReadAll(dir_ / "elsewhere/NORVANE.CFG");
  EXPECT_EQ(record.size(), kRecordSize);
  EXPECT_EQ(ShortStrAt(record, kSiteAddressAt), "2:280/1");
  EXPECT_TRUE(fs::is_symlink(Config()));
  EXPECT_EQ(ReadAll(Backup()), text);
  EXPECT_EQ(Entries(), InstalledAnd({"NORVANE.CFG", "NORVANE.BAK", "elsewhere"}));
  EXPECT_EQ(EntriesOf(dir_ / "elsewhere"), (std::set<std::string>{"NORVANE.CFG", kLockFile}));
}

// Through a trusted link into another file system (a tmpfs), the backup
// beside the link is a copy of the old file, and the save goes through.
TEST_F(Saves, ATrustedLinkIntoATmpfsIsSavedWithItsBackupBesideTheLink) {
  const std::string text = "SITE_ADDRESS 2:280/1\r\n";  // imported: its save keeps it
  const fs::path other = ConfigOnAnotherFileSystem(text);
  if (other.empty()) GTEST_SKIP() << "no other file system in /dev/shm";
  TmuxSession tmux({"./norvcfg"}, Here());
  WaitForMenu(tmux);
  EXPECT_EQ(QuitAnswering(tmux, "y"), 0) << tmux.LastCapture();
  EXPECT_TRUE(Contains(Said(tmux), "norvcfg: saved " + Config().string() + " (the old file kept as NORVANE.BAK)"))
      << Said(tmux);

  const std::string record = ReadAll(other / "NORVANE.CFG");
  EXPECT_EQ(record.size(), kRecordSize);
  EXPECT_EQ(ShortStrAt(record, kSiteAddressAt), "2:280/1");
  EXPECT_TRUE(fs::is_symlink(Config()));
  EXPECT_EQ(ReadAll(Backup()), text);
  EXPECT_EQ(Entries(), InstalledAnd({"NORVANE.CFG", "NORVANE.BAK"}));
  EXPECT_EQ(EntriesOf(other), (std::set<std::string>{"NORVANE.CFG", kLockFile}));
}

// --- kills -----------------------------------------------------------------------

// A backing-up save by the link route makes four of these calls: the new
// file linked in from its unnamed temporary, the old file's second link,
// the rename of that link over the older backup, the rename of the new file
// over the old one. Through a link into another file system the copy route
// makes two renames: of the old file's copy over the older backup, then of
// the new file over the old one. (The swap route, for a file no link may be
// made to, is not met by a save any more: such a file, another user's that
// this user may write but not read, is never loaded, so never saved over.)
struct KillAt {
  const char* syscall;
  int call;
  bool next_run_saves;
  bool other_file_system = false;
};

class KilledSave : public Saves, public ::testing::WithParamInterface<KillAt> {};

TEST_P(KilledSave, KeepsTheOldFileReachableAndTheNextRunLeavesNoTemporaryFile) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const KillAt& c = GetParam();
  const std::string text = "SITE_ADDRESS 2:280/1\r\n", older = "an older backup";
  fs::path target_dir = dir_;
  if (c.other_file_system) {
    target_dir = ConfigOnAnotherFileSystem(text);
    if (target_dir.empty()) GTEST_SKIP() << "no other file system in /dev/shm";
  } else {
    WriteAll(Config(), text);
  }
  WriteAll(Backup(), older);
  const std::vector<std::string> editor = {"./norvcfg"};
  const std::string inject = std::string(c.syscall) + ":signal=SIGKILL:when=" + std::to_string(c.call);
  {
    TmuxSession tmux(UnderStrace(inject, editor), Here());
    WaitForMenu(tmux);
    EXPECT_EQ(QuitAnswering(tmux, "y"), 128 + SIGKILL) << tmux.LastCapture();
  }
  const std::string config = ReadAll(Config()), backup = ReadAll(Backup());
  EXPECT_TRUE(config == text || backup == text) << "the old file is under one of its names";
  EXPECT_TRUE(config == text || config.size() == kRecordSize) << "and the file is whole";

  TmuxSession next(editor, Here());
  WaitForMenu(next);
  const std::optional<int> status = QuitAnswering(next, c.next_run_saves ? "y" : "n");
  EXPECT_EQ(status, 0) << next.LastCapture();
  if (c.other_file_system) {
    EXPECT_EQ(Entries(), InstalledAnd({"NORVANE.CFG", "NORVANE.BAK"})) << "no temporary file";
    EXPECT_EQ(EntriesOf(target_dir), (std::set<std::string>{"NORVANE.CFG", kLockFile})) << "nor there";
  } else {
    EXPECT_EQ(Entries(), InstalledAnd({"NORVANE.CFG", "NORVANE.BAK", kLockFile})) << "no temporary file";
  }
  if (c.next_run_saves) {
    EXPECT_EQ(ReadAll(Config()).size(), kRecordSize);
    EXPECT_TRUE(ReadAll(Backup()) == text || ReadAll(Backup()).size() == kRecordSize);
  } else {
    EXPECT_EQ(ReadAll(Config()), config);
    EXPECT_EQ(ReadAll(Backup()), backup);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryStep, KilledSave,
                         ::testing::Values(KillAt{"linkat", 1, false}, KillAt{"linkat", 2, true},
                                           KillAt{"renameat", 1, false},
                                           KillAt{"renameat", 2, true},
                                           KillAt{"renameat", 1, false, true},
                                           KillAt{"renameat", 2, true, true}),
                         [](const auto& info) {
                           return std::string(info.param.syscall) + "_call" + std::to_string(info.param.call) +
                                  (info.param.other_file_system ? "_of_a_copy_across_file_systems" : "");
                         });

// --- limits and signals ------------------------------------------------------------

TEST_F(Saves, AFileSizeLimitGivesTheRetryQuestion) {
  const std::string stored = RecordWithSite("2:280/1");
  WriteAll(Config(), stored);
  TmuxSession tmux({"prlimit", "--fsize=10000", "./norvcfg"}, Here());
  WaitForMenu(tmux);
  const std::string said = GiveUpAFailedSave(tmux, "NORVANE.CFG cannot be saved: File too large. Retry?");
  EXPECT_TRUE(Contains(said, "File too large")) << said;
  EXPECT_TRUE(Contains(said, "no rescue copy could be written")) << said;

  EXPECT_EQ(ReadAll(Config()), stored);
  EXPECT_EQ(Entries(), InstalledAnd({"NORVANE.CFG", kLockFile}));
}

TEST_F(Saves, ASigtermDuringASlowedWriteEndsWith143AndAWholeFile) {
  if (!StraceWorks()) GTEST_SKIP() << "strace cannot trace here";
  const std::string stored = RecordWithSite("2:280/1");
  WriteAll(Config(), stored);
  TmuxSession tmux(UnderStrace(SlowFsync(), {"./norvcfg"}), Here());
  WaitForMenu(tmux);
  FlipASwitch(tmux);
  const pid_t editor = TracedChild(tmux);
  ASSERT_GT(editor, 0);
  AnswerSaveQuestion(tmux, "y");
  ASSERT_TRUE(WaitUntilInTheSlowedFsync(editor)) << tmux.LastCapture();
  ASSERT_EQ(kill(editor, SIGTERM), 0);
  EXPECT_EQ(tmux.WaitForExit(kSlowSaveMs), 128 + SIGTERM) << tmux.LastCapture();
  EXPECT_TRUE(Contains(Said(tmux), "norvcfg: saved ")) << tmux.LastCapture();

  EXPECT_EQ(ReadAll(Config()), WithSwitchOn(stored, 0));
  EXPECT_EQ(Entries(), InstalledAnd({"NORVANE.CFG", kLockFile}));
}

TEST_F(Saves, ASighupAfterAnEditLeavesTheRescueCopyAndTheRecordUnchanged) {
  const std::string stored = RecordWithSite("2:280/1");
  WriteAll(Config(), stored);
  TmuxSession tmux({"./norvcfg"}, Here());
  WaitForMenu(tmux);
  HangUpAfterAnEdit(tmux, dir_ / "NORVANE.CFG.save");

  EXPECT_EQ(ReadAll(Config()), stored);
  EXPECT_EQ(ReadAll(dir_ / "NORVANE.CFG.save"), WithSwitchOn(stored, 0));
  EXPECT_EQ(Entries(), InstalledAnd({"NORVANE.CFG", "NORVANE.CFG.save"}));
}

// An earlier run's rescue copy is kept: the new one takes the next name,
// mode 0600, and standard error names it.
TEST_F(Saves, AnEarlierRescueCopyIsKeptAndTheNextOneIsSave1) {
  const std::string stored = RecordWithSite("2:280/1");
  WriteAll(Config(), stored);
  WriteAll(dir_ / "NORVANE.CFG.save", "an earlier run's edits");
  TmuxSession tmux({"./norvcfg"}, Here());
  WaitForMenu(tmux);
  HangUpAfterAnEdit(tmux, dir_ / "NORVANE.CFG.save.1");

  EXPECT_EQ(ReadAll(dir_ / "NORVANE.CFG.save"), "an earlier run's edits");
  EXPECT_EQ(ReadAll(dir_ / "NORVANE.CFG.save.1"), WithSwitchOn(stored, 0));
  struct stat st {};
  ASSERT_EQ(stat((dir_ / "NORVANE.CFG.save.1").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(ReadAll(Config()), stored);
  EXPECT_EQ(Entries(), InstalledAnd({"NORVANE.CFG", "NORVANE.CFG.save", "NORVANE.CFG.save.1"}));
}

// A SIGHUP while the save waits for another program's save (about 13
// seconds of retries) ends the wait, and the editor, at once: the edits go
// to the rescue copy, and the file is as it was.
TEST_F(Saves, ASighupDuringTheWaitForAnotherSaveEndsTheEditorAtOnceWithItsRescueCopy) {
  const std::string stored = RecordWithSite("2:280/1");
  WriteAll(Config(), stored);
  TmuxSession tmux({"./norvcfg"}, Here());
  WaitForMenu(tmux);
  FlipASwitch(tmux);
  Holder other_save(0, [&] {
    static platform::ReplaceLock lock;  // held until the child ends
    return lock.TryTake(Config()) == platform::kIoOk && lock.Held();
  });
  ASSERT_TRUE(other_save.holding());
  AnswerSaveQuestion(tmux, "y");
  ASSERT_TRUE(tmux.WaitForText("NORVANE.CFG is in use by another program")) << tmux.LastCapture();
  const auto signalled = std::chrono::steady_clock::now();
  ASSERT_EQ(kill(tmux.ProgramPid(), SIGHUP), 0);
  const std::optional<int> status = tmux.WaitForExit(15000);
  const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - signalled);
  EXPECT_EQ(status, 128 + SIGHUP) << tmux.LastCapture();
  RecordProperty("ms_from_signal_to_exit", static_cast<int>(took.count()));
  // The wait had more than twelve seconds to go.
  EXPECT_LT(took.count(), 3000) << "ended " << took.count() << " ms after the signal";
  const std::string said = Said(tmux);
  EXPECT_TRUE(Contains(said, "the edited configuration is in " + (dir_ / "NORVANE.CFG.save").string()))
      << said;

  EXPECT_EQ(ReadAll(Config()), stored);
  EXPECT_EQ(ReadAll(dir_ / "NORVANE.CFG.save"), WithSwitchOn(stored, 0));
  EXPECT_EQ(Entries(), InstalledAnd({"NORVANE.CFG", "NORVANE.CFG.save", kLockFile}));
}

TEST_F(Saves, ASighupWithoutChangesWritesNoRescueCopy) {
  WriteAll(Config(), RecordWithSite("2:280/1"));
  TmuxSession tmux({"./norvcfg"}, Here());
  WaitForMenu(tmux);
  ASSERT_EQ(kill(tmux.ProgramPid(), SIGHUP), 0);
  EXPECT_EQ(tmux.WaitForExit(), 128 + SIGHUP) << tmux.LastCapture();
  EXPECT_EQ(Entries(), InstalledAnd({"NORVANE.CFG"}));
}

// --- the closing line --------------------------------------------------------------

// How a run ends: the file it starts on, what it does and answers, and what
// its closing line says after "norvcfg: saved <the file>" (nullptr: there is
// no such line, nor any other of norvcfg's).
struct RunEnd {
  const char* label;
  bool keyword_text;         // the file holds a keyword text, else a record
  bool edit;                 // a switch flipped before quitting
  const char* answer;        // to "Save changes?", nullptr when it is not asked
  const char* after_saved;
};

class ClosingLine : public Saves, public ::testing::WithParamInterface<RunEnd> {};

TEST_P(ClosingLine, ASaveSaysSoInOneLineAndARunThatSavesNothingSaysNothing) {
  const RunEnd& c = GetParam();
  WriteAll(Config(), c.keyword_text ? "SITE_ADDRESS 2:280/1\r\n" : RecordWithSite("2:280/1"));
  TmuxSession tmux({"./norvcfg"}, Here());
  WaitForMenu(tmux);
  if (c.edit) FlipASwitch(tmux);
  if (c.answer) {
    EXPECT_EQ(QuitAnswering(tmux, c.answer), 0) << tmux.LastCapture();
  } else {
    tmux.SendKeys({"Escape"});
    EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();
  }
  const std::string said = Said(tmux);
  if (c.after_saved == nullptr) {
    EXPECT_FALSE(Contains(said, "norvcfg")) << said;
  } else {
    const std::string line = "norvcfg: saved " + Config().string() + c.after_saved;
    EXPECT_TRUE(Contains(said, line)) << said;
    EXPECT_FALSE(Contains(said.substr(said.find(line) + line.size()), "norvcfg"))
        << "one line\n" << said;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Runs, ClosingLine,
    ::testing::Values(RunEnd{"a_record", false, true, "y", ""},
                      RunEnd{"a_keyword_text", true, false, "y", " (the old file kept as NORVANE.BAK)"},
                      RunEnd{"declined", true, false, "n", nullptr},
                      RunEnd{"nothing_changed", false, false, nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.label); });

// --- kestrel -------------------------------------------------------------------------

class KestrelSaves : public Scratch {
 protected:
  void SetUp() override {
    Scratch::SetUp();
    fs::copy_file(bin_ / "kestrel", dir_ / "kestrel");
    std::string users;
    for (int i = 0; i < 40; ++i) {
      std::string record(39, '\0');
      const std::string name = "USER " + std::to_string(i);
      record[0] = static_cast<char>(name.size());
      record.replace(1, name.size(), name);
      users += record;
    }
    WriteAll(dir_ / "USERS.IDX", users);
  }
  // kestrel indexing the scratch directory into itself, after the words
  // before (a command that runs it).
  Finished RunKestrel(std::vector<std::string> before = {}) {
    before.insert(before.end(), {"./kestrel", ".", "."});
    return RunProgram(before, dir_);
  }
  // kestrel on the two paths, from the scratch directory.
  Finished KestrelOn(const std::vector<std::string>& paths) {
    return RunProgram({"./kestrel", paths.at(0), paths.at(1)}, dir_);
  }
  std::set<std::string> Entries() const { return EntriesOf(dir_); }
};

TEST_F(KestrelSaves, AnUntrustedIndexLinkExits1AndLeavesItsTargetAlone) {
  fs::create_directory(dir_ / "elsewhere");
  WriteAll(dir_ / "elsewhere/passwd", "not an index");
  fs::create_symlink("elsewhere/passwd", dir_ / "USERSIDX.BBS");
  ASSERT_EQ(lchown((dir_ / "USERSIDX.BBS").c_str(), kUser, kUser), 0);
  const Finished run = RunKestrel();
  EXPECT_EQ(run.status, 1) << Described(run);
  EXPECT_TRUE(Contains(run.err, "USERSIDX.BBS is a symbolic link owned by nobody")) << run.err;
  EXPECT_EQ(ReadAll(dir_ / "elsewhere/passwd"), "not an index");
  EXPECT_TRUE(fs::is_symlink(dir_ / "USERSIDX.BBS"));
  EXPECT_EQ(Entries(), (std::set<std::string>{"kestrel", "USERS.IDX", "USERSIDX.BBS", "elsewhere"}));
}

// Root's kestrel in a board where nobody may lay links: a link of another
// user anywhere on either path, or any link in a directory all may write,
// ends the run with exit 1 before anything is read or written through it.
TEST_F(KestrelSaves, AnotherUsersLinkOnEitherPathIsNeitherReadNorWrittenThrough) {
  ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);  // root's, and nobody may pass it
  fs::create_directory(dir_ / "pub");
  ASSERT_EQ(chmod((dir_ / "pub").c_str(), 0777), 0);
  fs::create_directory(dir_ / "elsewhere");
  const std::string secret = std::string(1, '\x0B') + "SECRET LINE" + std::string(27, '\0');
  WriteAll(dir_ / "elsewhere/USERS.IDX", secret);
  WriteAll(dir_ / "secret", secret);
  // Nobody's own doing: a link to a directory, and one to a file in a
  // directory of nobody's.
  for (const std::vector<std::string>& laid :
       {std::vector<std::string>{"ln", "-s", "../elsewhere", "pub/outlink"},
        std::vector<std::string>{"mkdir", "pub/i"},
        std::vector<std::string>{"ln", "-s", "../../secret", "pub/i/USERS.IDX"}}) {
    const Finished made = RunProgram(AsUser(laid), dir_);
    ASSERT_EQ(made.status, 0) << Described(made);
  }
  fs::create_symlink("elsewhere", dir_ / "mine");  // root's, in root's directory

  struct Case {
    std::vector<std::string> paths;
    std::string refusal;
  };
  const std::string owned = " is a symbolic link owned by nobody, not followed";
  const Case cases[] = {
      {{".", "pub/outlink"}, "Cannot create pub/outlink/USERSIDX.BBS (pub/outlink" + owned},
      {{".", "pub/outlink/"}, "Cannot create pub/outlink/USERSIDX.BBS (pub/outlink" + owned},
      {{"pub/outlink", "."}, "Cannot open pub/outlink/USERS.IDX (pub/outlink" + owned},
      {{"pub/i", "."}, "Cannot open pub/i/USERS.IDX (pub/i/USERS.IDX" + owned},
      {{"pub/i/USERS.IDX", "."}, "Cannot open pub/i/USERS.IDX (pub/i/USERS.IDX" + owned},
      {{"mine/../pub/i/USERS.IDX", "mine"},
       "Cannot open mine/../pub/i/USERS.IDX (elsewhere/../pub/i/USERS.IDX" + owned},
  };
  const std::set<std::string> before = Entries();
  for (const Case& c : cases) {
    const Finished run = KestrelOn(c.paths);
    const std::string label = c.paths[0] + " " + c.paths[1];
    EXPECT_EQ(run.status, 1) << label << "\n" << Described(run);
    EXPECT_TRUE(Contains(run.err, c.refusal)) << label << "\n" << run.err;
    EXPECT_FALSE(Contains(run.out + run.err, "SECRET")) << label << ": nothing of it is printed";
    EXPECT_EQ(ReadAll(dir_ / "secret"), secret) << label;
    EXPECT_EQ(EntriesOf(dir_ / "elsewhere"), std::set<std::string>{"USERS.IDX"}) << label;
    EXPECT_EQ(ReadAll(dir_ / "elsewhere/USERS.IDX"), secret) << label;
    EXPECT_EQ(Entries(), before) << label << ": no index written";
  }

  // Through root's own link the same file is read, and written beside it.
  const Finished trusted = KestrelOn({"mine", "mine"});
  EXPECT_EQ(trusted.status, 0) << Described(trusted);
  EXPECT_TRUE(Contains(trusted.out, "Indexed SECRET LINE")) << trusted.out;
  EXPECT_EQ(ReadAll(dir_ / "elsewhere/USERSIDX.BBS").size(), 8u);
}

// At every start, even one that goes no further than its input.
TEST_F(KestrelSaves, WhatAKilledRunLeftIsSweptAtTheNextStart) {
  const pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  WriteAll(dir_ / (".USERSIDX.BBS." + std::to_string(gone) + ".3f2a.tmp"), "half an index");
  fs::remove(dir_ / "USERS.IDX");
  EXPECT_EQ(RunKestrel().status, 1);
  EXPECT_EQ(Entries(), std::set<std::string>{"kestrel"});
}

TEST_F(KestrelSaves, AFileSizeLimitExits1AndKeepsThePreviousIndex) {
  ASSERT_EQ(RunKestrel().status, 0);
  const std::string previous = ReadAll(dir_ / "USERSIDX.BBS");
  ASSERT_EQ(previous.size(), 40u * 8);
  WriteAll(dir_ / "USERS.IDX", ReadAll(dir_ / "USERS.IDX") + std::string(39, '\0'));
  const Finished limited = RunKestrel({"prlimit", "--fsize=100"});
  EXPECT_EQ(limited.status, 1) << Described(limited);
  EXPECT_TRUE(Contains(limited.err, "File too large")) << limited.err;
  EXPECT_EQ(ReadAll(dir_ / "USERSIDX.BBS"), previous);
  EXPECT_EQ(Entries(), (std::set<std::string>{"kestrel", "USERS.IDX", "USERSIDX.BBS"}));
}

}  // namespace
}  // namespace norvcfg_e2e
