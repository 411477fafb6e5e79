// The replaced index is let go of at once by the program, and its data
// freed by a process of its own, which leaves no child behind.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "kestrel_fixture.h"

namespace {

using kestrel_test::CapturedConsole;
using kestrel_test::OutputRecord;
using kestrel_test::ReadFile;
using kestrel_test::Record;
using kestrel_test::ReferenceHash;
using kestrel_test::TempDir;
using kestrel_test::WriteFile;

// Processes (of any pid under /proc) with a descriptor on the deleted path.
int HoldersOfDeleted(const std::string& path, const std::string& pid = "") {
  int holders = 0;
  // For a descriptor whose file has been unlinked, the link under /proc reads as the old path
  // followed by " (deleted)". An exact match therefore finds holders of the removed file, and
  // leaves out those of a new file under the same path.
  const std::string target = path + " (deleted)";
  DIR* proc = opendir("/proc");
  // -1 differs from 0, so a /proc that cannot be read does not pass for "nobody holds it".
  if (!proc) return -1;
  while (const dirent* process = readdir(proc)) {
    // Without a pid only the entries that start with a digit count, which leaves out "self" and so
    // keeps this process from being counted twice.
    if (!pid.empty() ? process->d_name != pid : !std::isdigit(process->d_name[0])) continue;
    const std::string fds = std::string("/proc/") + process->d_name + "/fd";
    DIR* dir = opendir(fds.c_str());
    if (!dir) continue;
    bool holds = false;
    while (const dirent* fd = readdir(dir)) {
      char link[4096];
      const ssize_t n = readlink((fds + "/" + fd->d_name).c_str(), link, sizeof link);
      // readlink writes no final zero, hence the length; on "." and ".." it gives -1, which n > 0
      // sorts out.
      holds |= n > 0 && std::string(link, static_cast<std::size_t>(n)) == target;
    }
    closedir(dir);
    // A process adds one, however many descriptors it has on the file.
    holders += holds;
  }
  closedir(proc);
  return holders;
}

// The limit is checked after a look has found a holder, so there is at least one look even with a
// limit of zero.
bool NobodyHoldsWithin(const std::string& path, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (HoldersOfDeleted(path) != 0) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// ECHILD means no child at all: one still running would give 0, and one that ended but was not
// waited for would give its pid.
bool NoChildLeft() { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

TEST(PreviousIndex, ClosedInTheBackgroundLeavesNoDescriptorNorChild) {
  TempDir dir;
  const std::string path = dir / "USERSIDX.BBS";
  WriteFile(path, std::string(1 << 20, 'x'));
  // Counted before the index is opened, so the same count later shows that the descriptor is gone.
  const int descriptors = files_test::OpenDescriptorCount();
  kestrel::PreviousIndex previous(path);
  ASSERT_TRUE(previous.held());
  ASSERT_EQ(unlink(path.c_str()), 0);  // as the rename of the new index does
  // The 1 proves that the search sees a held file; without it the 0 after the close would say
  // little.
  EXPECT_EQ(HoldersOfDeleted(path, std::to_string(getpid())), 1);
  previous.CloseInBackground();
  EXPECT_FALSE(previous.held());
  EXPECT_EQ(files_test::OpenDescriptorCount(), descriptors);
  EXPECT_EQ(HoldersOfDeleted(path, std::to_string(getpid())), 0);
  // Checked with no waiting, whereas the freeing of the data, in a process that is not this one's
  // child, gets up to ten seconds.
  EXPECT_TRUE(NoChildLeft());
  EXPECT_TRUE(NobodyHoldsWithin(path, std::chrono::seconds(10)));
}

TEST(PreviousIndex, NothingHeldWithoutAFile) {
  TempDir dir;
  kestrel::PreviousIndex previous(dir / "USERSIDX.BBS");
  EXPECT_FALSE(previous.held());
  previous.CloseInBackground();
  EXPECT_TRUE(NoChildLeft());
}

// What stands under the name in the moment after the replace's checks,
// where other users may write: a link, or a FIFO, is no index to hold.
TEST(PreviousIndex, OnlyAPlainFileIsHeldAndThroughNoLink) {
  TempDir dir;
  WriteFile(dir / "elsewhere", std::string(100, 'x'));
  ASSERT_EQ(symlink((dir / "elsewhere").c_str(), (dir / "USERSIDX.BBS").c_str()), 0);
  EXPECT_FALSE(kestrel::PreviousIndex(dir / "USERSIDX.BBS").held()) << "a link";
  ASSERT_EQ(unlink((dir / "USERSIDX.BBS").c_str()), 0);
  ASSERT_EQ(mkfifo((dir / "USERSIDX.BBS").c_str(), 0600), 0);
  // An ordinary open of a FIFO for reading waits for a writer, and there is none here, so a
  // blocking open would hang the test.
  EXPECT_FALSE(kestrel::PreviousIndex(dir / "USERSIDX.BBS").held()) << "a FIFO";
  ASSERT_EQ(unlink((dir / "USERSIDX.BBS").c_str()), 0);
  WriteFile(dir / "USERSIDX.BBS", std::string(100, 'o'));
  EXPECT_TRUE(kestrel::PreviousIndex(dir / "USERSIDX.BBS").held()) << "the index";
}

TEST(PreviousIndex, TheRunReplacesTheIndexThenLetsTheOldOneGo) {
  TempDir tg, gate;
  WriteFile(tg / "USERS.IDX", Record("joe"));
  // The old index is a mebibyte and the new one 8 bytes, so the content read back tells which of
  // them stands under the name.
  WriteFile(gate / "USERSIDX.BBS", std::string(1 << 20, 'o'));
  CapturedConsole out, err;
  kestrel::IndexOptions options;
  options.free_previous_in_background = true;
  EXPECT_EQ(kestrel::Run({tg.path(), gate.path()}, out.console(), err.console(), options),
            kestrel::kExitOk);
  EXPECT_EQ(ReadFile(gate / "USERSIDX.BBS"), OutputRecord(ReferenceHash("JOE")));
  EXPECT_NE(out.Text().find("Completed (1 names indexed)"), std::string::npos);
  EXPECT_EQ(HoldersOfDeleted(gate / "USERSIDX.BBS", std::to_string(getpid())), 0);
  EXPECT_TRUE(NoChildLeft());
  EXPECT_TRUE(NobodyHoldsWithin(gate / "USERSIDX.BBS", std::chrono::seconds(10)));
}

}  // namespace
