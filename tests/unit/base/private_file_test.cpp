// A private new file (OpenKind::CreatePrivate): whole under its name or not
// at all, mode 0600 and the running user's, and never over anything that
// stands under the name, planted or not.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_fixture.h"
#include "platform/dos_file.h"

namespace {

using files_test::ReadFile;
using files_test::TempDir;
using files_test::WriteFile;
using platform::DosFile;
using platform::OpenKind;

constexpr std::uint8_t kReadWrite = 0x42;
const std::string kRescue = "the edited record";

class PrivateFile : public ::testing::TestWithParam<bool> {
 protected:
  files_test::ScopedSetting anonymous_temp_files{platform::UseAnonymousTempFiles, GetParam()};
  TempDir dir;
  std::string path = dir / "NORVANE.CFG.save";
};

TEST_P(PrivateFile, TakesItsNameWholeWithMode0600WhateverTheUmask) {
  const mode_t old_umask = umask(0);
  DosFile file;
  ASSERT_EQ(file.Open(path, OpenKind::CreatePrivate, kReadWrite), platform::kIoOk);
  ASSERT_EQ(file.Write(kRescue.data(), kRescue.size()), platform::kIoOk);
  EXPECT_FALSE(std::filesystem::exists(path)) << "nothing under the name before the close";
  EXPECT_EQ(file.Close(), platform::kIoOk);
  umask(old_umask);
  EXPECT_EQ(ReadFile(path), kRescue);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(st.st_uid, geteuid());
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"NORVANE.CFG.save"});
}

// What stands under the name, at the open or by the close: a file (one
// another user planted with every mode bit), a link to a file, a link to
// nothing, a directory. It stays as it was, and nothing is left beside it.
TEST_P(PrivateFile, NeverGoesOverWhatStandsUnderTheName) {
  const bool as_root = geteuid() == 0;
  struct Case {
    const char* label;
    std::function<void(const std::string&)> make;
  };
  const Case cases[] = {
      {"a planted file",
       [&](const std::string& name) {
         WriteFile(name, "planted");
         if (as_root) {
           ASSERT_EQ(chown(name.c_str(), 65534, 65534), 0);
         }
         ASSERT_EQ(chmod(name.c_str(), 04777), 0);
       }},
      {"a link to a file", [&](const std::string& name) { ASSERT_EQ(symlink("target", name.c_str()), 0); }},
      {"a dangling link", [&](const std::string& name) { ASSERT_EQ(symlink("nowhere", name.c_str()), 0); }},
      {"a directory", [&](const std::string& name) { ASSERT_EQ(mkdir(name.c_str(), 0755), 0); }},
  };
  for (const bool before_the_open : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.label) + (before_the_open ? ", at the open" : ", by the close"));
      std::filesystem::remove_all(path);
      WriteFile(dir / "target", "the link's target");
      if (before_the_open) c.make(path);
      struct stat was {};
      lstat(path.c_str(), &was);
      DosFile file;
      const int opened = file.Open(path, OpenKind::CreatePrivate, kReadWrite);
      if (before_the_open) {
        EXPECT_EQ(opened, platform::kIoErrnoBase + EEXIST);
      } else {
        ASSERT_EQ(opened, platform::kIoOk);
        ASSERT_EQ(file.Write(kRescue.data(), kRescue.size()), platform::kIoOk);
        c.make(path);
        lstat(path.c_str(), &was);
        EXPECT_EQ(file.Close(), platform::kIoErrnoBase + EEXIST);
      }
      struct stat now {};
      ASSERT_EQ(lstat(path.c_str(), &now), 0);
      EXPECT_EQ(now.st_ino, was.st_ino);
      EXPECT_EQ(now.st_mode, was.st_mode);
      EXPECT_EQ(now.st_uid, was.st_uid);
      if (S_ISREG(now.st_mode)) {
        EXPECT_EQ(ReadFile(path), "planted");
      }
      EXPECT_EQ(ReadFile(dir / "target"), "the link's target");
      EXPECT_EQ(dir.Entries(), (std::set<std::string>{"NORVANE.CFG.save", "target"}));
    }
  }
}

TEST_P(PrivateFile, DiscardedItLeavesNothing) {
  DosFile file;
  ASSERT_EQ(file.Open(path, OpenKind::CreatePrivate, kReadWrite), platform::kIoOk);
  ASSERT_EQ(file.Write(kRescue.data(), kRescue.size()), platform::kIoOk);
  file.Discard();
  EXPECT_TRUE(dir.Entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Temps, PrivateFile, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Anonymous" : "Named"); });

}  // namespace
