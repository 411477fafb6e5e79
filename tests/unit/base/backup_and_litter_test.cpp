// A replace that keeps the old file as a backup, and the temporary files of
// replaces: removed at every end that runs the clean-ups, and swept away by
// the next replace when a killed process left them behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "file_fixture.h"
#include "base/files.h"
#include "platform/exit.h"

namespace {

using files_test::ReadFile;
using files_test::TempDir;
using files_test::WriteFile;

const std::string kOld = "the configuration someone else wrote";
const std::string kOlder = "an older backup";
const std::string kNew = "ours";

ino_t InodeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// Replaces path with kNew, keeping the old file as backup; the result of
// the close.
bool ReplaceKeeping(const std::string& path, const std::string& backup) {
  base::SharedFile f;
  if (!base::OpenShared(f, path, "W", 1, base::ShareReadWriteDenyNone)) return false;
  f.file.KeepReplacedAs(backup);
  base::WriteRecords(f, kNew.data(), kNew.size());
  return base::CloseShared(f);
}

// Every way of holding the new content and of keeping the old file: a
// second link, or the swap of file systems (and owners) that allow none.
struct Ways {
  bool anonymous_temp;
  bool links;
};

class BackupTest : public ::testing::TestWithParam<Ways> {
 protected:
  files_test::ScopedSetting anonymous_temp_files{platform::UseAnonymousTempFiles,
                                                 GetParam().anonymous_temp};
  files_test::ScopedSetting backup_links{platform::UseBackupLinks, GetParam().links};
  TempDir dir;
  std::string path = dir / "NORVANE.CFG";
  files_test::CountingClock clock;
  platform::ScopedClock use{&clock};
};

TEST_P(BackupTest, TheOldFileItselfBecomesTheBackup) {
  WriteFile(path, kOld);
  WriteFile(dir / "NORVANE.BAK", kOlder);
  // No read permission: kept all the same, since it is never read.
  ASSERT_EQ(chmod(path.c_str(), 0200), 0);
  const ino_t old_file = InodeOf(path);

  ASSERT_TRUE(ReplaceKeeping(path, "NORVANE.BAK"));
  EXPECT_EQ(ReadFile(path), kNew);
  EXPECT_EQ(InodeOf(dir / "NORVANE.BAK"), old_file) << "the same file, not a copy";
  EXPECT_EQ(ReadFile(dir / "NORVANE.BAK"), kOld);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"NORVANE.BAK", "NORVANE.CFG"}));
}

TEST_P(BackupTest, WithoutAnOldFileThereIsNoBackup) {
  ASSERT_TRUE(ReplaceKeeping(path, "NORVANE.BAK"));
  EXPECT_EQ(ReadFile(path), kNew);
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"NORVANE.CFG"});
}

TEST_P(BackupTest, ABackupThatCannotBeMadeFailsTheReplaceAndKeepsTheOldFile) {
  WriteFile(path, kOld);
  // A directory that is not empty can take no file's name.
  ASSERT_EQ(mkdir((dir / "NORVANE.BAK").c_str(), 0755), 0);
  WriteFile(dir / "NORVANE.BAK/KEEP", kOlder);

  EXPECT_FALSE(ReplaceKeeping(path, "NORVANE.BAK"));
  EXPECT_EQ(ReadFile(path), kOld);
  EXPECT_EQ(ReadFile(dir / "NORVANE.BAK/KEEP"), kOlder);
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"NORVANE.BAK", "NORVANE.CFG"}))
      << "no temporary file is left";
}

// After "ln NORVANE.CFG NORVANE.BAK", or a kill between the two renames,
// the backup is the old file already: a rename between two links of one
// file would do nothing and leave its temporary name behind.
TEST_P(BackupTest, ABackupThatIsTheOldFileAlreadyStaysAndNothingIsLeft) {
  WriteFile(path, kOld);
  ASSERT_EQ(link(path.c_str(), (dir / "NORVANE.BAK").c_str()), 0);
  for (int save = 0; save < 2; ++save) {
    ASSERT_TRUE(ReplaceKeeping(path, "NORVANE.BAK")) << save;
    EXPECT_EQ(ReadFile(path), kNew) << save;
    EXPECT_EQ(dir.Entries(), (std::set<std::string>{"NORVANE.BAK", "NORVANE.CFG"})) << save;
  }
  EXPECT_EQ(ReadFile(dir / "NORVANE.BAK"), kNew) << "the second save kept the first one's file";
}

// Through a trusted link the target is replaced, and the backup goes beside
// the name the operator uses, never into the target's directory.
TEST_P(BackupTest, ThroughALinkTheBackupGoesBesideTheLink) {
  ASSERT_EQ(mkdir((dir / "elsewhere").c_str(), 0755), 0);
  WriteFile(dir / "elsewhere/NORVANE.CFG", kOld);
  WriteFile(dir / "elsewhere/NORVANE.BAK", "not ours to replace");
  WriteFile(dir / "NORVANE.BAK", kOlder);
  ASSERT_EQ(symlink("elsewhere/NORVANE.CFG", path.c_str()), 0);

  ASSERT_TRUE(ReplaceKeeping(path, "NORVANE.BAK"));
  EXPECT_EQ(ReadFile(dir / "elsewhere/NORVANE.CFG"), kNew);
  EXPECT_EQ(ReadFile(dir / "NORVANE.BAK"), kOld);
  EXPECT_EQ(ReadFile(dir / "elsewhere/NORVANE.BAK"), "not ours to replace");
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"NORVANE.BAK", "NORVANE.CFG", "elsewhere"}));
  EXPECT_EQ(TempDir::EntriesOf(dir / "elsewhere"),
            (std::set<std::string>{"NORVANE.BAK", "NORVANE.CFG"}));
}

// A trusted link into another file system (a tmpfs): neither a second link
// nor a rename reaches the backup beside the link, so the old file is
// copied there, with its permission bits, over the older backup.
TEST_P(BackupTest, ThroughALinkIntoAnotherFileSystemTheBackupIsACopy) {
  std::string pattern = "/dev/shm/norvane-other-fs-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) GTEST_SKIP() << "no /dev/shm";
  const std::string other = pattern;
  struct stat here {}, there {};
  ASSERT_EQ(stat(dir.path().c_str(), &here), 0);
  ASSERT_EQ(stat(other.c_str(), &there), 0);
  if (here.st_dev == there.st_dev) {
    std::filesystem::remove_all(other);
    GTEST_SKIP() << "/dev/shm is on the file system of the scratch directory";
  }
  WriteFile(other + "/NORVANE.CFG", kOld);
  ASSERT_EQ(chmod((other + "/NORVANE.CFG").c_str(), 0640), 0);
  WriteFile(dir / "NORVANE.BAK", kOlder);
  ASSERT_EQ(symlink((other + "/NORVANE.CFG").c_str(), path.c_str()), 0);

  ASSERT_TRUE(ReplaceKeeping(path, "NORVANE.BAK"));
  EXPECT_EQ(ReadFile(other + "/NORVANE.CFG"), kNew);
  EXPECT_EQ(ReadFile(dir / "NORVANE.BAK"), kOld);
  EXPECT_EQ(files_test::ModeBits(dir / "NORVANE.BAK"), 0640u);
  EXPECT_TRUE(std::filesystem::is_symlink(path));
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"NORVANE.BAK", "NORVANE.CFG"}));
  EXPECT_EQ(TempDir::EntriesOf(other), std::set<std::string>{"NORVANE.CFG"});

  // One that cannot be read cannot be copied: no backup, and the old file
  // stays.
  if (geteuid() == 0) {
    WriteFile(other + "/NORVANE.CFG", kOld);
    for (const std::string& mine : {other, other + "/NORVANE.CFG", dir.path()})
      ASSERT_EQ(chown(mine.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod((other + "/NORVANE.CFG").c_str(), 0200), 0);
    ASSERT_EQ(lchown(path.c_str(), 65534, 65534), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
      _exit(ReplaceKeeping(path, "NORVANE.BAK") ? 11 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(ReadFile(other + "/NORVANE.CFG"), kOld);
    EXPECT_EQ(ReadFile(dir / "NORVANE.BAK"), kOld) << "the backup before";
    EXPECT_EQ(dir.Entries(), (std::set<std::string>{"NORVANE.BAK", "NORVANE.CFG"}));
    EXPECT_EQ(TempDir::EntriesOf(other), std::set<std::string>{"NORVANE.CFG"});
  }
  std::filesystem::remove_all(other);
}

INSTANTIATE_TEST_SUITE_P(Ways, BackupTest,
                         ::testing::Values(Ways{true, true}, Ways{false, true}, Ways{true, false},
                                           Ways{false, false}),
                         [](const auto& info) {
                           return std::string(info.param.anonymous_temp ? "Anonymous" : "Named") +
                                  (info.param.links ? "Link" : "Swap");
                         });

// The pid of a process that has just ended.
pid_t GonePid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

std::string TempFileOf(const std::string& name, pid_t pid) {
  return "." + name + "." + std::to_string(pid) + ".3f2a1c0.tmp";
}

// A process that opened path for a replace, wrote to it and was killed with
// SIGKILL before closing: the named temporary file it leaves.
std::string KilledWriterLeftovers(const TempDir& dir, const std::string& name) {
  int ready[2];
  if (pipe(ready) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    platform::UseAnonymousTempFiles(false);
    base::SharedFile f;
    if (base::OpenShared(f, dir / name, "W", 1, base::ShareReadWriteDenyAll))
      base::WriteRecords(f, "half", 4);
    (void)!write(ready[1], "w", 1);
    pause();
    _exit(0);
  }
  char c;
  (void)!read(ready[0], &c, 1);
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  for (const std::string& entry : dir.Entries())
    if (entry.starts_with("." + name + "." + std::to_string(pid) + ".")) return entry;
  return {};
}

TEST(StaleTempFiles, TheNextReplaceRemovesWhatAKilledWriterLeft) {
  TempDir dir;
  WriteFile(dir / "USERSIDX.BBS", kOld);
  const std::string leftover = KilledWriterLeftovers(dir, "USERSIDX.BBS");
  ASSERT_FALSE(leftover.empty()) << "the killed writer left its temporary file";
  EXPECT_EQ(ReadFile(dir / "USERSIDX.BBS"), kOld);

  base::SharedFile f;
  ASSERT_TRUE(base::OpenShared(f, dir / "USERSIDX.BBS", "W", 1, base::ShareReadWriteDenyAll));
  EXPECT_EQ(dir.Entries().count(leftover), 0u) << "swept when the next replace opens";
  ASSERT_TRUE(base::WriteRecords(f, kNew.data(), kNew.size()));
  ASSERT_TRUE(base::CloseShared(f));
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"USERSIDX.BBS"});
}

TEST(StaleTempFiles, OnlyTheDeadProcessesFilesOfTheSameNameGo) {
  TempDir dir;
  const pid_t gone = GonePid();
  const std::string swept[] = {
      TempFileOf("NORVANE.CFG", gone),
      TempFileOf("NORVANE.CFG", getpid()),  // our pid, but no file we are writing
      TempFileOf(".NORVANE.CFG.lock", gone),  // of a lock file traded for ours
  };
  const std::string kept[] = {
      TempFileOf("NORVANE.CFG", getppid()),    // its process still runs
      TempFileOf("USERSIDX.BBS", gone),        // another file's
      ".NORVANE.CFG.lock",                     // the lock file itself
      TempFileOf("NORVANE.CFG.1", gone),       // of a numbered name: not a replace's
      "." "NORVANE.CFG." + std::to_string(gone) + ".notHEX.tmp",
      "." "NORVANE.CFG." + std::to_string(gone) + ".tmp",
      "NORVANE.CFG." + std::to_string(gone) + ".3f.tmp",
      "." "NORVANE.CFG." + std::to_string(gone) + ".3f.tmp.old",
  };
  for (const std::string& name : swept) WriteFile(dir / name, "x");
  for (const std::string& name : kept) WriteFile(dir / name, "x");

  // The text replace sweeps as the record one does.
  base::SharedTextFile text;
  ASSERT_TRUE(base::OpenSharedText(text, dir / "NORVANE.CFG", 'W', base::ShareReadWriteDenyNone));
  ASSERT_TRUE(base::CloseSharedText(text));

  std::set<std::string> expected(std::begin(kept), std::end(kept));
  expected.insert("NORVANE.CFG");
  EXPECT_EQ(dir.Entries(), expected);
}

// Private files take a name or one of its numbered ones: their temporary
// files are swept for all of them.
TEST(StaleTempFiles, ThoseOfANameAndItsNumberedNamesGoTogether) {
  TempDir dir;
  const pid_t gone = GonePid();
  const std::string swept[] = {
      TempFileOf("NORVANE.CFG.save", gone),
      TempFileOf("NORVANE.CFG.save.1", gone),
      TempFileOf("NORVANE.CFG.save.27", gone),
  };
  const std::string kept[] = {
      TempFileOf("NORVANE.CFG.save.1", getppid()),  // its process still runs
      TempFileOf("NORVANE.CFG.save.x", gone),       // no number
      TempFileOf("NORVANE.CFG", gone),              // another name's
      "NORVANE.CFG.save.1",
  };
  for (const std::string& name : swept) WriteFile(dir / name, "x");
  for (const std::string& name : kept) WriteFile(dir / name, "x");
  platform::RemoveStaleTempFilesOfNumbered(dir / "NORVANE.CFG.save");
  EXPECT_EQ(dir.Entries(), std::set<std::string>(std::begin(kept), std::end(kept)));
}

TEST(OwnTempFiles, AnEndThroughTheCleanupsRemovesTheProgramsOwn) {
  TempDir dir;
  WriteFile(dir / "USERSIDX.BBS", kOld);
  const pid_t pid = fork();
  if (pid == 0) {
    platform::UseAnonymousTempFiles(false);
    base::SharedFile f;
    if (!base::OpenShared(f, dir / "USERSIDX.BBS", "W", 1, base::ShareReadWriteDenyAll)) _exit(10);
    base::WriteRecords(f, "half", 4);
    if (dir.Entries().size() != 2) _exit(11);
    platform::Terminate(3, {});  // a signal's or a fatal error's end
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 3);
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"USERSIDX.BBS"});
  EXPECT_EQ(ReadFile(dir / "USERSIDX.BBS"), kOld);
}

TEST(OwnTempFiles, AChildThatExitsLeavesItsParentsAlone) {
  TempDir dir;
  const files_test::ScopedSetting named_temp_files(platform::UseAnonymousTempFiles, false);
  base::SharedFile f;
  ASSERT_TRUE(base::OpenShared(f, dir / "USERSIDX.BBS", "W", 1, base::ShareReadWriteDenyAll));
  const pid_t pid = fork();
  if (pid == 0) std::exit(0);  // runs the clean-ups it inherited
  waitpid(pid, nullptr, 0);
  ASSERT_TRUE(base::WriteRecords(f, kNew.data(), kNew.size()));
  EXPECT_TRUE(base::CloseShared(f));
  EXPECT_EQ(ReadFile(dir / "USERSIDX.BBS"), kNew);
}

}  // namespace
