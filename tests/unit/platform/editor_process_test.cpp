// The user's editor run on a file: as a program of its own when it is one
// word, through the shell with the file as "$1" when it holds more, and what
// became of it.
#include "platform/editor_process.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "late_signal.h"
#include "platform/clock.h"
#include "platform/exit.h"
#include "tests/unit/base/file_fixture.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

class EditorProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    // An editor that writes the arguments it was given, one a line.
    editor_ = dir_ + "editor";
    std::ofstream(editor_) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << dir_
                           << "args\"\nexit ${EDITOR_EXIT:-0}\n";
    fs::permissions(editor_, fs::perms::owner_all);
  }
  void TearDown() override { unsetenv("EDITOR_EXIT"); }
  std::string Args() const {
    std::ifstream in(dir_ + "args");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  files_test::TempDir scratch_;
  std::string dir_ = scratch_.path(), editor_;
};

TEST_F(EditorProcess, AOneWordEditorGetsTheFileAsItsOneArgument) {
  const EditorRun run = RunEditor(editor_, dir_ + "doc.toml");
  EXPECT_TRUE(run.Succeeded()) << run.error << " " << run.exit_code;
  EXPECT_EQ(Args(), dir_ + "doc.toml\n");
}

TEST_F(EditorProcess, AnEditorWithArgumentsRunsThroughTheShellWithTheFileUnread) {
  // A file name the shell would act on, were it read.
  const std::string file = dir_ + "a b;$(touch " + dir_ + "ran)`touch " + dir_ + "ran2`.toml";
  const EditorRun run = RunEditor(editor_ + " -w --new-window", file);
  EXPECT_TRUE(run.Succeeded()) << run.error << " " << run.exit_code;
  EXPECT_EQ(Args(), "-w\n--new-window\n" + file + "\n");
  EXPECT_FALSE(fs::exists(dir_ + "ran"));
  EXPECT_FALSE(fs::exists(dir_ + "ran2"));
}

TEST_F(EditorProcess, AnEditorThatFailsOrCannotStartIsTold) {
  setenv("EDITOR_EXIT", "3", 1);
  const EditorRun failed = RunEditor(editor_, dir_ + "doc.toml");
  EXPECT_TRUE(failed.started);
  EXPECT_EQ(failed.exit_code, 3);
  EXPECT_FALSE(failed.Succeeded());

  const EditorRun missing = RunEditor(dir_ + "no-such-editor", dir_ + "doc.toml");
  EXPECT_FALSE(missing.started);
  EXPECT_EQ(missing.error, ENOENT);

  const EditorRun killed = RunEditor("kill -TERM $$; :", dir_ + "doc.toml");
  EXPECT_TRUE(killed.started);
  EXPECT_EQ(killed.signal, SIGTERM);
  EXPECT_FALSE(killed.Succeeded());
}

TEST_F(EditorProcess, TheEditorsInterruptIsItsOwn) {
  // Ignored here while the editor runs, it is the editor's again there.
  const EditorRun run = RunEditor("trap - INT; kill -INT $$; :", dir_ + "doc.toml");
  EXPECT_EQ(run.signal, SIGINT) << "the shell was ended by its own interrupt";
}

// A termination signal recorded before the editor starts, or while it
// runs, goes on to it at once, and stays recorded here. (The editor is
// sleep itself, so that nothing outlives the signal.)
TEST(EditorProcessDeathTest, ATerminationSignalGoesOnToTheEditor) {
  EXPECT_EXIT(
      {
        InstallTerminationHandlers();
        std::raise(SIGHUP);
        const std::int64_t start = SteadyNowMs();
        const EditorRun before = RunEditor("exec sleep 20 #", "/nonexistent/doc.toml");
        const bool quick = SteadyNowMs() - start < 10000;
        std::fprintf(stderr, "before: %d %s\n", before.signal, quick ? "at once" : "waited");
        std::exit(TerminationSignal() == SIGHUP ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "^before: 1 at once\n$");
  EXPECT_EXIT(
      {
        InstallTerminationHandlers();
        const std::int64_t start = SteadyNowMs();
        EditorRun during;
        {
          // A tenth of a second into the editor's run.
          const platform_test::LateSignal terminate(SIGTERM, std::chrono::milliseconds(100));
          during = RunEditor("exec sleep 20 #", "/nonexistent/doc.toml");
        }
        const bool quick = SteadyNowMs() - start < 10000;
        std::fprintf(stderr, "during: %d %s\n", during.signal, quick ? "at once" : "waited");
        std::exit(TerminationSignal() == SIGTERM ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "^during: 15 at once\n$");
}

TEST(ProgramOnPath, FindsProgramsOnThePath) {
  EXPECT_TRUE(ProgramOnPath("sh"));
  EXPECT_FALSE(ProgramOnPath("no-such-program-of-norvane"));
}

}  // namespace
}  // namespace platform
