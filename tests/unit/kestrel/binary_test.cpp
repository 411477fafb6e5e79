// The real kestrel binary: exit codes, usage, help and version, output
// streams, a failing write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "kestrel_fixture.h"

namespace {

using kestrel_test::OutputRecord;
using kestrel_test::ReadFile;
using kestrel_test::Record;
using kestrel_test::ReferenceHash;
using kestrel_test::TempDir;
using kestrel_test::WriteFile;

// exit_code keeps -1 when the child is ended by a signal, so a crash can't be taken for one of the
// codes 0, 1 or 2 that the tests expect.
struct Outcome {
  int exit_code = -1;
  std::string out, err;
};

// Runs kestrel with the arguments; file_size_limit > 0 runs it under that
// RLIMIT_FSIZE with SIGXFSZ ignored (both survive the exec); a closed_reader
// run writes its standard output into a pipe nobody reads.
Outcome RunKestrel(const std::vector<std::string>& arguments, rlim_t file_size_limit = 0,
                   bool closed_reader = false) {
  const char* bin = std::getenv("NORVANE_BIN");
  const std::string program = std::string(bin ? bin : ".") + "/kestrel";
  // The captured streams get a directory of their own, so they never show up among the Entries()
  // of the directory a test inspects.
  TempDir capture;
  const std::string out_path = capture / "out", err_path = capture / "err";
  int pipe_ends[2] = {-1, -1};
  // The read end is closed before the fork, so neither process holds it and the child's first
  // write to the pipe already finds no reader.
  if (closed_reader && pipe(pipe_ends) == 0) close(pipe_ends[0]);
  const pid_t pid = fork();
  if (pid == 0) {
    const int out =
        closed_reader ? pipe_ends[1] : open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Regular files, not pipes, take the streams: the parent can wait for the exit first and read
    // afterwards, and a long log can't fill a pipe and block the child.
    const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    // Set in the child only, so the test process can still write large inputs. The limit holds for
    // each file the child writes, the captured standard output included.
    if (file_size_limit > 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit r{file_size_limit, file_size_limit};
      setrlimit(RLIMIT_FSIZE, &r);
    }
    // execv wants an array of non-const pointers that ends in a null pointer. The strings belong
    // to program and arguments, which stay alive until the exec.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and stream buffers copied from
    // the test process, and 127 matches no expected code, so a missing binary fails the test.
    _exit(127);
  }
  if (closed_reader) close(pipe_ends[1]);
  Outcome outcome;
  int status = 0;
  if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  outcome.out = ReadFile(out_path);
  outcome.err = ReadFile(err_path);
  return outcome;
}

// Usage errors must match this text in full, while --help only has to begin with it. The lambda
// yields a std::string, which is what lets the literals before and after it be joined with +.
const std::string kExpectedBannerAndUsage =
    "Norvane 2.6 Companion utility - Telegard user indexing system\n"
    "Builds USERSIDX.BBS, a RemoteAccess style user index, from Telegard's USERS.IDX\n" +
    [] {
      std::string rule;
      // One box-drawing character is three bytes in UTF-8, so the rule is 79 columns wide but 237
      // bytes long.
      for (int i = 0; i < 79; ++i) rule += "\xE2\x94\x80";
      return rule;
    }() +
    "\n"
    "\n"
    " Usage   : KESTREL.EXE <path_to_USERS.IDX> <norvane_path>\n"
    " Install : Until Norvane 3.0 comes out, you can get it to work with Telegard\n"
    "           by following these simple steps.\n"
    "\n"
    "   1. Run KESTREL often, this creates a RemoteAccess compatible user index\n"
    "\n"
    "   2. Tell NorvCfg that you are using a RemoteAccess user base, and enter\n"
    "      the path where you created the USERSIDX.BBS file, but replace the name\n"
    "      with USERS.BBS instead.. for example:\n"
    "\n"
    "      If you created C:\\NORVANE\\USERSIDX.BBS using the KESTREL program, you'd\n"
    "      enter C:\\NORVANE\\USERS.BBS in NorvCfg\n"
    "\n"
    "   3. Make sure that you do NOT have a USERS.BBS file in the same path as\n"
    "      the USERSIDX.BBS file or you will get a run-time error.  Also, you\n"
    "      will not be able to use the flag restricts or posting limit features.\n";

// A wrong call from cron must reach the mail cron sends: standard error.
TEST(KestrelBinary, UsageErrorsGoToStandardErrorAndExit2) {
  // The last two rows fix which complaint wins: an unknown option is reported before the path
  // count, and --help is refused even beside two paths, a count that would otherwise be right.
  const struct {
    std::vector<std::string> arguments;
    std::string problem;
  } cases[] = {
      {{}, "two paths are needed, 0 given"},
      {{"/tmp", "/tmp", "/tmp"}, "two paths are needed, 3 given"},
      {{"--frobnicate", "/tmp"}, "unknown option --frobnicate"},
      {{"--help", "a", "b"}, "--help stands alone"},
  };
  for (const auto& c : cases) {
    const Outcome o = RunKestrel(c.arguments);
    EXPECT_EQ(o.exit_code, 2) << c.problem;
    EXPECT_EQ(o.out, "") << c.problem;
    // The blank after \xA0 also ends the hex escape; a letter from A to F or a digit right behind
    // it would be read as part of the escape.
    EXPECT_EQ(o.err, kExpectedBannerAndUsage + "\n \xE2\x96\xA0 Usage error: " + c.problem + "\n");
  }
}

TEST(KestrelBinary, HelpAndVersionGoToStandardOutputAndExit0) {
  const Outcome help = RunKestrel({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_EQ(help.out.substr(0, kExpectedBannerAndUsage.size()), kExpectedBannerAndUsage);
  const std::string options = help.out.substr(kExpectedBannerAndUsage.size());
  EXPECT_NE(options.find("--help"), std::string::npos);
  EXPECT_NE(options.find("--version"), std::string::npos);
  EXPECT_NE(options.find("--quiet"), std::string::npos);
  EXPECT_NE(options.find("USERS.IDX file or the directory"), std::string::npos);
  EXPECT_EQ(help.err, "");

  const Outcome version = RunKestrel({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "kestrel 2.6\n");
  EXPECT_EQ(version.err, "");
}

TEST(KestrelBinary, FileAsFirstArgumentAndATrailingPartWarnOnStandardError) {
  TempDir tg, gate;
  // One whole record and three stray bytes, in a file not called USERS.IDX: a path to a file is
  // used as given, and the tail costs a warning but not the run.
  WriteFile(tg / "board.idx", Record("joe") + "xyz");
  const Outcome o = RunKestrel({tg / "board.idx", gate.path()});
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_EQ(ReadFile(gate / "USERSIDX.BBS"), OutputRecord(ReferenceHash("JOE")));
  EXPECT_EQ(o.err, " \xE2\x96\xA0 Warning: ignored 3 bytes at the end of " + tg.path() +
                       "board.idx (not a whole record)\n");
  EXPECT_NE(o.out.find(" Completed (1 names indexed)\n"), std::string::npos);
  EXPECT_EQ(o.out.find("Warning"), std::string::npos);
}

// The way a service runs it: only what matters reaches the journal.
TEST(KestrelBinary, QuietWritesOnlyTheWarningsToStandardError) {
  TempDir tg, gate;
  // The blank name still gets an entry, so entry n of the index stays in step with record n of the
  // input. The warning counts records from 1.
  WriteFile(tg / "USERS.IDX", Record("joe") + Record("  "));
  const Outcome o = RunKestrel({"--quiet", tg.path(), gate.path()});
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, " \xE2\x96\xA0 Warning: record 2 of " + tg.path() +
                       "USERS.IDX: empty name (no characters but blanks), indexed as the hash of "
                       "no bytes\n");
  EXPECT_EQ(ReadFile(gate / "USERSIDX.BBS"),
            OutputRecord(ReferenceHash("JOE")) + OutputRecord(0xFFFFFFFF));
}

TEST(KestrelBinary, MissingInputExits1AndCreatesNothing) {
  TempDir tg, gate;
  const Outcome o = RunKestrel({tg.path(), gate.path()});
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_TRUE(gate.Entries().empty());
  EXPECT_EQ(o.err, " \xE2\x96\xA0 Cannot open " + tg.path() + "USERS.IDX (file not found)\n");
}

TEST(KestrelBinary, IndexesAndExits0) {
  TempDir tg, gate;
  // Blanks around a name are dropped and letters raised before hashing, so "  Ann " counts as
  // "ANN"; the blank inside "joe user" stays.
  WriteFile(tg / "USERS.IDX", Record("joe user") + Record("  Ann "));
  const Outcome o = RunKestrel({tg.path(), gate.path()});
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_EQ(ReadFile(gate / "USERSIDX.BBS"),
            OutputRecord(ReferenceHash("JOE USER")) + OutputRecord(ReferenceHash("ANN")));
  EXPECT_NE(o.out.find(" \xE2\x96\xA0 Indexed ANN\n \xE2\x96\xA0 Completed (2 names indexed)\n"),
            std::string::npos);
  EXPECT_EQ(o.out.find('\x1b'), std::string::npos);  // not a terminal: no screen codes
  EXPECT_EQ(o.err, "");
}

TEST(KestrelBinary, FailingWriteKeepsTheOldIndexAndExits1) {
  TempDir tg, gate;
  std::string input;
  for (int i = 0; i < 40000; ++i) input += Record("user " + std::to_string(i));
  WriteFile(tg / "USERS.IDX", input);
  const std::string old_index = "the index of yesterday";
  WriteFile(gate / "USERSIDX.BBS", old_index);
  // No room for the 320000 bytes of the index, which are several slices of
  // the default size: the write fails in the middle (the log is cut short too).
  const Outcome o = RunKestrel({tg.path(), gate.path()}, 100000);
  EXPECT_EQ(o.exit_code, 1);
  EXPECT_EQ(ReadFile(gate / "USERSIDX.BBS"), old_index);
  // The old index must be the only entry: a partial or temporary file left behind fails here.
  EXPECT_EQ(gate.Entries(), std::set<std::string>{"USERSIDX.BBS"});
  // "File too large" is the system's text for EFBIG, which the write returns only because SIGXFSZ
  // is ignored. This short message stays far below the limit, so it arrives whole.
  EXPECT_EQ(o.err, " \xE2\x96\xA0 I/O error writing " + gate.path() +
                       "USERSIDX.BBS (File too large); the previous index is unchanged\n");
  EXPECT_EQ(o.out.find("Completed"), std::string::npos);
}

TEST(KestrelBinary, ReaderOfTheOutputGoneStillBuildsTheIndex) {
  TempDir tg, gate;
  std::string input;
  for (int i = 0; i < 20000; ++i) input += Record("name " + std::to_string(i));
  WriteFile(tg / "USERS.IDX", input);
  const Outcome o = RunKestrel({tg.path(), gate.path()}, 0, true);
  // Death by SIGPIPE would show as -1 here, so the program has to outlive the failed writes to its
  // log.
  EXPECT_EQ(o.exit_code, 0);
  EXPECT_EQ(ReadFile(gate / "USERSIDX.BBS").size(), 20000u * 8);
}

TEST(KestrelBinary, AnyBytesAreIndexed) {
  TempDir tg, gate;
  std::string input(39 * 300 + 17, '\0');
  unsigned state = 12345;
  // The fixed seed gives the same bytes on every run, and unsigned overflow wraps by definition.
  // The shift takes higher bits because the lowest ones of such a generator repeat after short
  // periods.
  for (char& c : input) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
  WriteFile(tg / "USERS.IDX", input);
  const Outcome o = RunKestrel({tg.path(), gate.path()});
  EXPECT_EQ(o.exit_code, 0);
  const std::string index = ReadFile(gate / "USERSIDX.BBS");
  // ASSERT, not EXPECT: with a shorter index, substr in the loop below could throw.
  ASSERT_EQ(index.size(), 300u * 8);
  for (std::size_t i = 0; i < 300; ++i) {
    // A record is 39 bytes: a length byte, up to 36 bytes of name, and two more that are not
    // hashed. A length byte of 5 takes 5 bytes, one of 200 is cut to 36.
    const std::size_t length = std::min<std::size_t>(static_cast<std::uint8_t>(input[i * 39]), 36);
    // The name is passed raw, so the match relies on ReferenceHash raising letters and trimming
    // blanks by itself.
    EXPECT_EQ(index.substr(i * 8, 8),
              OutputRecord(ReferenceHash(input.substr(i * 39 + 1, length))));
  }
  EXPECT_NE(o.out.find(" Completed (300 names indexed)\n"), std::string::npos);
  // Searched for, not compared whole, since random names may bring warnings of their own.
  EXPECT_NE(o.err.find("ignored 17 bytes"), std::string::npos);
}

}  // namespace
