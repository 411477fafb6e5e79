// The open kinds, the read-only rules and the retry loop of OpenShared, on a
// clock that counts the pauses instead of waiting them out.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "file_fixture.h"
#include "base/files.h"
#include "platform/exit.h"

namespace {

using files_test::CountingClock;
using files_test::ReadFile;
using files_test::TempDir;
using files_test::WriteFile;

// DeviceLink stands for a symbolic link to /dev/null, so a case can reach a device without the
// privileges that making a device node takes.
enum class Setup { Nothing, File, ReadOnlyFile, Directory, Fifo, DeviceLink };

// A failed ASSERT in here returns from Prepare alone: the test is marked as failed, but its body
// goes on with whatever was set up so far.
void Prepare(Setup setup, const std::string& path) {
  switch (setup) {
    case Setup::Nothing:
      break;
    case Setup::File:
      // Eight bytes make exactly one record at the record size of 8 that the cases open with.
      WriteFile(path, "12345678");
      break;
    case Setup::ReadOnlyFile:
      WriteFile(path, "12345678");
      // The mode changes after the content is in place, since an ordinary user could no longer
      // write the file once it is 0444.
      ASSERT_EQ(chmod(path.c_str(), 0444), 0);
      break;
    case Setup::Directory:
      ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
      break;
    case Setup::Fifo:
      ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
      break;
    case Setup::DeviceLink:
      ASSERT_EQ(symlink("/dev/null", path.c_str()), 0);
      break;
  }
}

// One open and what it must come to. The first five attempts follow each other directly and a
// pause comes before each later one, so 31 attempts go with 31 - 5 = 26 pauses. Zero attempts
// means that the mode was refused before anything was opened.
struct OpenCase {
  const char* label;
  Setup setup;
  const char* mode;
  // The low digit is the access and the high digit the sharing: 0x40 reads and denies nothing,
  // 0x42 reads and writes and denies nothing, 0x12 reads and writes and denies all.
  std::uint8_t share;
  bool opens;
  int attempts;
  int pauses;
  bool falls_back_to_read_only;
};

// GoogleTest finds this overload by the argument's namespace; without it a failing case would be
// shown as raw bytes.
void PrintTo(const OpenCase& c, std::ostream* os) { *os << c.label; }

// The read-only rows show how the rules combine. With "R" and 0x42 the refusal is retried to the
// end, 31 attempts; "E" makes the second attempt one for reading, which succeeds; "F" stops after
// the second. With 0x40 no write access is asked for, so the first attempt opens. The labels
// become test names, so they must be unique and hold just letters, digits and underscores.
const OpenCase kOpenCases[] = {
    {"missing_R", Setup::Nothing, "R", 0x40, false, 1, 0, false},
    {"missing_A", Setup::Nothing, "A", 0x42, false, 1, 0, false},
    {"missing_RE", Setup::Nothing, "RE", 0x42, false, 1, 0, false},
    {"file_R", Setup::File, "R", 0x42, true, 1, 0, false},
    {"file_W", Setup::File, "W", 0x12, true, 1, 0, false},
    {"missing_W", Setup::Nothing, "W", 0x12, true, 1, 0, false},
    {"directory_R", Setup::Directory, "R", 0x40, false, 2, 0, false},
    {"directory_W", Setup::Directory, "W", 0x12, false, 2, 0, false},
    {"directory_A", Setup::Directory, "A", 0x42, false, 2, 0, false},
    {"fifo_R", Setup::Fifo, "R", 0x40, false, 2, 0, false},
    {"fifo_W", Setup::Fifo, "W", 0x12, false, 2, 0, false},
    {"device_R", Setup::DeviceLink, "R", 0x42, false, 2, 0, false},
    {"read_only_RE", Setup::ReadOnlyFile, "RE", 0x42, true, 2, 0, true},
    {"read_only_re_lower_case", Setup::ReadOnlyFile, "re", 0x42, true, 2, 0, true},
    {"read_only_RF", Setup::ReadOnlyFile, "RF", 0x42, false, 2, 0, false},
    {"read_only_R", Setup::ReadOnlyFile, "R", 0x42, false, 31, 26, false},
    {"read_only_R_read_access", Setup::ReadOnlyFile, "R", 0x40, true, 1, 0, false},
    {"read_only_W", Setup::ReadOnlyFile, "W", 0x12, false, 31, 26, false},
    {"N_existing", Setup::File, "N", 0x42, false, 1, 0, false},
    {"N_missing", Setup::Nothing, "N", 0x42, true, 1, 0, false},
    {"X_missing", Setup::Nothing, "X", 0x42, true, 1, 0, false},
    {"X_existing", Setup::File, "X", 0x42, true, 1, 0, false},
    {"unknown_kind", Setup::File, "Q", 0x42, false, 0, 0, false},
    {"empty_mode", Setup::File, "", 0x42, false, 0, 0, false},
};

class OpenSharedCases : public ::testing::TestWithParam<OpenCase> {};

TEST_P(OpenSharedCases, AttemptsPausesAndResult) {
  const OpenCase& c = GetParam();
  TempDir dir;
  const std::string path = dir / "FILE.DAT";
  Prepare(c.setup, path);
  CountingClock clock;
  // Declared after the clock it points to, so it is destroyed first and the pointer stays valid
  // for as long as it is installed.
  platform::ScopedClock use(&clock);

  base::SharedFile f;
  const base::OpenOutcome outcome = base::OpenShared(f, path, c.mode, 8, c.share);
  EXPECT_EQ(static_cast<bool>(outcome), c.opens);
  EXPECT_EQ(f.file.IsOpen(), c.opens);
  EXPECT_EQ(outcome.attempts, c.attempts);
  EXPECT_EQ(clock.PauseCount(), c.pauses);
  // Rows without a pause come through here too, so the check has to hold for an empty list of
  // pauses.
  EXPECT_TRUE(clock.AllPausesAre(500));
  EXPECT_EQ(outcome.fell_back_to_read_only, c.falls_back_to_read_only);
  if (c.opens) {
    EXPECT_TRUE(base::CloseShared(f));
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, OpenSharedCases, ::testing::ValuesIn(kOpenCases),
                         [](const auto& info) { return std::string(info.param.label); });

// The members build on each other from top to bottom: path needs dir, and use needs clock.
// Reordering them would read a member before it is constructed.
class OpenSharedTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir / "FILE.DAT";
  CountingClock clock;
  platform::ScopedClock use{&clock};
};

// A termination signal during a retry's pause ends the program there, as
// in any wait, with its code; the attempts stop with it.
using OpenSharedDeathTest = OpenSharedTest;
// GoogleTest runs suites whose names end in DeathTest before the others, which is why the fixture
// has a second name for this test.
TEST_F(OpenSharedDeathTest, ATerminationSignalInARetrysPauseEndsTheProgram) {
  // The block runs in a child process, so the handlers, the raised signal and the exit leave the
  // test program alone. Its exit code must be 128 + SIGHUP; a loop that came back would reach the
  // exit with 0 instead.
  EXPECT_EXIT(
      {
        platform::InstallTerminationHandlers();
        int attempts = 0;
        clock.on_pause = [](int) { std::raise(SIGHUP); };  // comes during the first pause
        std::atexit([] { std::fputs("ended\n", stderr); });
        base::RetryWhileInUse([&] {
          // Written to stderr because the pattern below is matched against the child's stderr.
          // Five lines come before the first pause, and a sixth would break the match.
          std::fprintf(stderr, "attempt %d\n", ++attempts);
          return platform::kIoSharingViolation;
        });
        std::exit(0);
      },
      ::testing::ExitedWithCode(128 + SIGHUP),
      "^attempt 1\nattempt 2\nattempt 3\nattempt 4\nattempt 5\nended\n$");
}

// Zero attempts, where a missing file costs one, shows that the name is refused before the retry
// loop starts.
TEST_F(OpenSharedTest, EmptyNameFailsWithoutAnAttempt) {
  base::SharedFile f;
  const base::OpenOutcome outcome = base::OpenShared(f, "", "R", 1, 0x40);
  EXPECT_FALSE(outcome);
  EXPECT_EQ(outcome.attempts, 0);
  EXPECT_EQ(clock.PauseCount(), 0);
  EXPECT_FALSE(f.file.IsOpen());
}

TEST_F(OpenSharedTest, NewOnExistingFileLeavesNoHandleOpen) {
  WriteFile(path, "old");
  // Counted right before the open, so a descriptor kept by the refused open shows up as a
  // difference.
  const int before = files_test::OpenDescriptorCount();
  base::SharedFile f;
  EXPECT_FALSE(base::OpenShared(f, path, "N", 1, 0x42));
  EXPECT_EQ(files_test::OpenDescriptorCount(), before);
  EXPECT_EQ(ReadFile(path), "old");
}

TEST_F(OpenSharedTest, NewOnMissingFileCreatesIt) {
  base::SharedFile f;
  ASSERT_TRUE(base::OpenShared(f, path, "N", 2, 0x42));
  EXPECT_EQ(ReadFile(path), "");
  // The last argument counts records, not bytes: two records of 2 bytes take in the whole of
  // "abcd".
  EXPECT_TRUE(base::WriteRecords(f, "abcd", 2));
  EXPECT_TRUE(base::CloseShared(f));
  EXPECT_EQ(ReadFile(path), "abcd");
}

TEST_F(OpenSharedTest, ExtendOnMissingFileCreatesItEmptyAndOpensAtItsEnd) {
  base::SharedFile f;
  ASSERT_TRUE(base::OpenShared(f, path, "X", 1, 0x42));
  // Starts at a value no file size can have, so the 0 below must come from the call.
  std::int64_t size = -1;
  EXPECT_EQ(f.file.Size(size), platform::kIoOk);
  EXPECT_EQ(size, 0);
  EXPECT_TRUE(base::WriteRecords(f, "AB", 2));
  EXPECT_TRUE(base::CloseShared(f));
  EXPECT_EQ(ReadFile(path), "AB");
}

TEST_F(OpenSharedTest, ExtendAndAppendOnExistingFileWriteAtItsEnd) {
  for (const char* mode : {"X", "A"}) {
    // Written anew in each round; otherwise the second mode would start from "oldnew".
    WriteFile(path, "old");
    base::SharedFile f;
    ASSERT_TRUE(base::OpenShared(f, path, mode, 3, 0x42)) << mode;
    EXPECT_TRUE(base::WriteRecords(f, "new", 1));
    EXPECT_TRUE(base::CloseShared(f));
    EXPECT_EQ(ReadFile(path), "oldnew") << mode;
  }
}

TEST_F(OpenSharedTest, ReadRecordsDeliversWholeRecordsOnly) {
  WriteFile(path, "0123456789abcdefghijKLMNO");  // two records of 10 and 5 bytes over
  base::SharedFile f;
  ASSERT_TRUE(base::OpenShared(f, path, "R", 10, 0x40));
  char buffer[40] = {};
  // Neither count can be 99 for a file of 25 bytes, so a value left unset would be noticed.
  std::size_t got = 99, partial = 99;
  // Four records are asked for and 25 bytes are there: 25 / 10 gives 2 whole records, and the 5
  // bytes over are reported in partial.
  ASSERT_TRUE(base::ReadRecords(f, buffer, 4, got, &partial));
  EXPECT_EQ(got, 2u);
  EXPECT_EQ(partial, 5u) << "the part of a record that ends the file";
  EXPECT_EQ(std::string(buffer, 20), "0123456789abcdefghij");
  // The end of the file is a success with nothing read, not an error. The 5 odd bytes were used up
  // by the first call and are not reported again.
  ASSERT_TRUE(base::ReadRecords(f, buffer, 4, got, &partial));
  EXPECT_EQ(got, 0u);
  EXPECT_EQ(partial, 0u);
  EXPECT_TRUE(base::CloseShared(f));
}

TEST_F(OpenSharedTest, WriteReplacesOnlyWhenClosed) {
  WriteFile(path, "old content");
  base::SharedFile f;
  ASSERT_TRUE(base::OpenShared(f, path, "W", 4, 0x42));
  ASSERT_TRUE(base::WriteRecords(f, "new!", 1));
  // The new record is already written here, yet a reader by name still gets the old content until
  // the close.
  EXPECT_EQ(ReadFile(path), "old content");
  EXPECT_TRUE(base::CloseShared(f));
  EXPECT_EQ(ReadFile(path), "new!");
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"FILE.DAT"});
}

TEST_F(OpenSharedTest, ReadAccessHandleRefusesWrites) {
  WriteFile(path, "data");
  base::SharedFile f;
  ASSERT_TRUE(base::OpenShared(f, path, "R", 4, 0x40));
  EXPECT_FALSE(base::WriteRecords(f, "xxxx", 1));
  base::CloseShared(f);
  EXPECT_EQ(ReadFile(path), "data");
}

}  // namespace

namespace {

// A record that this process may read but not write, for a reason other
// than its mode (another user's file): read-only all the same, so that "E"
// opens it at once for reading and "F" gives up at once.
TEST(ReadOnlyAttribute, AnotherUsersFileIsReadOnlyToUs) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to become another user";
  TempDir dir;
  const std::string path = dir / "NORVANE.CFG";
  WriteFile(path, "12345678");
  // The other user must be able to pass through the directory to reach the file at all.
  ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(path.c_str(), 0644), 0);
  // A process that has given up root cannot take it back, so the change of user happens in a
  // child. Its exit code tells which step failed.
  const pid_t pid = fork();
  if (pid == 0) {
    // The group goes first, because after setuid the process no longer has the right to change it.
    // _exit skips the exit handlers and stream buffers inherited from the parent.
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(10);
    CountingClock clock;
    platform::ScopedClock use(&clock);
    if (!platform::GetAttributes(path).read_only) _exit(11);
    base::SharedFile f;
    const base::OpenOutcome read = base::OpenShared(f, path, "RE", 8, 0x42);
    // Two attempts: the one for reading and writing is refused, the one for reading succeeds.
    if (!read || read.attempts != 2 || !read.fell_back_to_read_only) _exit(12);
    base::CloseShared(f);
    const base::OpenOutcome write = base::OpenShared(f, path, "WF", 8, 0x42);
    if (write || write.attempts != 2) _exit(13);
    // The clock has counted over both opens, so neither of them may have paused.
    _exit(clock.PauseCount() == 0 ? 0 : 14);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  // The exit code below has a meaning only if the child ended by itself and not by a signal.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(path), "12345678");
  EXPECT_FALSE(platform::GetAttributes(path).read_only) << "to root it is writable";
}

}  // namespace
