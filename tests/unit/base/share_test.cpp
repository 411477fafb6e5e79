// Share modes between processes, and between two opens of one process.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "file_fixture.h"
#include "base/files.h"

namespace {

using files_test::CountingClock;
using files_test::HoldingChild;
using files_test::ReadFile;
using files_test::TempDir;
using files_test::WriteFile;
using platform::OpenKind;

class ShareTest : public ::testing::Test {
 protected:
  void SetUp() override { WriteFile(path, "shared data"); }
  TempDir dir;
  std::string path = dir / "USERS.IDX";
  CountingClock clock;
  platform::ScopedClock use{&clock};
};

TEST_F(ShareTest, DenyAllHolderMakesReadRetry31TimesWith26Pauses) {
  HoldingChild child(path, OpenKind::Existing, 0x12);
  ASSERT_TRUE(child.holding());
  base::SharedFile f;
  const base::OpenOutcome outcome = base::OpenShared(f, path, "R", 39, 0x40);
  EXPECT_FALSE(outcome);
  EXPECT_EQ(outcome.attempts, 31);
  EXPECT_EQ(outcome.result, platform::kIoSharingViolation);
  EXPECT_EQ(clock.PauseCount(), 26);
  EXPECT_TRUE(clock.AllPausesAre(500));
}

TEST_F(ShareTest, ReleaseDuringTheRetriesLetsTheNextAttemptSucceed) {
  HoldingChild child(path, OpenKind::Existing, 0x12);
  ASSERT_TRUE(child.holding());
  clock.on_pause = [&](int pause) {
    if (pause == 3) child.Release();
  };
  base::SharedFile f;
  const base::OpenOutcome outcome = base::OpenShared(f, path, "R", 1, 0x40);
  ASSERT_TRUE(outcome);
  EXPECT_EQ(outcome.attempts, 8);  // five at once, then the pauses before 6, 7 and 8
  EXPECT_EQ(clock.PauseCount(), 3);
  EXPECT_TRUE(base::CloseShared(f));
}

// What the retry hook was told, pause by pause.
std::vector<base::OpenOutcome> told;
void Remember(const base::OpenOutcome& so_far) { told.push_back(so_far); }

TEST_F(ShareTest, TheRetryHookIsToldBeforeEachPauseWhileItsGuardLives) {
  HoldingChild child(path, OpenKind::Existing, 0x12);
  ASSERT_TRUE(child.holding());
  told.clear();
  {
    const base::ScopedRetryPauseHook outer(Remember);
    {
      const base::ScopedRetryPauseHook quiet(nullptr);
      base::SharedFile f;
      EXPECT_FALSE(base::OpenShared(f, path, "R", 1, 0x40));
    }
    EXPECT_TRUE(told.empty()) << "the inner guard tells nobody";
    base::SharedFile f;
    EXPECT_FALSE(base::OpenShared(f, path, "R", 1, 0x40));
  }
  // The pauses come before attempts 6 to 31, each told what the attempts
  // so far came to.
  ASSERT_EQ(told.size(), 26u);
  for (std::size_t i = 0; i < told.size(); ++i) {
    EXPECT_EQ(told[i].attempts, static_cast<int>(i) + 5);
    EXPECT_EQ(told[i].result, platform::kIoSharingViolation);
  }
  told.clear();
  base::SharedFile f;
  EXPECT_FALSE(base::OpenShared(f, path, "R", 1, 0x40));
  EXPECT_TRUE(told.empty()) << "with the guard gone, the hook before it (none) is back";
  EXPECT_EQ(clock.PauseCount(), 3 * 26);
}

// Any attempt is retried as an open is, but only while it gives the
// sharing violation.
TEST(RetryWhileInUse, RetriesOnlyWhileInUse) {
  constexpr int kInUse = platform::kIoSharingViolation;
  struct Case {
    const char* label;
    std::vector<int> results;  // of the attempts in turn; the last repeats
    int attempts;
    int result;
    int pauses;
  };
  const Case cases[] = {
      {"free at once", {platform::kIoOk}, 1, platform::kIoOk, 0},
      {"let go of on the third", {kInUse, kInUse, platform::kIoOk}, 3, platform::kIoOk, 0},
      {"let go of on the seventh", {kInUse, kInUse, kInUse, kInUse, kInUse, kInUse, platform::kIoOk}, 7,
       platform::kIoOk, 2},
      {"another refusal ends it", {kInUse, platform::kIoAccessDenied}, 2, platform::kIoAccessDenied, 0},
      {"held for good", {kInUse}, 31, kInUse, 26},
  };
  for (const Case& c : cases) {
    CountingClock clock;
    platform::ScopedClock use(&clock);
    std::size_t next = 0;
    const base::OpenOutcome outcome = base::RetryWhileInUse([&] {
      const int result = c.results[std::min(next, c.results.size() - 1)];
      ++next;
      return result;
    });
    EXPECT_EQ(outcome.attempts, c.attempts) << c.label;
    EXPECT_EQ(outcome.result, c.result) << c.label;
    EXPECT_EQ(static_cast<bool>(outcome), c.result == platform::kIoOk) << c.label;
    EXPECT_EQ(next, static_cast<std::size_t>(c.attempts)) << c.label;
    EXPECT_EQ(clock.PauseCount(), c.pauses) << c.label;
  }
}

TEST_F(ShareTest, DenyNoneHolderDoesNotBlock) {
  HoldingChild child(path, OpenKind::Existing, 0x42);
  ASSERT_TRUE(child.holding());
  for (const char* mode : {"R", "A", "W"}) {
    base::SharedFile f;
    const base::OpenOutcome outcome = base::OpenShared(f, path, mode, 1, 0x42);
    EXPECT_TRUE(outcome) << mode;
    EXPECT_EQ(outcome.attempts, 1) << mode;
    EXPECT_TRUE(base::CloseShared(f));
  }
  EXPECT_EQ(clock.PauseCount(), 0);
}

TEST_F(ShareTest, DenyAllReplaceKeepsReadersOfTheOldFileOutUntilTheRename) {
  HoldingChild writer(path, OpenKind::Replace, 0x12);
  ASSERT_TRUE(writer.holding());
  platform::DosFile reader;
  EXPECT_EQ(reader.Open(path, OpenKind::Existing, 0x40), platform::kIoSharingViolation);
  EXPECT_TRUE(base::FileExists(path));  // a file someone holds still exists
  EXPECT_EQ(ReadFile(path), "shared data");
  writer.Release();  // closing commits the (empty) new content
  EXPECT_EQ(reader.Open(path, OpenKind::Existing, 0x40), platform::kIoOk);
  EXPECT_EQ(ReadFile(path), "");
}

TEST_F(ShareTest, ReadersKeepADenyAllWriterOut) {
  HoldingChild reader(path, OpenKind::Existing, 0x40);
  ASSERT_TRUE(reader.holding());
  platform::DosFile writer;
  EXPECT_EQ(writer.Open(path, OpenKind::Replace, 0x12), platform::kIoSharingViolation);
  EXPECT_EQ(ReadFile(path), "shared data");
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"USERS.IDX"});
}

// The DOS sharing rules: a second open is refused when either open denies
// an access that the other one has.
struct ShareCase {
  std::uint8_t first;
  std::uint8_t second;
  int result;
};

void PrintTo(const ShareCase& c, std::ostream* os) {
  *os << std::hex << "first 0x" << int(c.first) << ", second 0x" << int(c.second);
}

const ShareCase kShareCases[] = {
    {0x40, 0x40, platform::kIoOk},                // read deny none, twice
    {0x42, 0x42, platform::kIoOk},                // read/write deny none, twice
    {0x12, 0x40, platform::kIoSharingViolation},  // deny all keeps a reader out
    {0x40, 0x12, platform::kIoSharingViolation},  // a reader keeps deny all out
    {0x10, 0x10, platform::kIoSharingViolation},  // deny all, twice
    {0x20, 0x40, platform::kIoOk},                // deny write lets a reader in
    {0x20, 0x41, platform::kIoSharingViolation},  // but not a writer
    {0x20, 0x20, platform::kIoOk},                // two readers denying write
    {0x42, 0x20, platform::kIoSharingViolation},  // a writer keeps deny write out
    {0x30, 0x41, platform::kIoOk},                // deny read lets a writer in
    {0x30, 0x40, platform::kIoSharingViolation},  // but not a reader
    {0x00, 0x42, platform::kIoOk},                // compatibility mode counts as deny none
};

class ShareMatrix : public ::testing::TestWithParam<ShareCase> {};

TEST_P(ShareMatrix, SecondOpenOfTheSameFile) {
  const ShareCase& c = GetParam();
  TempDir dir;
  const std::string path = dir / "DATA";
  WriteFile(path, "x");
  platform::DosFile first, second;
  ASSERT_EQ(first.Open(path, OpenKind::Existing, c.first), platform::kIoOk);
  EXPECT_EQ(second.Open(path, OpenKind::Existing, c.second), c.result);
  EXPECT_EQ(second.IsOpen(), c.result == platform::kIoOk);
  // Letting go of the first open lets any second one in.
  first.Close();
  EXPECT_EQ(second.Open(path, OpenKind::Existing, c.second), platform::kIoOk);
}

INSTANTIATE_TEST_SUITE_P(DosRules, ShareMatrix, ::testing::ValuesIn(kShareCases));

TEST(ShareModeBytes, InvalidAccessBitsAreRefused) {
  TempDir dir;
  const std::string path = dir / "DATA";
  WriteFile(path, "x");
  platform::DosFile f;
  EXPECT_EQ(f.Open(path, OpenKind::Existing, 0x43), platform::kIoInvalidAccess);
  EXPECT_EQ(f.Open(path, OpenKind::Existing, 0x50), platform::kIoInvalidAccess);
  EXPECT_FALSE(f.IsOpen());
}

}  // namespace
