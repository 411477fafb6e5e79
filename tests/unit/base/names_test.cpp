// FileExists, FileSizeOf, the fixed-name lookup, wildcards, result codes and
// the program's directory.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "file_fixture.h"
#include "base/files.h"

namespace {

using files_test::CountingClock;
using files_test::HoldingChild;
using files_test::TempDir;
using files_test::WriteFile;

// Checks how names are looked up on disk and how codes and patterns are translated. The fixture
// fills a scratch directory with two regular files, an empty directory and a FIFO, and puts a
// counting clock in place of the real one, so a test can assert that a lookup answered without a
// single pause. The tests of wildcards, result codes and the program's directory need none of this
// and stand alone.
class NamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(dir / "norvane.cfg", std::string(24891, 'c'));
    WriteFile(dir / "README", "r");
    ASSERT_EQ(mkdir((dir / "SUB").c_str(), 0755), 0);
    // Opening a FIFO to read blocks until a writer comes, so a lookup that opened the name in the
    // plain way would hang here.
    ASSERT_EQ(mkfifo((dir / "PIPE").c_str(), 0644), 0);
  }
  TempDir dir;
  CountingClock clock;
  // Declared after clock, since members are destroyed in reverse order: the override ends before
  // the clock it points to.
  platform::ScopedClock use{&clock};
};

TEST_F(NamesTest, FileExists) {
  struct Case {
    std::string name;
    bool exists;
  };
  const Case cases[] = {
      {dir / "norvane.cfg", true}, {dir / "SUB", true},          {dir / "PIPE", true},
      {dir / "MISSING", false},    {dir / "SUB/MISSING", false}, {"", false},
      {dir / "*.CFG", true},       {dir / "*.cfg", true},        {dir / "NORVANE.C?G", true},
      {dir / "*.HLP", false},      {dir / "R*E", true},          {dir / "*.*", true},
      {dir / "SUB/*", false},      {dir / "GONE/*", false},      {dir / "README?", false},
  };
  for (const Case& c : cases) EXPECT_EQ(base::FileExists(c.name), c.exists) << c.name;
  EXPECT_EQ(clock.PauseCount(), 0);
}

TEST_F(NamesTest, FileExistsForAFileLockedByAnotherProgram) {
  HoldingChild child(dir / "README", platform::OpenKind::Existing, 0x10);
  // Without this check the test would pass even if the child had failed to open the file.
  ASSERT_TRUE(child.holding());
  EXPECT_TRUE(base::FileExists(dir / "README"));
  EXPECT_EQ(clock.PauseCount(), 0);
}

TEST_F(NamesTest, FileSizeOf) {
  EXPECT_EQ(base::FileSizeOf(dir / "norvane.cfg"), 24891);
  EXPECT_EQ(base::FileSizeOf(dir / "README"), 1);
  // Zero also stands for a missing name, a directory or a FIFO, so a caller can't tell these from
  // an empty file by size alone.
  EXPECT_EQ(base::FileSizeOf(dir / "MISSING"), 0);
  EXPECT_EQ(base::FileSizeOf(dir / "SUB"), 0);
  EXPECT_EQ(base::FileSizeOf(dir / "PIPE"), 0);
  EXPECT_EQ(clock.PauseCount(), 0);
}

TEST_F(NamesTest, ResolveFixedName) {
  WriteFile(dir / "Users.Idx", "1");
  // Needs a file system that tells case apart. "U" (0x55) sorts before "u" (0x75), so Users.Idx is
  // the smaller of the two.
  WriteFile(dir / "users.idx", "2");
  WriteFile(dir / "USERSIDX.BBS", "3");
  WriteFile(dir / "usersidx.bbs", "4");
  struct Case {
    std::string name;
    std::string found;
  };
  const Case cases[] = {
      {"NORVANE.CFG", "norvane.cfg"},    // only another spelling exists
      {"USERSIDX.BBS", "USERSIDX.BBS"},  // the exact name wins
      {"USERS.IDX", "Users.Idx"},        // of two spellings, the smallest
      {"NORVCFG.HLP", "NORVCFG.HLP"},    // absent: as written, for creating it
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::ResolveFixedName(dir.path(), c.name), dir / c.found) << c.name;
  // A directory that can't be listed is no error: the name comes back joined as written.
  EXPECT_EQ(platform::ResolveFixedName(dir / "GONE/", "X"), dir / "GONE/X");
}

TEST(Wildcards, Match) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // "*X" on "XXXX" makes the star take more after a first try: matching the first X leaves three
  // over, so it must grow until the last X ends the name.
  const Case cases[] = {
      {"*.CFG", "norvane.cfg", true},
      {"*.CFG", "norvane.cfg.bak", false},
      {"*", ".hidden", true},
      {"?", "ab", false},
      {"a*b*c", "aXXbYYc", true},
      {"a*b*c", "aXXbYY", false},
      {"**", "", true},
      {"N?RV*", "NORVCFG.HLP", true},
      {"*X", "XXXX", true},
      {"\x82*", "\x82tude", true},
      {"\x82", "\x90", false},  // only ASCII letters fold
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::WildcardMatch(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(IoResults, ErrnoCategories) {
  struct Case {
    int error;
    int result;
  };
  // An errno without a category of its own travels as kIoErrnoBase plus its value, so it can be
  // recovered exactly. EPERM and EISDIR share one code with EACCES and can't.
  const Case cases[] = {
      {0, platform::kIoOk},
      {ENOENT, platform::kIoFileNotFound},
      {ENOTDIR, platform::kIoPathNotFound},
      {EACCES, platform::kIoAccessDenied},
      {EPERM, platform::kIoAccessDenied},
      {EISDIR, platform::kIoAccessDenied},
      {EIO, platform::kIoErrnoBase + EIO},  // a drive error is no access denial
      {ENOSPC, platform::kIoErrnoBase + ENOSPC},
      {EFBIG, platform::kIoErrnoBase + EFBIG},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::IoResultFromErrno(c.error), c.result) << c.error;
  // And back: every refusal reads as EACCES; a sharing violation has no errno.
  for (const Case& c : cases) {
    const int back = c.result == platform::kIoAccessDenied ? EACCES : c.error;
    EXPECT_EQ(platform::ErrnoFromIoResult(c.result), back) << c.error;
  }
  EXPECT_EQ(platform::ErrnoFromIoResult(platform::kIoSharingViolation), 0);
  EXPECT_EQ(platform::IoResultText(platform::kIoErrnoBase + ENOSPC), std::strerror(ENOSPC));
}

TEST(ProgramDir, IsTheDirectoryOfTheRunningProgram) {
  const std::string program = platform::ProgramPath();
  ASSERT_FALSE(program.empty());
  const std::string dir = base::ProgramDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  // Together with the next check this pins the cut to the last slash: for /a/b/prog only /a/b/
  // passes, as /a/ would leave a slash in the rest.
  EXPECT_EQ(program.substr(0, dir.size()), dir);
  EXPECT_EQ(program.find('/', dir.size()), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

}  // namespace
