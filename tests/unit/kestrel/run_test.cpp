// The run over real directories: paths, opens, the index and the lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kestrel_fixture.h"
#include "base/files.h"

namespace {

using kestrel_test::CapturedConsole;
using kestrel_test::Exists;
using kestrel_test::OutputRecord;
using kestrel_test::ReadFile;
using kestrel_test::Record;
using kestrel_test::ReferenceHash;
using kestrel_test::TempDir;
using kestrel_test::WriteFile;

// The square U+25A0 in UTF-8, three bytes. The program's messages start with a blank, this mark
// and another blank, on both streams.
const std::string kBlock = "\xE2\x96\xA0";
// The end of the warning only: the same words follow "record 3 of ...: " and "3 records of ...,
// the first record 2: ".
const std::string kEmptyName =
    "empty name (no characters but blanks), indexed as the hash of no bytes\n";

// Gives each test two fresh directories, tg for the input and gate for the index, and two consoles
// kept in memory. Run calls the program's entry point in this process and leaves the output of
// that one call in stdout_text and stderr_text, which the tests compare whole where they can.
class RunTest : public ::testing::Test {
 protected:
  // What this run wrote: a test may run several times.
  int Run(std::vector<std::string_view> arguments) {
    // Text() flushes and returns everything written since the test began, so the sizes taken here
    // mark where this run's output starts.
    const std::size_t out_before = out.Text().size(), err_before = err.Text().size();
    const int code = kestrel::Run(arguments, out.console(), err.console());
    stdout_text = out.Text().substr(out_before);
    stderr_text = err.Text().substr(err_before);
    return code;
  }
  // Steps past three newlines, the banner's. When the run stopped right after the banner, the
  // position is the end of the text and the result is empty.
  std::string LinesAfterBanner() const {
    std::size_t at = 0;
    for (int i = 0; i < 3 && at != std::string::npos; ++i) at = stdout_text.find('\n', at) + 1;
    return stdout_text.substr(at);
  }

  TempDir tg, gate;
  CapturedConsole out, err;
  std::string stdout_text, stderr_text;
  // The clock has to be declared before the object that points to it: members are destroyed in
  // reverse order, so the pointer goes first and the clock after it.
  platform::FakeClock clock;
  platform::ScopedClock use{&clock};
};

TEST_F(RunTest, EmptyIndexGivesAnEmptyIndex) {
  WriteFile(tg / "USERS.IDX", "");
  EXPECT_EQ(Run({tg.path(), gate.path()}), kestrel::kExitOk);
  EXPECT_EQ(ReadFile(gate / "USERSIDX.BBS"), "");
  EXPECT_EQ(LinesAfterBanner(), " " + kBlock + " Scanning user records...\n " + kBlock +
                                    " Completed (0 names indexed)\n");
  EXPECT_EQ(stderr_text, " " + kBlock + " Warning: no users in " + tg.path() +
                             "USERS.IDX (the index is empty)\n");
}

TEST_F(RunTest, OneRecordPerUserInOrderAndTheTrailingPartIgnored) {
  // The first two names become the same text and so the same hash, and both records must be there:
  // duplicates are not merged, since the place in the index stands for the place in the input.
  const std::vector<std::string> names = {"joe user", " JOE USER", "", "ren\x82", "Sysop"};
  std::string input, expected;
  for (const std::string& name : names) {
    input += Record(name);
    expected += OutputRecord(ReferenceHash(name));
  }
  // Five records of 39 bytes and 14 more make 209 bytes; 209 / 39 is 5, with the 14 left over that
  // the warning names.
  WriteFile(tg / "USERS.IDX", input + "partial record");
  // The old text has 56 bytes and the new index 5 * 8 = 40, so writing over it without cutting it
  // would leave 16 old bytes at the end.
  WriteFile(gate / "USERSIDX.BBS", "an old index that is longer than the new one, to be sure");
  EXPECT_EQ(Run({tg.path(), gate.path()}), kestrel::kExitOk);
  // The warning about the file's end comes before those about records. Records are numbered from
  // 1, so the empty name, at position 2 of the list, is record 3.
  EXPECT_EQ(stderr_text, " " + kBlock + " Warning: ignored 14 bytes at the end of " + tg.path() +
                             "USERS.IDX (not a whole record)\n " + kBlock +
                             " Warning: record 3 of " + tg.path() + "USERS.IDX: " + kEmptyName);
  EXPECT_EQ(ReadFile(gate / "USERSIDX.BBS"), expected);
  EXPECT_EQ(LinesAfterBanner(), " " + kBlock + " Scanning user records...\n" + " " + kBlock +
                                    " Indexed JOE USER\n" + " " + kBlock + " Indexed JOE USER\n" +
                                    " " + kBlock + " Indexed \n" + " " + kBlock +
                                    " Indexed REN\xC3\x89\n" + " " + kBlock + " Indexed SYSOP\n" +
                                    " " + kBlock + " Completed (5 names indexed)\n");
  // The index is the one entry left, so no temporary file stays behind.
  EXPECT_EQ(gate.Entries(), std::set<std::string>{"USERSIDX.BBS"});
}

TEST_F(RunTest, TrailingPartIsCountedInTheWarning) {
  // The edges of a partial record: none, one byte, which needs the singular "byte", and 38, one
  // short of a whole record.
  const struct {
    std::size_t trailing;
    std::string warning;
  } cases[] = {
      {0, ""},
      {1, " " + kBlock + " Warning: ignored 1 byte at the end of " + tg.path() +
              "USERS.IDX (not a whole record)\n"},
      {38, " " + kBlock + " Warning: ignored 38 bytes at the end of " + tg.path() +
               "USERS.IDX (not a whole record)\n"},
  };
  for (const auto& c : cases) {
    WriteFile(tg / "USERS.IDX", Record("a") + Record("b") + std::string(c.trailing, 'x'));
    EXPECT_EQ(Run({tg.path(), gate.path()}), kestrel::kExitOk);
    EXPECT_EQ(stderr_text, c.warning) << c.trailing;
    EXPECT_EQ(stdout_text.find("Warning"), std::string::npos);
    EXPECT_EQ(ReadFile(gate / "USERSIDX.BBS"),
              OutputRecord(ReferenceHash("A")) + OutputRecord(ReferenceHash("B")));
  }
}

TEST_F(RunTest, FirstArgumentMayNameTheFileItself) {
  WriteFile(tg / "telegard users.idx", Record("joe"));
  // This link is laid by the user who runs the test, and it is followed; links that others may
  // have laid are refused in UntrustedLinksOnEitherPathAreNotFollowed.
  ASSERT_EQ(symlink((tg / "telegard users.idx").c_str(), (tg / "link").c_str()), 0);
  for (const std::string& argument : {tg / "telegard users.idx", " " + tg / "link" + "\t"}) {
    EXPECT_EQ(Run({argument, gate.path()}), kestrel::kExitOk) << argument;
    EXPECT_EQ(ReadFile(gate / "USERSIDX.BBS"), OutputRecord(ReferenceHash("JOE")));
    EXPECT_EQ(stderr_text, "");
  }
  // A name that is no file stays a directory, as before.
  EXPECT_EQ(Run({tg / "missing.idx", gate.path()}), kestrel::kExitFailure);
  EXPECT_EQ(stderr_text, " " + kBlock + " Cannot open " + tg.path() +
                             "missing.idx/USERS.IDX (file not found)\n");
  // The run that failed on its input has left the index of the run before it untouched.
  EXPECT_EQ(ReadFile(gate / "USERSIDX.BBS"), OutputRecord(ReferenceHash("JOE")));
}

// The file itself named in any case is found as the directory form finds
// it; a directory of that name is still a directory.
TEST_F(RunTest, InputFileNamedInAnyCase) {
  const struct {
    std::string on_disk, argument;
  } cases[] = {
      {"USERS.IDX", "users.idx"},
      {"users.idx", "USERS.IDX"},
      {"Users.Idx", "uSeRs.IdX"},
  };
  for (const auto& c : cases) {
    // A directory for each case: in a shared one the files of earlier cases, which differ only in
    // case, would be found too.
    TempDir data;
    WriteFile(data / c.on_disk, Record("joe"));
    // The path carries the spelling on the disk, not that of the argument, because the file is
    // opened by this path.
    EXPECT_EQ(kestrel::MakePaths(data / c.argument, gate.path()).input, data / c.on_disk);
    EXPECT_EQ(Run({data / c.argument, gate.path()}), kestrel::kExitOk) << c.argument;
    EXPECT_EQ(ReadFile(gate / "USERSIDX.BBS"), OutputRecord(ReferenceHash("JOE"))) << c.argument;
    EXPECT_EQ(stderr_text, "") << c.argument;
  }
  ASSERT_EQ(mkdir((tg / "users.idx").c_str(), 0755), 0);
  // Another name than in the loop above, so the index left by the last case cannot pass for this
  // run's.
  WriteFile(tg / "users.idx/USERS.IDX", Record("ann"));
  EXPECT_EQ(Run({tg / "users.idx", gate.path()}), kestrel::kExitOk);
  EXPECT_EQ(ReadFile(gate / "USERSIDX.BBS"), OutputRecord(ReferenceHash("ANN")));
  // None there: the message names the file, not a directory of that name.
  TempDir empty;
  // A missing users.idx is reported as the file USERS.IDX, in capitals, whereas a missing name of
  // another kind, such as missing.idx above, is taken for a directory.
  EXPECT_EQ(Run({empty / "users.idx", gate.path()}), kestrel::kExitFailure);
  EXPECT_EQ(stderr_text,
            " " + kBlock + " Cannot open " + empty.path() + "USERS.IDX (file not found)\n");
}

// Inputs that are odd but indexed all the same: the warning names how many
// records and the first; the index is the one that is always made.
TEST_F(RunTest, WarningsNameTheCountAndTheFirstRecord) {
  const std::string file = tg.path() + "USERS.IDX";
  const std::string warning = " " + kBlock + " Warning: ";
  const std::string cut = ": name length above 36, cut to 36 characters\n";
  const std::string control = ": control characters in the name\n";
  const std::string long_name(36, 'b');
  // Each row holds the bytes of the file and the whole of standard error, so "" means no warning
  // at all. Warnings of the same kind are gathered into one: in lengths_above_36 the long names
  // are records 3, 5 and 6, which gives "3 records" and "the first record 3". Several kinds come
  // in a fixed order: the cut, the control characters, the empty names; a partial record at the
  // end comes before "no users".
  const struct {
    const char* label;
    std::string input;
    std::string warnings;
  } cases[] = {
      {"plain_and_accented", Record("joe") + Record("ren\x82"), ""},
      {"length_36", Record(std::string(36, 'x'), 36), ""},
      {"length_37_once", Record("a") + Record(long_name, 37) + Record("c"),
       warning + "record 2 of " + file + cut},
      {"lengths_above_36",
       Record("a") + Record("b") + Record(long_name, 200) + Record("d") + Record(long_name, 255) +
           Record(long_name, 37),
       warning + "3 records of " + file + ", the first record 3" + cut},
      {"control_bytes",
       Record("a\x01" "b") + Record("b") + Record("c") + Record("x\x7f") + Record("e") +
           Record(std::string("n\0m", 3)),
       warning + "3 records of " + file + ", the first record 1" + control},
      {"escape_sequence", Record("\x1b[2J"), warning + "record 1 of " + file + control},
      {"tabs_around_trimmed_tab_inside_not", Record("\tjoe\t") + Record("jo\te"),
       warning + "record 2 of " + file + control},
      {"bytes_after_the_length_do_not_count", Record("ab", 2, '\x01'), ""},
      {"both_in_one_record", Record(std::string(35, 'a') + "\x01", 40),
       warning + "record 1 of " + file + cut + warning + "record 1 of " + file + control},
      {"empty_names", Record("a") + Record("") + Record("b") + Record(" \t ") + Record("c", 0, 'x'),
       warning + "3 records of " + file + ", the first record 2: " + kEmptyName},
      {"an_empty_name_at_the_end", Record("a") + Record("    "),
       warning + "record 2 of " + file + ": " + kEmptyName},
      {"only_empty_names", Record("") + Record(""),
       warning + "2 records of " + file + ", the first record 1: " + kEmptyName},
      {"blanks_cut_at_36_are_empty_too", Record(std::string(36, ' ') + "x", 37),
       warning + "record 1 of " + file + cut + warning + "record 1 of " + file + ": " + kEmptyName},
      {"no_users", "", warning + "no users in " + file + " (the index is empty)\n"},
      {"only_a_part_of_a_record", std::string(20, 'x'),
       warning + "ignored 20 bytes at the end of " + file + " (not a whole record)\n" + warning +
           "no users in " + file + " (the index is empty)\n"},
  };
  for (const auto& c : cases) {
    WriteFile(tg / "USERS.IDX", c.input);
    EXPECT_EQ(Run({tg.path(), gate.path()}), kestrel::kExitOk) << c.label;
    EXPECT_EQ(stderr_text, c.warnings) << c.label;
    // The expected index is worked out from the raw bytes, so a row with warnings must still give
    // the same records as the text helpers do.
    std::string expected;
    // A start counts only if 39 bytes follow it: the 20 bytes of the last row give no record, and
    // the index is empty.
    for (std::size_t at = 0; at + kestrel::kInputRecordSize <= c.input.size(); at += 39) {
      // The cast keeps a length byte such as 200 from turning negative where char is signed; it is
      // then cut to 36.
      const std::size_t length = std::min<std::size_t>(static_cast<std::uint8_t>(c.input[at]), 36);
      expected += OutputRecord(ReferenceHash(c.input.substr(at + 1, length)));
    }
    EXPECT_EQ(ReadFile(gate / "USERSIDX.BBS"), expected) << c.label;
    EXPECT_NE(stdout_text.find("Completed"), std::string::npos) << c.label;
  }
}

TEST_F(RunTest, FixedNamesAreFoundIgnoringCase) {
  WriteFile(tg / "users.idx", Record("a"));
  WriteFile(gate / "UsersIdx.Bbs", "old");
  EXPECT_EQ(Run({tg.path(), gate.path()}), kestrel::kExitOk);
  EXPECT_EQ(ReadFile(gate / "UsersIdx.Bbs"), OutputRecord(ReferenceHash("A")));
  // The new index takes over the spelling found on the disk; a second file named USERSIDX.BBS
  // beside it would show here.
  EXPECT_EQ(gate.Entries(), std::set<std::string>{"UsersIdx.Bbs"});
}

TEST_F(RunTest, PathForms) {
  ASSERT_EQ(mkdir((tg / "Tg").c_str(), 0755), 0);
  struct Case {
    std::string argument;
    std::string directory;
  };
  const std::string base = tg / "Tg";
  // A slash is added only where there is none, blanks and tabs around the path are dropped, an
  // empty path becomes the root, and a relative one stays relative and need not exist.
  const Case cases[] = {
      {base, base + "/"}, {base + "/", base + "/"},          {"  " + base + " \t", base + "/"},
      {"", "/"},          {"relative/dir", "relative/dir/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kestrel::HostDirectory(c.argument), c.directory) << c.argument;
    // The same argument serves for both paths. The names come out in capitals because these
    // directories are expected to hold no such file in another spelling; Tg gets its USERS.IDX
    // only after the loop.
    const kestrel::Paths paths = kestrel::MakePaths(c.argument, c.argument);
    EXPECT_EQ(paths.input, c.directory + "USERS.IDX");
    EXPECT_EQ(paths.output, c.directory + "USERSIDX.BBS");
  }
  // The case of the directory is kept: another spelling is another directory.
  EXPECT_EQ(kestrel::MakePaths(tg / "tg", "x").input, tg / "tg/USERS.IDX");
  // A file as the first argument is that file, trimmed; never as the second.
  WriteFile(base + "/USERS.IDX", "");
  EXPECT_EQ(kestrel::MakePaths(" " + base + "/USERS.IDX ", "x").input, base + "/USERS.IDX");
  // The file of the line before, given as the second argument, is treated as a directory and gets
  // the index's name added.
  EXPECT_EQ(kestrel::MakePaths("x", base + "/USERS.IDX").output, base + "/USERS.IDX/USERSIDX.BBS");
}

TEST_F(RunTest, MissingInputCreatesNothing) {
  EXPECT_EQ(Run({tg.path(), gate.path()}), kestrel::kExitFailure);
  // The input has to be opened before the output is created; the other order would leave an index
  // behind here.
  EXPECT_TRUE(gate.Entries().empty());
  EXPECT_EQ(stderr_text,
            " " + kBlock + " Cannot open " + tg.path() + "USERS.IDX (file not found)\n");
  EXPECT_EQ(LinesAfterBanner(), "");
  // A missing file is reported at once, while a file that another process holds is tried again
  // after pauses, as in IndexHeldByTheGatewayIsRetriedThenReported.
  EXPECT_TRUE(clock.Pauses().empty());
}

TEST_F(RunTest, OutputThatCannotBeCreatedClosesTheInput) {
  WriteFile(tg / "USERS.IDX", Record("a"));
  // Taken after the fixture has opened its own descriptors, so a difference after the run can only
  // come from the run.
  const int descriptors = files_test::OpenDescriptorCount();
  EXPECT_EQ(Run({tg.path(), gate / "missing"}), kestrel::kExitFailure);
  EXPECT_EQ(files_test::OpenDescriptorCount(), descriptors);
  // For the output a missing directory is "path not found"; for the input, a missing directory
  // above USERS.IDX is still "file not found".
  EXPECT_EQ(stderr_text, " " + kBlock + " Cannot create " + gate.path() +
                             "missing/USERSIDX.BBS (path not found)\n");
}

TEST_F(RunTest, IndexHeldByTheGatewayIsRetriedThenReported) {
  WriteFile(tg / "USERS.IDX", Record("a"));
  WriteFile(gate / "USERSIDX.BBS", "old");
  // Another process holds the old index open for as long as this object lives, which is to the end
  // of the test and so through the whole run.
  files_test::HoldingChild gateway(gate / "USERSIDX.BBS", platform::OpenKind::Existing, 0x40);
  ASSERT_TRUE(gateway.holding());
  EXPECT_EQ(Run({tg.path(), gate.path()}), kestrel::kExitFailure);
  // The pauses are those the fake clock was asked for. The exact number pins how often the run
  // tries again, so a change to the retries has to be made here too.
  EXPECT_EQ(clock.Pauses().size(), 26u);
  // The old index is still whole after the last try: giving up must not cost the gateway its file.
  EXPECT_EQ(ReadFile(gate / "USERSIDX.BBS"), "old");
  EXPECT_NE(stderr_text.find("Cannot create"), std::string::npos);
  EXPECT_NE(stderr_text.find("sharing violation"), std::string::npos);
}

// Everything of a wrong call goes to standard error, the problem last;
// nothing is opened and standard output stays empty.
TEST_F(RunTest, UsageErrorsAreNamedOnStandardError) {
  // The input is good, so a failure below can come only from the arguments.
  WriteFile(tg / "USERS.IDX", Record("joe"));
  const std::string usage = " Usage   : KESTREL.EXE <path_to_USERS.IDX> <norvane_path>\n";
  // The rows also fix which problem is named when there are several. An unknown option goes before
  // the number of paths, as in the last row, where one path is given but -q is named. --quiet is
  // not counted as a path, so with one path beside it the message says "1 given".
  const struct {
    std::vector<std::string_view> arguments;
    std::string problem;
  } cases[] = {
      {{}, "two paths are needed, 0 given"},
      {{tg.path()}, "two paths are needed, 1 given"},
      {{tg.path(), gate.path(), gate.path()}, "two paths are needed, 3 given"},
      {{"-v", gate.path()}, "unknown option -v"},
      {{tg.path(), "--force"}, "unknown option --force"},
      {{"--version", gate.path()}, "--version stands alone"},
      {{tg.path(), "--help"}, "--help stands alone"},
      {{"--quiet"}, "two paths are needed, 0 given"},
      {{"--quiet", tg.path()}, "two paths are needed, 1 given"},
      {{"--quiet", "--help"}, "--help stands alone"},
      {{"--version", "--quiet"}, "--version stands alone"},
      {{"--quiet", tg.path(), "-q"}, "unknown option -q"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run(c.arguments), kestrel::kExitUsage) << c.problem;
    EXPECT_EQ(stdout_text, "") << c.problem;
    EXPECT_NE(stderr_text.find(usage), std::string::npos) << c.problem;
    const std::string last = " \xE2\x96\xA0 Usage error: " + c.problem + "\n";
    // Without this check a shorter text would make the subtraction below wrap around to a huge
    // position.
    ASSERT_GE(stderr_text.size(), last.size());
    EXPECT_EQ(stderr_text.substr(stderr_text.size() - last.size()), last);
    EXPECT_TRUE(gate.Entries().empty()) << c.problem;
  }
  // A lone "-" is no option but a path, as it always was.
  EXPECT_EQ(Run({"-", gate.path()}), kestrel::kExitFailure);
  EXPECT_NE(stderr_text.find("Cannot open -/USERS.IDX"), std::string::npos);
}

// A link on either path that another user may have laid is not followed:
// exit 1, the link and its owner named, nothing read or written through it.
TEST_F(RunTest, UntrustedLinksOnEitherPathAreNotFollowed) {
  // Only root may give a link to another user, so elsewhere the cases cannot be set up.
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give links another owner";
  constexpr uid_t kNobody = 65534;
  struct Case {
    const char* label;
    const char* link;  // made under the scratch directory
    // The target is read from the directory the link is in: "../elsewhere" in pub/out leads to
    // elsewhere in the scratch directory.
    const char* points;
    uid_t owner;
    const char* input;
    const char* output;
    // Each {} stands for the path of the scratch directory, which is not known until the case runs
    // and makes its own.
    std::string said;
  };
  const std::string refused = " is a symbolic link owned by ";
  // Two reasons to refuse a link: in tg, which only its owner may write, it is the link's foreign
  // owner; in pub the last case shows that even root's own link is refused, since all may write
  // there.
  const Case cases[] = {
      {"the output directory", "pub/out", "../elsewhere", kNobody, "tg", "pub/out",
       "Cannot create {}pub/out/USERSIDX.BBS ({}pub/out" + refused + "nobody"},
      {"the input file", "tg/USERS.IDX", "../elsewhere/secret", kNobody, "tg", "gate",
       "Cannot open {}tg/USERS.IDX ({}tg/USERS.IDX" + refused + "nobody"},
      {"the input's directory, root's link in a directory all may write", "pub/in",
       "../elsewhere", 0, "pub/in", "gate",
       "Cannot open {}pub/in/USERS.IDX ({}pub/in" + refused + "root"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    for (const char* sub : {"tg", "gate", "pub", "elsewhere"})
      ASSERT_EQ(mkdir((dir / sub).c_str(), 0755), 0);
    // The mode given to mkdir is reduced by the umask, so it takes a chmod to make the directory
    // writable for all.
    ASSERT_EQ(chmod((dir / "pub").c_str(), 0777), 0);
    const std::string secret = Record("SECRET");
    WriteFile(dir / "elsewhere/secret", secret);
    // Gives the link to the input's directory something to find: if it were followed, the run
    // would succeed and print SECRET in its progress line.
    WriteFile(dir / "elsewhere/USERS.IDX", secret);
    // In the case that links the input file itself, the name must stay free, or symlink would fail
    // because it exists.
    if (std::string_view(c.link) != "tg/USERS.IDX") WriteFile(dir / "tg/USERS.IDX", Record("joe"));
    ASSERT_EQ(symlink(c.points, (dir / c.link).c_str()), 0) << c.label;
    // lchown changes the link itself; chown would follow it and change the target's owner instead.
    ASSERT_EQ(lchown((dir / c.link).c_str(), c.owner, c.owner), 0) << c.label;

    EXPECT_EQ(Run({dir / c.input, dir / c.output}), kestrel::kExitFailure) << c.label;
    std::string said = c.said;
    for (std::size_t at; (at = said.find("{}")) != std::string::npos;)
      said.replace(at, 2, dir.path());
    // rfind with position 0 can match only at the start, so this asks whether the text begins with
    // the message; what follows the owner's name is left open.
    EXPECT_EQ(stderr_text.rfind(" " + kBlock + " " + said, 0), 0u)
        << c.label << "\n" << stderr_text;
    EXPECT_EQ((stdout_text + stderr_text).find("SECRET"), std::string::npos) << c.label;
    EXPECT_EQ(ReadFile(dir / "elsewhere/secret"), secret) << c.label;
    // For the output case this shows that no index was written through the link into elsewhere.
    EXPECT_EQ(TempDir::EntriesOf(dir / "elsewhere"),
              (std::set<std::string>{"USERS.IDX", "secret"}))
        << c.label;
    EXPECT_TRUE(TempDir::EntriesOf(dir / "gate").empty()) << c.label;
  }
}

// --quiet, wherever it stands among the paths, leaves standard output
// empty; the index is the same, and warnings and failures still come.
TEST_F(RunTest, QuietWritesNothingButWarningsAndFailures) {
  // One file with an empty name and two bytes too many, so that both kinds of warning are there
  // for the quiet runs to keep.
  WriteFile(tg / "USERS.IDX", Record("joe") + Record("") + Record("ann") + "xy");
  // A run without --quiet supplies the index and the warnings that the quiet runs must match byte
  // for byte.
  ASSERT_EQ(Run({tg.path(), gate.path()}), kestrel::kExitOk);
  const std::string index = ReadFile(gate / "USERSIDX.BBS"), warnings = stderr_text;
  ASSERT_EQ(index.size(), 3u * 8);
  ASSERT_NE(warnings.find("ignored 2 bytes"), std::string::npos);
  ASSERT_NE(warnings.find(kEmptyName), std::string::npos);
  const std::vector<std::vector<std::string_view>> quiet_runs = {
      {"--quiet", tg.path(), gate.path()},
      {tg.path(), "--quiet", gate.path()},
      {tg.path(), gate.path(), "--quiet"},
      {"--quiet", tg.path(), "--quiet", gate.path()},
  };
  for (const std::vector<std::string_view>& arguments : quiet_runs) {
    // Puts something else in the index's place, so that the comparison below shows this run wrote
    // it and not the one before.
    WriteFile(gate / "USERSIDX.BBS", "old");
    EXPECT_EQ(Run(arguments), kestrel::kExitOk);
    EXPECT_EQ(stdout_text, "");
    EXPECT_EQ(stderr_text, warnings);
    EXPECT_EQ(ReadFile(gate / "USERSIDX.BBS"), index);
  }
  EXPECT_EQ(Run({"--quiet", tg / "missing", gate.path()}), kestrel::kExitFailure);
  EXPECT_EQ(stdout_text, "");
  EXPECT_EQ(stderr_text, " " + kBlock + " Cannot open " + tg.path() +
                             "missing/USERS.IDX (file not found)\n");
  // A terminal is not cleared either.
  CapturedConsole terminal(true), e;
  EXPECT_EQ(kestrel::Run({"--quiet", tg.path(), gate.path()}, terminal.console(), e.console()),
            kestrel::kExitOk);
  EXPECT_EQ(terminal.Text(), "");
  // Without it, the lines are back.
  EXPECT_EQ(Run({tg.path(), gate.path()}), kestrel::kExitOk);
  EXPECT_NE(stdout_text.find(" Indexed ANN\n"), std::string::npos);
  EXPECT_NE(stdout_text.find(" Completed (3 names indexed)\n"), std::string::npos);
}

TEST_F(RunTest, ScreenIsClearedOnlyOnATerminal) {
  CapturedConsole terminal(true), plain(false), e;
  WriteFile(tg / "USERS.IDX", Record("joe"));
  kestrel::Run({tg.path(), gate.path()}, terminal.console(), e.console());
  kestrel::Run({tg.path(), gate.path()}, plain.console(), e.console());
  // The sequences reset the colours, move the cursor to the top left and clear the screen; they
  // must come before any other output, or they would wipe it.
  EXPECT_EQ(terminal.Text().rfind("\x1b[0m\x1b[H\x1b[2J", 0), 0u);
  EXPECT_EQ(plain.Text().find('\x1b'), std::string::npos);
  // The three sequences take 4 + 3 + 4 = 11 bytes; after them a terminal gets the same text as a
  // file or a pipe.
  EXPECT_EQ(terminal.Text().substr(11), plain.Text());
}

}  // namespace
