// The gateway directory: who names it, and which named directories are
// taken (an existing directory, every link on its way trusted) as their
// real path.
#include "config/gateway_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "base/files.h"
#include "tests/unit/base/file_fixture.h"

namespace config {
namespace {

namespace fs = std::filesystem;
using files_test::TempDir;

// Exercises the two steps from a named directory to a usable one: ChooseGatewayDirectory picks one
// name out of four sources and tells which source gave it, and CheckGatewayDirectory turns a name
// into a real path or a refusal. The check tests build their directories and links in a temporary
// directory held by a fixture. A refusal carries either an errno value or the untrusted link that
// caused it. The tests about link owners use a derived fixture that skips them unless they run as
// root.
constexpr uid_t kOther = 65534;

TEST(ChooseGatewayDirectory, DirBeforeTheEnvironmentBeforeTheBuildBeforeTheProgram) {
  struct Case {
    const char* label;
    // Optional, unlike the two strings below, because an absent option and an empty one differ:
    // nullopt falls through to the next source, while "" wins with an empty name.
    std::optional<std::string> option;
    std::string environment, build;
    DirectoryChoice chosen;
  };
  const std::string program = "/opt/norvane/";
  const Case cases[] = {
      {"nothing named", std::nullopt, "", "", {program, DirectoryNamedBy::Program}},
      {"the build's", std::nullopt, "", "/var/lib/norvane", {"/var/lib/norvane", DirectoryNamedBy::Build}},
      {"the environment's", std::nullopt, "/srv/b2", "/var/lib/norvane", {"/srv/b2", DirectoryNamedBy::Environment}},
      {"--dir's", "/srv/b1", "/srv/b2", "/var/lib/norvane", {"/srv/b1", DirectoryNamedBy::Option}},
      {"--dir's over the program", "b1", "", "", {"b1", DirectoryNamedBy::Option}},
      // An empty NORVANE_DIR names nothing; an empty --dir is named, and refused.
      {"an empty environment", std::nullopt, "", "/var/lib/norvane", {"/var/lib/norvane", DirectoryNamedBy::Build}},
      {"an empty --dir", "", "/srv/b2", "", {"", DirectoryNamedBy::Option}},
  };
  for (const Case& c : cases) {
    const DirectoryChoice chosen = ChooseGatewayDirectory(c.option, c.environment, c.build, program);
    // The name comes back as it was given, so "b1" stays relative here; only CheckGatewayDirectory
    // resolves it.
    EXPECT_EQ(chosen.named, c.chosen.named) << c.label;
    EXPECT_EQ(chosen.by, c.chosen.by) << c.label;
  }
}

TEST(ChooseGatewayDirectory, ReadsNorvaneDirFromTheEnvironment) {
  const char* before = getenv("NORVANE_DIR");
  // Copied into a string because the pointer from getenv may no longer hold the old value once
  // setenv or unsetenv has run.
  const std::optional<std::string> kept = before ? std::optional<std::string>(before) : std::nullopt;
  setenv("NORVANE_DIR", "/srv/from-environment", 1);
  const DirectoryChoice from_environment = ChooseGatewayDirectory(std::nullopt);
  const DirectoryChoice from_option = ChooseGatewayDirectory(std::string("/srv/from-option"));
  unsetenv("NORVANE_DIR");
  const DirectoryChoice unset = ChooseGatewayDirectory(std::nullopt);
  // Restored before the expectations, so later tests in this process see the variable as it was.
  // If it was not set before, the unsetenv above has already left it right.
  if (kept) setenv("NORVANE_DIR", kept->c_str(), 1);
  EXPECT_EQ(from_environment.named, "/srv/from-environment");
  EXPECT_EQ(from_environment.by, DirectoryNamedBy::Environment);
  EXPECT_EQ(from_option.by, DirectoryNamedBy::Option);
  // This build was given no default: the program's own directory.
  EXPECT_EQ(kBuildGatewayDirectory, "");
  EXPECT_EQ(unset.named, base::ProgramDir());
  EXPECT_EQ(unset.by, DirectoryNamedBy::Program);
}

class CheckGatewayDirectoryTest : public ::testing::Test {
 protected:
  // The real path of dir_, as the check gives it.
  std::string Real(const std::string& name = "") const {
    // canonical resolves links in the temporary path itself, which the check does too, and throws
    // if the name does not exist, so create it first. An empty name gives dir_ without the closing
    // slash.
    return fs::canonical(dir_ / name).string() + (name.empty() ? "" : "/");
  }
  // Must stay declared before dir_, which is initialised from it; members are built in the order
  // of their declaration.
  TempDir temp_;
  fs::path dir_ = temp_.path();
};

TEST_F(CheckGatewayDirectoryTest, AnExistingDirectoryIsTakenAsItsRealPathEndingInASlash) {
  fs::create_directories(dir_ / "boards" / "b1");
  // The names are joined as plain strings, which relies on dir_ ending in a slash. Each is another
  // spelling of the same directory, and all must give one path.
  for (const std::string& named : {dir_.string() + "boards/b1", dir_.string() + "boards/b1/",
                                  dir_.string() + "boards/./b1", dir_.string() + "boards//b1/",
                                  dir_.string() + "boards/b1/../b1"}) {
    const GatewayDirectory taken = CheckGatewayDirectory(named);
    ASSERT_TRUE(taken) << named;
    EXPECT_EQ(taken.path, Real("boards/b1")) << named;
  }
}

TEST_F(CheckGatewayDirectoryTest, ARelativeDirectoryIsTakenFromTheCurrentOne) {
  fs::create_directories(dir_ / "b1");
  const fs::path before = fs::current_path();
  // The current directory belongs to the whole process, so both checks run while it is changed and
  // it is put back before anything is compared. The results are absolute and stay valid after the
  // return.
  fs::current_path(dir_);
  const GatewayDirectory taken = CheckGatewayDirectory("b1");
  const GatewayDirectory here = CheckGatewayDirectory(".");
  fs::current_path(before);
  EXPECT_EQ(taken.path, Real("b1"));
  EXPECT_EQ(here.path, fs::canonical(dir_).string() + "/");
}

TEST_F(CheckGatewayDirectoryTest, WhatIsNoDirectoryIsRefusedWithItsCause) {
  files_test::WriteFile(dir_ / "NORVANE.CFG", "x");
  // Creating a link does not look at its target, so this one exists but leads nowhere; following
  // it gives ENOENT, as for a missing name.
  fs::create_symlink(dir_ / "nowhere", dir_ / "dangling");
  const struct {
    std::string named;
    int error;
  } cases[] = {
      {(dir_ / "missing").string(), ENOENT},
      {(dir_ / "missing/deeper").string(), ENOENT},
      {(dir_ / "NORVANE.CFG").string(), ENOTDIR},
      {(dir_ / "NORVANE.CFG/sub").string(), ENOTDIR},
      {(dir_ / "dangling").string(), ENOENT},
      {"", ENOENT},
  };
  for (const auto& c : cases) {
    const GatewayDirectory refused = CheckGatewayDirectory(c.named);
    EXPECT_FALSE(refused) << c.named;
    EXPECT_EQ(refused.path, "") << c.named;
    EXPECT_EQ(refused.error, c.error) << c.named;
    // The cause is in error alone: untrusted is set only when a link is to blame, so a caller can
    // tell the two refusals apart.
    EXPECT_FALSE(refused.untrusted) << c.named;
  }
}

// As root the test gives links and directories to another user.
class GatewayDirectoryLinks : public CheckGatewayDirectoryTest {
 protected:
  void SetUp() override {
    // Skipping in SetUp also keeps the test body from running. Root is needed for lchown to
    // another user, and the tests count on new links belonging to uid 0.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give links and directories other owners";
    fs::create_directories(dir_ / "boards" / "b1");
  }
};

TEST_F(GatewayDirectoryLinks, ATrustedLinkIsFollowedToTheDirectoryItNames) {
  // Links of root's own in a directory only root can write, one leading to
  // the next: as /var/lib/norvane linked to a board's directory.
  fs::create_directory_symlink(dir_ / "boards" / "b1", dir_ / "current");
  // A relative target is resolved from the directory that holds the link, so the chain is norvane,
  // current, boards/b1.
  fs::create_directory_symlink("current", dir_ / "norvane");
  const GatewayDirectory taken = CheckGatewayDirectory((dir_ / "norvane").string());
  ASSERT_TRUE(taken) << (taken.untrusted ? taken.untrusted->link : "");
  EXPECT_EQ(taken.path, Real("boards/b1"));
}

TEST_F(GatewayDirectoryLinks, AnUntrustedLinkAnywhereOnThePathIsRefusedAndNamed) {
  const fs::path open_dir = dir_ / "open";
  fs::create_directory(open_dir);
  // Set with chmod because the mode of a newly created directory is cut by the umask. Everyone may
  // write here, though the sticky bit is set.
  ASSERT_EQ(chmod(open_dir.c_str(), 01777), 0);
  fs::create_directory_symlink(dir_ / "boards", dir_ / "others");
  // lchown changes the link itself; chown would follow it and give away boards instead.
  ASSERT_EQ(lchown((dir_ / "others").c_str(), kOther, kOther), 0);
  fs::create_directory_symlink(dir_ / "boards" / "b1", open_dir / "b1");
  const struct {
    const char* label;
    std::string named;
    std::string link;
  } cases[] = {
      {"another user's link", (dir_ / "others").string(), (dir_ / "others").string()},
      {"another user's link above the directory", (dir_ / "others/b1").string(), (dir_ / "others").string()},
      {"root's link in a directory others may write", (open_dir / "b1").string(), (open_dir / "b1").string()},
  };
  for (const auto& c : cases) {
    const GatewayDirectory refused = CheckGatewayDirectory(c.named);
    EXPECT_FALSE(refused) << c.label;
    // An ASSERT, since the next two lines dereference untrusted.
    ASSERT_TRUE(refused.untrusted) << c.label;
    EXPECT_EQ(refused.untrusted->link, c.link) << c.label;
    // In the third case the owner is 0: the link is root's own, and it is refused for the
    // directory it lies in. In the other two the owner is the reason.
    EXPECT_EQ(refused.untrusted->owner, c.link == (open_dir / "b1").string() ? 0u : kOther) << c.label;
  }
}

}  // namespace
}  // namespace config
