// The replace lock: a lock file of its own beside the file that only those
// who may replace the file can hold. Other users, made with setuid in child
// processes, hold every file they can open and plant what they can under
// the lock file's name; none of it stops the lock.
#include "platform/replace_lock.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/file_types.h"
#include "tests/unit/base/file_fixture.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;
constexpr uid_t kStranger = 65533;  // a second user other than root

using files_test::BecomeUser;
using files_test::HoldingChild;

// flock(LOCK_EX) on every path given that can be opened; true when one was.
bool FlockEveryone(const std::vector<std::string>& paths) {
  bool any = false;
  for (const std::string& path : paths) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK);  // kept open: the lock goes with it
    if (fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0) any = true;
  }
  return any;
}

// What TryTake gives in a child process as user uid, and whether it then
// holds the lock: kNotHeld for kIoOk without it.
constexpr int kNotHeld = 200;
int TakeAs(uid_t uid, const std::string& path) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (uid != 0 && !BecomeUser(uid)) _exit(100);
    ReplaceLock lock;
    const int result = lock.TryTake(path);
    _exit(result == kIoOk ? (lock.Held() ? 0 : kNotHeld) : result == kIoSharingViolation ? 1 : 101);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

class ReplaceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to be other users";
    std::ofstream(path_) << "the configuration";
  }
  static struct stat StatOf(const std::string& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st;
  }
  void Give(const std::string& path, uid_t owner, gid_t group, mode_t mode) {
    ASSERT_EQ(lchown(path.c_str(), owner, group), 0) << path;
    if (!fs::is_symlink(path)) {
      ASSERT_EQ(chmod(path.c_str(), mode), 0) << path;
    }
  }
  std::set<std::string> Entries() const { return scratch_.Entries(); }

  files_test::TempDir scratch_;
  std::string dir_ = scratch_.path().substr(0, scratch_.path().size() - 1);
  std::string path_ = dir_ + "/NORVANE.CFG", lock_file_ = dir_ + "/.NORVANE.CFG.lock";
};

TEST_F(ReplaceLockTest, TheLockFileIsMadeOnceWithItsModeAndNeverRemoved) {
  const mode_t old_umask = umask(0);  // the mode is the lock's own, whatever the umask
  {
    ReplaceLock lock;
    ASSERT_EQ(lock.TryTake(path_), kIoOk);
    EXPECT_TRUE(lock.Held());
    EXPECT_EQ(LockFileName("NORVANE.CFG"), ".NORVANE.CFG.lock");
  }
  umask(old_umask);
  const struct stat st = StatOf(lock_file_);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, 0u);
  const ino_t first = st.st_ino;
  ReplaceLock again;
  ASSERT_EQ(again.TryTake(path_), kIoOk);
  EXPECT_EQ(StatOf(lock_file_).st_ino, first) << "the same file, kept";
  EXPECT_EQ(Entries(), (std::set<std::string>{"NORVANE.CFG", ".NORVANE.CFG.lock"}));
}

TEST_F(ReplaceLockTest, InADirectoryItsGroupMayWriteTheGroupSharesIt) {
  Give(dir_, 0, kNobody, 0770);
  ReplaceLock lock;
  ASSERT_EQ(lock.TryTake(path_), kIoOk);
  const struct stat st = StatOf(lock_file_);
  EXPECT_EQ(st.st_mode & 07777, 0660u);
  EXPECT_EQ(st.st_gid, kNobody);
  EXPECT_EQ(st.st_uid, 0u);
}

TEST_F(ReplaceLockTest, AnotherSaverWaitsUntilTheHolderLetsGoOrDies) {
  auto take = [&] {
    static ReplaceLock lock;  // one per child: the child keeps it
    return lock.TryTake(path_) == kIoOk && lock.Held();
  };
  {
    HoldingChild other(take);
    ASSERT_TRUE(other.holding());
    EXPECT_EQ(TakeAs(0, path_), 1) << "in use";
    other.Release();
    EXPECT_EQ(TakeAs(0, path_), 0);
  }
  HoldingChild killed(take);
  ASSERT_TRUE(killed.holding());
  EXPECT_EQ(TakeAs(0, path_), 1);
  kill(killed.pid(), SIGKILL);
  killed.Release();
  EXPECT_EQ(TakeAs(0, path_), 0) << "the kernel let go";
}

TEST_F(ReplaceLockTest, NothingAReaderCanOpenHoldsIt) {
  Give(dir_, 0, 0, 0755);
  ReplaceLock made;  // the lock file exists, as after any save
  ASSERT_EQ(made.TryTake(path_), kIoOk);
  made.Release();
  HoldingChild reader([&] { return FlockEveryone({dir_, path_, lock_file_}); }, kNobody);
  ASSERT_TRUE(reader.holding()) << "the directory and the configuration are held";
  EXPECT_EQ(TakeAs(0, path_), 0);
  EXPECT_EQ(TakeAs(0, dir_ + "/TEST.CFG"), 0) << "nor one not made yet";
}

// What another user may plant under the lock file's name, where it may
// write the directory: each is traded for a lock file of root's own, at
// once, while the planter holds what it planted. (In a directory everyone
// may write, its group may write it too: the lock file is the group's.)
struct Planted {
  const char* label;
  std::function<void(const std::string& lock_file, const std::string& dir)> plant;
};

TEST_F(ReplaceLockTest, WhatAnotherUserPlantsIsTradedForALockFileOfOurOwn) {
  const std::string target_text = "a file the link points at";
  const Planted cases[] = {
      {"a file of theirs",
       [](const std::string& lock, const std::string&) { std::ofstream(lock) << ""; }},
      {"a link to a file of theirs",
       [&](const std::string& lock, const std::string& dir) {
         std::ofstream(dir + "/theirs") << target_text;
         ASSERT_EQ(chown((dir + "/theirs").c_str(), kNobody, kNobody), 0);
         ASSERT_EQ(symlink("theirs", lock.c_str()), 0);
       }},
      {"a FIFO", [](const std::string& lock, const std::string&) { ASSERT_EQ(mkfifo(lock.c_str(), 0666), 0); }},
  };
  Give(dir_, 0, 0, 0777);
  for (const Planted& c : cases) {
    SCOPED_TRACE(c.label);
    fs::remove(lock_file_);
    c.plant(lock_file_, dir_);
    Give(lock_file_, kNobody, kNobody, 0644);
    HoldingChild planter([&] { return FlockEveryone({dir_, path_, lock_file_, dir_ + "/theirs"}); }, kNobody);
    ASSERT_TRUE(planter.holding());
    EXPECT_EQ(TakeAs(0, path_), 0);
    const struct stat st = StatOf(lock_file_);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    std::set<std::string> expected = {"NORVANE.CFG", ".NORVANE.CFG.lock"};
    if (fs::exists(dir_ + "/theirs")) {
      expected.insert("theirs");
      std::ifstream in(dir_ + "/theirs");
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), target_text) << "left alone";
    }
    EXPECT_EQ(Entries(), expected) << "nothing left beside it";
  }
}

TEST_F(ReplaceLockTest, ALockFileOthersMayOpenIsTraded) {
  Give(dir_, 0, 0, 0755);
  ReplaceLock made;
  ASSERT_EQ(made.TryTake(path_), kIoOk);
  made.Release();
  ASSERT_EQ(chmod(lock_file_.c_str(), 0644), 0);  // readable by all: anyone could hold it
  HoldingChild reader([&] { return FlockEveryone({lock_file_}); }, kNobody);
  ASSERT_TRUE(reader.holding());
  EXPECT_EQ(TakeAs(0, path_), 0);
  EXPECT_EQ(StatOf(lock_file_).st_mode & 07777, 0600u);
}

// Those who may replace the file anyway share the lock: the directory's
// group where it may write the directory, root's lock file for the
// directory's owner (traded, since that owner cannot open it).
TEST_F(ReplaceLockTest, TheDirectorysGroupAndOwnerShareIt) {
  Give(dir_, 0, kNobody, 0770);
  std::ofstream(lock_file_) << "";
  Give(lock_file_, kNobody, kNobody, 0660);  // made by another member of the group
  {
    HoldingChild member([&] { return FlockEveryone({lock_file_}); }, kNobody);
    ASSERT_TRUE(member.holding());
    EXPECT_EQ(TakeAs(0, path_), 1) << "a member's save is waited for";
  }
  Give(dir_, kNobody, kNobody, 0755);
  Give(lock_file_, 0, 0, 0600);
  EXPECT_EQ(TakeAs(kNobody, path_), 0) << "the owner of the directory takes it";
  const struct stat st = StatOf(lock_file_);
  EXPECT_EQ(st.st_uid, kNobody);
  HoldingChild owner([&] { return FlockEveryone({lock_file_}); }, kNobody);
  ASSERT_TRUE(owner.holding());
  EXPECT_EQ(TakeAs(0, path_), 1) << "and root waits for the owner's save";
}

// Where no lock file of ours can stand, the replace goes on without one:
// nothing stops it, and what stands there is left alone.
TEST_F(ReplaceLockTest, WhereNoLockFileCanStandTheReplaceGoesOnWithout) {
  EXPECT_EQ(TakeAs(kNobody, path_), kNotHeld) << "a directory the user may not write";
  EXPECT_FALSE(fs::exists(lock_file_));

  Give(dir_, 0, 0, 01777);  // sticky: nobody may move a stranger's file
  std::ofstream(lock_file_) << "planted";
  Give(lock_file_, kStranger, kStranger, 0644);
  HoldingChild stranger([&] { return FlockEveryone({lock_file_}); }, kStranger);
  ASSERT_TRUE(stranger.holding());
  EXPECT_EQ(TakeAs(kNobody, path_), kNotHeld);
  EXPECT_EQ(StatOf(lock_file_).st_uid, kStranger);
  stranger.Release();

  fs::remove(lock_file_);
  fs::create_directory(lock_file_);
  EXPECT_EQ(TakeAs(0, path_), kNotHeld) << "a directory under the name";
  EXPECT_TRUE(fs::is_directory(lock_file_));
  EXPECT_EQ(Entries(), (std::set<std::string>{"NORVANE.CFG", ".NORVANE.CFG.lock"}));
}

}  // namespace
}  // namespace platform
