// Share modes between processes, and between two opens of one process.
#include <gtest/gtest.h>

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
  EXPECT_FALSE(base::OpenShared(f, path, "R", 39, 0x40));
  EXPECT_EQ(base::LastOpenAttempts, 31);
  EXPECT_EQ(base::LastOpenResult, platform::kIoSharingViolation);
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
  ASSERT_TRUE(base::OpenShared(f, path, "R", 1, 0x40));
  EXPECT_EQ(base::LastOpenAttempts, 8);  // five at once, then the pauses before 6, 7 and 8
  EXPECT_EQ(clock.PauseCount(), 3);
  EXPECT_TRUE(base::CloseShared(f));
}

TEST_F(ShareTest, DenyNoneHolderDoesNotBlock) {
  HoldingChild child(path, OpenKind::Existing, 0x42);
  ASSERT_TRUE(child.holding());
  for (const char* mode : {"R", "A", "W"}) {
    base::SharedFile f;
    EXPECT_TRUE(base::OpenShared(f, path, mode, 1, 0x42)) << mode;
    EXPECT_EQ(base::LastOpenAttempts, 1) << mode;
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
