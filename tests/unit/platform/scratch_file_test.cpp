// The private temporary file: where it is made, with which mode, and that it
// goes when its object goes or the program ends, unless it is kept.
#include "platform/scratch_file.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/unit/base/file_fixture.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Each test runs with TMPDIR pointing at a directory of its own, so FilesInDir counts just what
// that test left behind.
class ScratchFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* previous = getenv("TMPDIR")) previous_ = previous;
    setenv("TMPDIR", dir_.c_str(), 1);
  }
  void TearDown() override {
    // An empty previous_ stands both for a variable that was unset and for one set to an empty
    // text, so either ends up unset.
    if (previous_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", previous_.c_str(), 1);
  }
  std::size_t FilesInDir() const { return scratch_.Entries().size(); }

  // Must stay declared ahead of dir_: members are initialised in declaration order, and dir_ is
  // cut from this object's path.
  files_test::TempDir scratch_;
  // Without its closing slash, as TMPDIR is often given.
  std::string dir_ = scratch_.path().substr(0, scratch_.path().size() - 1), previous_;
};

TEST_F(ScratchFileTest, IsMadePrivateInTmpdirAndGoesWithItsObject) {
  std::string path;
  {
    ScratchFile file("norvcfg-", ".toml");
    ASSERT_TRUE(file.Made()) << file.error();
    path = file.Path();
    EXPECT_EQ(fs::path(path).parent_path(), fs::path(dir_));
    const std::string name = fs::path(path).filename();
    // 19 is 8 characters of prefix, 6 in the middle and 5 of suffix.
    EXPECT_TRUE(name.starts_with("norvcfg-") && name.ends_with(".toml") && name.size() == 19) << name;
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // The mask drops the file type but keeps the set-id and sticky bits, so a stray one of those
    // fails too.
    EXPECT_EQ(info.st_mode & 07777, 0600u);
    EXPECT_TRUE(file.Write("one\n"));
    EXPECT_TRUE(file.Write("two\n")) << "the whole content, written again";
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), "two\n");
    ScratchFile other("norvcfg-", ".toml");
    EXPECT_NE(other.Path(), path) << "each its own";
  }
  EXPECT_FALSE(fs::exists(path));
  // Covers the second file as well, whose path was not kept.
  EXPECT_EQ(FilesInDir(), 0u);
}

TEST_F(ScratchFileTest, AKeptFileStays) {
  std::string path;
  {
    ScratchFile file("norvcfg-", ".toml");
    ASSERT_TRUE(file.Made());
    file.Keep();
    path = file.Path();
  }
  EXPECT_TRUE(fs::exists(path));
}

TEST_F(ScratchFileTest, GoesAtTheEndOfTheProgramToo) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  if (child == 0) {
    // Since the object leaks, its destructor can't be what removes the file.
    auto* file = new ScratchFile("norvcfg-", ".toml");  // never destroyed
    const std::string path = file->Path() + "\n";
    (void)!write(report[1], path.data(), path.size());
    // _exit would skip the exit handlers, and returning would run the rest of the tests in the
    // child.
    std::exit(0);  // the exit clean-ups run
  }
  // With this end still open in the parent, the read would wait forever for a child that died
  // without writing.
  close(report[1]);
  char buffer[256] = {};
  const ssize_t got = read(report[0], buffer, sizeof buffer - 1);
  close(report[0]);
  int status = 0;
  // The path arrives before the child has finished, so the file may be looked for only after this
  // wait.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_GT(got, 1);
  EXPECT_FALSE(fs::exists(std::string(buffer, static_cast<std::size_t>(got - 1))));
  EXPECT_EQ(FilesInDir(), 0u);
}

TEST_F(ScratchFileTest, ADirectoryThatTakesNoFileIsSaid) {
  setenv("TMPDIR", (dir_ + "/none").c_str(), 1);
  ScratchFile file("norvcfg-", ".toml");
  EXPECT_FALSE(file.Made());
  EXPECT_EQ(file.error(), ENOENT);
  // On failure the path is the directory tried, with its slash and no file name.
  EXPECT_EQ(file.Path(), dir_ + "/none/");
  EXPECT_FALSE(file.Write("x"));
}

}  // namespace
}  // namespace platform
