// Replacing a file ("W"): all of the new content or the old file unchanged.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "file_fixture.h"
#include "base/files.h"

namespace {

using files_test::CountingClock;
using files_test::ModeBits;
using files_test::ReadFile;
using files_test::RunWithFileSizeLimit;
using files_test::TempDir;
using files_test::WriteFile;

const std::string kOld = "the previous index, which must survive";

// Both ways of holding the new content: an unnamed O_TMPFILE and the named
// temporary file of file systems without it.
class ReplaceTest : public ::testing::TestWithParam<bool> {
 protected:
  // First among the members, so the choice is made before a test opens anything and is undone
  // after the other members are gone.
  files_test::ScopedSetting anonymous_temp_files{platform::UseAnonymousTempFiles, GetParam()};
  TempDir dir;
  std::string path = dir / "USERSIDX.BBS";
  CountingClock clock;
  platform::ScopedClock use{&clock};
};

TEST_P(ReplaceTest, FailingWriteKeepsTheOldFileAndLeavesNothingBehind) {
  WriteFile(path, kOld);
  const std::string name = path;
  // Exit code: 0 when both the write and the close reported the failure.
  const int status = RunWithFileSizeLimit(4096, [&name] {
    base::SharedFile f;
    if (!base::OpenShared(f, name, "W", 8, 0x12)) return 10;
    // 65536 bytes are sixteen times the limit of 4096, and at 8 bytes a record they make 8192
    // records.
    const std::string block(64 * 1024, 'N');
    const bool written = base::WriteRecords(f, block.data(), block.size() / 8);
    const bool closed = base::CloseShared(f);
    // Each call that wrongly reports success adds its own number, so 1 blames the write, 2 the
    // close and 3 both; 10 means that the open failed.
    return (written ? 1 : 0) + (closed ? 2 : 0);
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(path), kOld);
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"USERSIDX.BBS"});
}

TEST_P(ReplaceTest, DroppedHandleKeepsTheOldFile) {
  WriteFile(path, kOld);
  {
    // The inner scope ends the handle's life before the checks. Its destructor has to drop the new
    // content, where CloseShared would have put it in place.
    base::SharedFile f;
    ASSERT_TRUE(base::OpenShared(f, path, "W", 1, 0x12));
    ASSERT_TRUE(base::WriteRecords(f, "partial", 7));
  }  // never closed: an error path that returns early
  EXPECT_EQ(ReadFile(path), kOld);
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"USERSIDX.BBS"});
}

TEST_P(ReplaceTest, KeepsThePermissionBitsAndTheOwner) {
  WriteFile(path, kOld);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  // Giving a file to another owner takes root, so the owner is checked just in that case.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown(path.c_str(), 1234, 5678), 0);
  }
  // A newly created file would come out as 0644 under this mask, so the 0640 below can only have
  // been taken over from the old file. The mask belongs to the whole process and is put back
  // afterwards.
  const mode_t old_mask = umask(022);
  base::SharedFile f;
  ASSERT_TRUE(base::OpenShared(f, path, "W", 1, 0x42));
  ASSERT_TRUE(base::WriteRecords(f, "new", 3));
  EXPECT_TRUE(base::CloseShared(f));
  umask(old_mask);
  EXPECT_EQ(ReadFile(path), "new");
  EXPECT_EQ(ModeBits(path), 0640u);
  if (root) {
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 1234u);
    EXPECT_EQ(st.st_gid, 5678u);
  }
}

TEST_P(ReplaceTest, NewFileGetsTheUsualCreationMode) {
  // With no old file to copy from, the usual 0666 loses the bits of the mask: 0666 without 027
  // leaves 0640.
  const mode_t old_mask = umask(027);
  base::SharedFile f;
  ASSERT_TRUE(base::OpenShared(f, path, "W", 1, 0x12));
  // Closing without a single write still commits, and the result is an empty file.
  EXPECT_TRUE(base::CloseShared(f));
  umask(old_mask);
  EXPECT_EQ(ModeBits(path), 0640u);
  EXPECT_EQ(ReadFile(path), "");
}

TEST_P(ReplaceTest, ThroughASymbolicLinkTheTargetIsReplacedAndTheLinkKept) {
  ASSERT_EQ(mkdir((dir / "real").c_str(), 0755), 0);
  WriteFile(dir / "real/INDEX", kOld);
  ASSERT_EQ(symlink("real/INDEX", (dir / "hop").c_str()), 0);
  // The chain runs from path to hop to real/INDEX. The relative second link has to be resolved
  // from the directory that holds it, not from the working directory.
  ASSERT_EQ(symlink((dir / "hop").c_str(), path.c_str()), 0);  // absolute, then relative
  base::SharedFile f;
  ASSERT_TRUE(base::OpenShared(f, path, "W", 1, 0x12));
  ASSERT_TRUE(base::WriteRecords(f, "fresh", 5));
  EXPECT_TRUE(base::CloseShared(f));
  struct stat st {};
  // lstat looks at the link itself. Had the new file been renamed over path, a regular file would
  // stand here.
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  ASSERT_EQ(lstat((dir / "hop").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(ReadFile(dir / "real/INDEX"), "fresh");
  EXPECT_EQ(dir.Entries(), (std::set<std::string>{"USERSIDX.BBS", "hop", "real"}));
}

TEST_P(ReplaceTest, MissingDirectoryFailsAtOnceAndCreatesNothing) {
  base::SharedFile f;
  const base::OpenOutcome outcome = base::OpenShared(f, dir / "gone/USERSIDX.BBS", "W", 8, 0x12);
  EXPECT_FALSE(outcome);
  // A missing directory is not a sharing violation, so waiting could not help and there is no
  // second attempt.
  EXPECT_EQ(outcome.attempts, 1);
  EXPECT_EQ(clock.PauseCount(), 0);
  EXPECT_TRUE(dir.Entries().empty());
}

TEST_P(ReplaceTest, CreateEmptyFileEmptiesAnExistingFile) {
  WriteFile(path, kOld);
  EXPECT_TRUE(base::CreateEmptyFile(path));
  EXPECT_EQ(ReadFile(path), "");
  EXPECT_TRUE(base::CreateEmptyFile(dir / "NEW"));
  EXPECT_EQ(base::FileSizeOf(dir / "NEW"), 0);
  EXPECT_FALSE(base::CreateEmptyFile(dir / "gone/NEW"));
}

INSTANTIATE_TEST_SUITE_P(TempFiles, ReplaceTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Anonymous" : "Named"; });

// A writer killed half-way: with the unnamed temporary file not even a
// stray file is left.
TEST(ReplaceKilled, KilledWriterLeavesTheOldFileAlone) {
  TempDir dir;
  const std::string path = dir / "USERSIDX.BBS";
  WriteFile(path, kOld);
  // The child sends a byte through the pipe once its write is done, so the kill cannot come too
  // early.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    base::SharedFile f;
    if (base::OpenShared(f, path, "W", 1, 0x12)) base::WriteRecords(f, "half", 4);
    (void)!write(ready[1], "w", 1);
    // Keeps the handle open and uncommitted until the signal arrives; returning would run the
    // destructor's cleanup, which a killed process does not get.
    pause();
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  kill(pid, SIGKILL);
  // Waits until the child is gone and its descriptors are closed, so the directory is checked in
  // its final state.
  waitpid(pid, nullptr, 0);
  close(ready[0]);
  close(ready[1]);
  EXPECT_EQ(ReadFile(path), kOld);
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"USERSIDX.BBS"});
}

}  // namespace
