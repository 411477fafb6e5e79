// A replace follows a symbolic link only when it is trusted: owned by the
// running user or by root, in a directory no other user can write. An
// untrusted link is refused at once and nothing is written, the link and
// its target untouched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_fixture.h"
#include "base/files.h"

namespace {

using files_test::ReadFile;
using files_test::TempDir;
using files_test::WriteFile;

constexpr uid_t kRoot = 0, kOther = 65534;

TEST(LinkTrust, TheRuleByOwnersAndDirectoryModes) {
  const uid_t self = 1000;
  struct Case {
    uid_t link_owner, directory_owner;
    mode_t directory_mode;
    bool trusted;
  };
  const Case cases[] = {
      {self, self, 0755, true},    {kRoot, self, 0700, true},    {self, kRoot, 0755, true},
      {kRoot, kRoot, 0755, true},  {kOther, self, 0755, false},  {self, kOther, 0755, false},
      {self, self, 0775, false},   {self, self, 0757, false},    {kRoot, kRoot, 01777, false},
      {self, self, 0555, true},    {kOther, kOther, 0755, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::LinkIsTrusted(c.link_owner, c.directory_owner, c.directory_mode, self),
              c.trusted)
        << "link " << c.link_owner << ", directory " << c.directory_owner << " mode " << std::oct
        << c.directory_mode;
}

// The same rule on real links, as root: the replace goes through the link
// or is refused before anything is written.
TEST(LinkTrust, AReplaceWritesThroughTrustedLinksOnly) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give links and directories other owners";
  struct Case {
    const char* label;
    uid_t link_owner, directory_owner;
    mode_t directory_mode;
    bool followed;
  };
  const Case cases[] = {
      {"root's link in root's directory", kRoot, kRoot, 0755, true},
      {"another user's link", kOther, kRoot, 0755, false},
      {"in a directory of another user", kRoot, kOther, 0755, false},
      {"in a directory others may write", kRoot, kRoot, 0777, false},
      {"in a sticky directory others may write", kRoot, kRoot, 01777, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "target", "the gateway's own file");
    const std::string gateway = dir / "gateway";
    ASSERT_EQ(mkdir(gateway.c_str(), 0755), 0);
    const std::string link = gateway + "/USERSIDX.BBS";
    ASSERT_EQ(symlink((dir / "target").c_str(), link.c_str()), 0);
    ASSERT_EQ(lchown(link.c_str(), c.link_owner, c.link_owner), 0);
    ASSERT_EQ(chown(gateway.c_str(), c.directory_owner, c.directory_owner), 0);
    ASSERT_EQ(chmod(gateway.c_str(), c.directory_mode), 0);

    EXPECT_EQ(platform::CheckReplace(link) == platform::kIoOk, c.followed) << c.label;
    const std::optional<platform::UntrustedLink> refused = platform::FindUntrustedLink(link);
    EXPECT_EQ(!refused, c.followed) << c.label;
    if (refused) {
      EXPECT_EQ(refused->link, link) << c.label;
      EXPECT_EQ(refused->owner, c.link_owner) << c.label;
    }

    base::SharedFile f;
    const base::OpenOutcome opened = base::OpenShared(f, link, "W", 1, base::ShareReadWriteDenyAll);
    EXPECT_EQ(static_cast<bool>(opened), c.followed) << c.label;
    if (opened) {
      ASSERT_TRUE(base::WriteRecords(f, "index", 5));
      ASSERT_TRUE(base::CloseShared(f));
      EXPECT_EQ(ReadFile(dir / "target"), "index") << c.label;
    } else {
      EXPECT_EQ(opened.result, platform::kIoUntrustedLink) << c.label;
      EXPECT_EQ(opened.attempts, 1) << c.label << ": refused at once, not retried";
      EXPECT_EQ(ReadFile(dir / "target"), "the gateway's own file") << c.label;
    }
    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << c.label << ": the link stays a link";
    EXPECT_EQ(dir.Entries(), (std::set<std::string>{"gateway", "target"})) << c.label;
  }
}

// A chain is followed link by link: one untrusted hop stops it.
TEST(LinkTrust, EveryLinkOfAChainIsJudged) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a link another owner";
  TempDir dir;
  WriteFile(dir / "target", "kept");
  ASSERT_EQ(symlink((dir / "target").c_str(), (dir / "hop").c_str()), 0);
  ASSERT_EQ(lchown((dir / "hop").c_str(), kOther, kOther), 0);
  ASSERT_EQ(symlink("hop", (dir / "NORVANE.CFG").c_str()), 0);
  const std::optional<platform::UntrustedLink> refused = platform::FindUntrustedLink(dir / "NORVANE.CFG");
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->link, dir / "hop");
  EXPECT_EQ(platform::ReplaceTarget(dir / "NORVANE.CFG"), dir / "hop");
  EXPECT_EQ(platform::UserName(kOther), "nobody");
  EXPECT_EQ(platform::UserName(4000321), "uid 4000321");
}

}  // namespace
