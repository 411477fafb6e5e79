// A replace follows a symbolic link only when it is trusted: owned by the
// running user or by root, in a directory no other user can write. An
// untrusted link is refused at once and nothing is written, the link and
// its target untouched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>

#include "file_fixture.h"
#include "base/files.h"
#include "platform/links.h"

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

// Under the rule of every link, the links of a path's directories count as
// much as its name's: a path that passes an untrusted link anywhere is
// neither read, nor written, nor looked into.
TEST(LinkTrust, UnderTheRuleOfEveryLinkEachLinkOnThePathIsJudged) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give links other owners";
  struct Case {
    const char* label;
    const char* link;    // made in the scratch directory
    const char* points;  // to this, where "@" stands for the scratch directory
    uid_t owner;
    const char* opened;        // the path opened, under the scratch directory
    const char* refused;  // the link the walk stops at; nullptr: followed
    uid_t refused_owner;
    bool directory_listed;  // the opened name's directory is looked into
  };
  const Case cases[] = {
      {"another user's link to a directory", "safe/i", "../real", kOther, "safe/i/USERS.IDX",
       "safe/i", kOther, false},
      {"root's link in a directory others may write", "pub/i", "../real", kRoot,
       "pub/i/USERS.IDX", "pub/i", kRoot, false},
      {"another user's link as the file", "safe/USERS.IDX", "../real/USERS.IDX", kOther,
       "safe/USERS.IDX", "safe/USERS.IDX", kOther, true},
      {"a trusted link to a path through an untrusted one", "safe/t", "@pub/u/USERS.IDX", kRoot,
       "safe/t", "pub/u", kRoot, true},
      {"root's link in root's directory", "safe/i", "../real", kRoot, "safe/i/USERS.IDX", nullptr,
       0, false},
      {"a trusted link that climbs", "safe/up", "../real/../real", kRoot, "safe/up/USERS.IDX",
       nullptr, 0, false},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const char* sub : {"real", "safe", "pub"}) ASSERT_EQ(mkdir((dir / sub).c_str(), 0755), 0);
    ASSERT_EQ(chmod((dir / "pub").c_str(), 0777), 0);
    WriteFile(dir / "real/USERS.IDX", "the board's users");
    // The link of the fourth case leads on through this one.
    ASSERT_EQ(symlink("../real", (dir / "pub/u").c_str()), 0);
    std::string points = c.points;
    if (points.front() == '@') points = dir.path() + points.substr(1);
    ASSERT_EQ(symlink(points.c_str(), (dir / c.link).c_str()), 0) << c.label;
    ASSERT_EQ(lchown((dir / c.link).c_str(), c.owner, c.owner), 0) << c.label;
    const std::string opened = dir / c.opened;
    std::string directory, name;
    platform::links::SplitPath(opened, directory, name);
    directory += "/";

    // Reads are not judged by default.
    base::SharedFile by_default;
    EXPECT_TRUE(base::OpenShared(by_default, opened, base::kModeRead, 1, base::ShareReadDenyNone))
        << c.label;
    base::CloseShared(by_default);

    const platform::ScopedLinkRule every_link(platform::LinkRule::EveryLink);
    const std::optional<platform::UntrustedLink> refused = platform::FindUntrustedLink(opened);
    ASSERT_EQ(refused.has_value(), c.refused != nullptr) << c.label;
    if (refused) {
      EXPECT_EQ(refused->link, dir / c.refused) << c.label;
      EXPECT_EQ(refused->owner, c.refused_owner) << c.label;
    } else {
      // A path without a link, whose ".." are those of real directories.
      EXPECT_EQ(std::filesystem::path(platform::ReplaceTarget(opened)).lexically_normal(),
                dir / "real/USERS.IDX")
          << c.label;
    }
    EXPECT_EQ(platform::GetAttributes(opened).exists, !refused) << c.label;
    // The name asked for in another case is found only by a listing.
    std::string other_case = name;
    for (char& ch : other_case)
      ch = static_cast<char>(std::isupper(ch) ? std::tolower(ch) : std::toupper(ch));
    EXPECT_EQ(platform::ResolveFixedName(directory, other_case),
              directory + (c.directory_listed || !refused ? name : other_case))
        << c.label;

    base::SharedFile input;
    const base::OpenOutcome read =
        base::OpenShared(input, opened, base::kModeRead, 1, base::ShareReadDenyNone);
    EXPECT_EQ(static_cast<bool>(read), !refused) << c.label;
    if (read) {
      char bytes[17];
      std::size_t got = 0;
      ASSERT_TRUE(base::ReadRecords(input, bytes, sizeof bytes, got)) << c.label;
      EXPECT_EQ(std::string(bytes, got), "the board's users") << c.label;
      base::CloseShared(input);
    } else {
      EXPECT_EQ(read.result, platform::kIoUntrustedLink) << c.label;
      EXPECT_EQ(read.attempts, 1) << c.label << ": refused at once, not retried";
    }

    base::SharedFile output;
    const base::OpenOutcome written =
        base::OpenShared(output, opened, base::kModeReplace, 1, base::ShareReadWriteDenyAll);
    EXPECT_EQ(static_cast<bool>(written), !refused) << c.label;
    if (written) {
      ASSERT_TRUE(base::WriteRecords(output, "index", 5));
      ASSERT_TRUE(base::CloseShared(output));
      EXPECT_EQ(ReadFile(dir / "real/USERS.IDX"), "index") << c.label;
    } else {
      EXPECT_EQ(written.result, platform::kIoUntrustedLink) << c.label;
      EXPECT_EQ(ReadFile(dir / "real/USERS.IDX"), "the board's users") << c.label;
    }
    EXPECT_EQ(TempDir::EntriesOf(dir / "real"), std::set<std::string>{"USERS.IDX"}) << c.label;
  }
}

// What the walk cannot see: a link put on the way after it. The open of a
// walked target then follows no link at all.
TEST(LinkTrust, UnderTheRuleOfEveryLinkTheOpenOfATargetFollowsNoLink) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "real").c_str(), 0755), 0);
  WriteFile(dir / "real/USERS.IDX", "users");
  ASSERT_EQ(symlink("real", (dir / "later").c_str()), 0);
  for (const std::string& path : {dir / "later/USERS.IDX", dir / "real/../later/USERS.IDX"}) {
    const int followed = platform::links::Open(path, O_RDONLY | O_CLOEXEC);
    EXPECT_GE(followed, 0) << path << ": by default the kernel follows it";
    if (followed >= 0) close(followed);
    const platform::ScopedLinkRule every_link(platform::LinkRule::EveryLink);
    errno = 0;
    EXPECT_EQ(platform::links::Open(path, O_RDONLY | O_CLOEXEC), -1) << path;
    EXPECT_EQ(errno, ELOOP) << path;
  }
  const platform::ScopedLinkRule every_link(platform::LinkRule::EveryLink);
  const int plain = platform::links::Open(dir / "real/USERS.IDX", O_RDONLY | O_CLOEXEC);
  EXPECT_GE(plain, 0);
  if (plain >= 0) close(plain);
}

}  // namespace
