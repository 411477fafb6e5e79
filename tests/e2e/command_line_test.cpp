// A sysop's first hour with the real programs: norvcfg's command line and
// what it refuses, the terminals it refuses, the information box, keys typed
// while the terminal is too small, the man pages, and make install with the
// linked editor working on the gateway's directory.
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/norvcfg_fixture.h"
#include "tests/e2e/run_program.h"

namespace norvcfg_e2e {
namespace {

// ---- norvcfg's command line, without a terminal ------------------------------

struct CommandLine {
  // Becomes the last part of the test's name, so GoogleTest needs it unique among the rows and
  // made of letters, digits and underscores.
  const char* name;
  const char* argument;  // null: none
  int status;
  const char* out;  // a part of standard output, or null for an empty one
  const char* err;  // a part of standard error, or null for an empty one
};

// GoogleTest finds this through the argument's namespace when it prints a row, so it has to stay
// beside CommandLine. A null argument gets words of its own because streaming a null char pointer
// is undefined.
void PrintTo(const CommandLine& c, std::ostream* os) {
  *os << (c.argument != nullptr ? c.argument : "(no argument)");
}

class NorvcfgCommandLine : public Scratch, public ::testing::WithParamInterface<CommandLine> {};

TEST_P(NorvcfgCommandLine, AnswersOnTheRightStreamWithItsExitCodeAndWritesNothing) {
  InstallEditorHere();
  const CommandLine& c = GetParam();
  std::vector<std::string> arguments = {(dir_ / "norvcfg").string()};
  if (c.argument != nullptr) arguments.push_back(c.argument);
  const Finished run = RunProgram(arguments, dir_);

  EXPECT_EQ(run.status, c.status) << Described(run);
  // A null expectation demands silence: were --help to print its usage on standard error, the
  // missing text here and the unexpected text there would both fail the test.
  if (c.out != nullptr)
    EXPECT_TRUE(Contains(run.out, c.out)) << Described(run);
  else
    EXPECT_EQ(run.out, "") << Described(run);
  if (c.err != nullptr)
    EXPECT_TRUE(Contains(run.err, c.err)) << Described(run);
  else
    EXPECT_EQ(run.err, "") << Described(run);
  // Nothing but the program and its help file: no configuration was made.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++entries;
  EXPECT_EQ(entries, 2u);
}

constexpr const char* kWantsAFileName = "CONFIG= takes a file name in the gateway directory";
constexpr const char* kWantsATerminal = "needs a terminal";

INSTANTIATE_TEST_SUITE_P(
    Arguments, NorvcfgCommandLine,
    ::testing::Values(
        CommandLine{"Help", "--help", 0, "Usage: norvcfg [-config=NAME]", nullptr},
        CommandLine{"Version", "--version", 0, "norvcfg (Norvane Setup) 3.0\n", nullptr},
        CommandLine{"AbsolutePath", "-config=/etc/norvane.cfg", kExitRefused, nullptr,
                    "not \"/etc/norvane.cfg\""},
        CommandLine{"DosPath", "/config=..\\NORVANE.CFG", kExitRefused, nullptr, kWantsAFileName},
        CommandLine{"EmptyName", "-config=", kExitRefused, nullptr, kWantsAFileName},
        CommandLine{"ParentDirectory", "-config=..", kExitRefused, nullptr, kWantsAFileName},
        // A good name, or none, passes on to the terminal check.
        CommandLine{"FileName", "-config=test.cfg", kExitRefused, nullptr, kWantsATerminal},
        CommandLine{"NoArgument", nullptr, kExitRefused, nullptr, kWantsATerminal},
        // Anything else is refused with the usage, before the screen opens.
        CommandLine{"OtherArgument", "--helpme", kExitRefused, nullptr,
                    "norvcfg: unknown option \"--helpme\"\n\nUsage: norvcfg"},
        CommandLine{"BareFileName", "TEST.CFG", kExitRefused, nullptr,
                    "norvcfg: did you mean -config=TEST.CFG?\n\nUsage: norvcfg"},
        CommandLine{"DirWithoutADirectory", "--dir", kExitRefused, nullptr, "norvcfg: --dir needs DIR\n"},
        CommandLine{"Keys", "--keys", 0, "\ngeneral.domain\n", nullptr},
        CommandLine{"ShortHelp", "-h", 0, "Usage: norvcfg [-config=NAME]", nullptr}),
    [](const ::testing::TestParamInfo<CommandLine>& info) { return std::string(info.param.name); });

TEST_F(Scratch, AUsageErrorIsAnsweredByTheUsageLinesAloneAndWhereToReadMore) {
  InstallEditorHere();
  for (const char* refused : {"--helpme", "-config=../x.cfg", "--export=x.toml"}) {
    SCOPED_TRACE(refused);
    const Finished run = RunProgram({(dir_ / "norvcfg").string(), refused}, dir_);
    EXPECT_EQ(run.status, kExitRefused) << Described(run);
    EXPECT_EQ(run.out, "");
    const std::size_t usage = run.err.find("\nUsage: norvcfg [-config=NAME]");
    ASSERT_NE(usage, std::string::npos) << run.err;
    EXPECT_TRUE(run.err.ends_with("\nnorvcfg --help tells more\n")) << run.err;
    EXPECT_FALSE(Contains(run.err, "Exit status")) << "not the whole help:\n" << run.err;
    // The message, a blank line, seven lines of usage and the pointer to more.
    EXPECT_EQ(std::count(run.err.begin() + usage + 1, run.err.end(), '\n'), 8) << run.err;
  }
}

TEST_F(Scratch, HelpNamesTheConfigurationDirectoryTheKeysAndTheExitCodes) {
  InstallEditorHere();
  // Started in / and not in dir_, so the configuration path checked next cannot come from the
  // working directory.
  const Finished run = RunProgram({(dir_ / "norvcfg").string(), "--help"}, "/");
  ASSERT_EQ(run.status, 0) << Described(run);
  EXPECT_TRUE(Contains(run.out, (dir_ / "NORVANE.CFG").string())) << run.out;
  for (const char* part : {"-config=NAME", "F1 shows help", "Esc goes back",
                           "\"Save changes?\" only Y saves", "Exit status:", "a usable terminal"})
    EXPECT_TRUE(Contains(run.out, part)) << part << "\n" << run.out;
  const Finished refused = RunProgram({(dir_ / "norvcfg").string(), "-config=/etc/norvane.cfg"}, "/");
  EXPECT_TRUE(Contains(refused.err, "(" + dir_.string() + "/)")) << refused.err;
}

// ---- Terminals ---------------------------------------------------------------

class NorvcfgOnATerminal : public Scratch {
 protected:
  void SetUp() override {
    Scratch::SetUp();
    // The skip returns from SetUp before the editor is installed, and GoogleTest then leaves out
    // the test's body.
    if (!testsupport::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    InstallEditorHere();
  }
};

TEST_F(NorvcfgOnATerminal, TermDumbIsRefusedOnStandardErrorWithExitCode2) {
  // The shell stays, so that tmux's note on a dead pane does not scroll.
  TmuxSession tmux({"sh", "-c", "TERM=dumb ./norvcfg 2>err.txt; echo \"exit=$?\"; exec sleep 60"},
                   Here());
  ASSERT_TRUE(tmux.Started()) << tmux.Error();
  // The shell prints this only once the editor has ended, so err.txt is complete by the time it is
  // read.
  ASSERT_TRUE(tmux.WaitForText("exit=")) << tmux.LastCapture();
  EXPECT_TRUE(Contains(tmux.LastCapture(), "exit=2")) << tmux.LastCapture();
  // A pane shows both streams alike; the redirection into this file is what proves that the
  // message went to standard error.
  const std::string err = ReadAll(dir_ / "err.txt");
  EXPECT_TRUE(Contains(err, "norvcfg: Cannot use the terminal type \"dumb\"")) << err;
  EXPECT_FALSE(fs::exists(dir_ / "NORVANE.CFG"));
}

TEST_F(NorvcfgOnATerminal, InformationBoxShowsThePathOfTheFileBeingEdited) {
  TmuxSession tmux({"./norvcfg", "-config=test.cfg"}, Here());
  WaitForMenuUntouched(tmux);
  tmux.SendKeys({"Up", "Up", "Enter"});  // Information, above Quit
  const std::string path = (dir_ / "TEST.CFG").string();
  ASSERT_TRUE(tmux.WaitForText(path)) << tmux.LastCapture();
  EXPECT_TRUE(Contains(tmux.LastCapture(), "║" + std::string((60 - path.size()) / 2, ' ') + path))
      << "centred in the box:\n" << tmux.LastCapture();
  tmux.SendKeys({"x"});  // any key closes it
  ASSERT_TRUE(tmux.WaitForTextGone(path, "   Quit")) << tmux.LastCapture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Save changes?")) << tmux.LastCapture();
  tmux.SendKeys({"Enter"});  // No
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();
}

TEST_F(NorvcfgOnATerminal, KeysTypedWhileTheTerminalIsTooSmallDoNotReachTheForm) {
  TmuxSession tmux({"./norvcfg"}, Here());
  WaitForMenu(tmux);
  tmux.SendKeys({"Enter"});  // General information
  constexpr std::string_view kDomain = "Domain         : yoursite.example";
  ASSERT_TRUE(tmux.WaitForText(kDomain)) << tmux.LastCapture();

  tmux.Resize(60, 20);
  ASSERT_TRUE(tmux.WaitForText("Terminal too small")) << tmux.LastCapture();
  tmux.SendKeys({"Enter"});  // would open Domain for editing
  tmux.SendText("def");
  tmux.SendKeys({"Enter"});
  // The keys have to be read and dropped while the notice still shows. Those still waiting when
  // the terminal grows would be decoded with too_small already cleared, and NextKey would hand
  // them to the form.
  ASSERT_TRUE(tmux.WaitQuiet());
  tmux.Resize(80, 25);
  ASSERT_TRUE(tmux.WaitForText("Uucp Secondary")) << tmux.LastCapture();
  ASSERT_TRUE(tmux.WaitQuiet());
  EXPECT_TRUE(Contains(tmux.Capture(), kDomain)) << tmux.LastCapture();

  // The form still reads keys once it can be seen.
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForTextGone("Uucp Secondary", "   Quit")) << tmux.LastCapture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Save changes?")) << tmux.LastCapture();
  tmux.SendKeys({"Enter"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();
}

// ---- Man pages ---------------------------------------------------------------

TEST_F(Scratch, ManPagesRenderWithoutAWarning) {
  const fs::path source = NORVANE_SOURCE_DIR;
  const Finished version = RunProgram({"groff", "--version"}, dir_);
  ASSERT_EQ(version.status, 0) << "groff is needed (tools/ensure-deps installs groff-base)";
  for (const char* page : {"norvcfg.1", "kestrel.1"}) {
    SCOPED_TRACE(page);
    // -ww turns on all of groff's warnings and -z suppresses the formatted page. A mere warning
    // leaves the status at 0, so it is the check for an empty standard error that catches one.
    const Finished run = RunProgram({"groff", "-man", "-ww", "-z", "-Tutf8", (source / "man" / page).string()}, dir_);
    EXPECT_EQ(run.status, 0) << Described(run);
    EXPECT_EQ(run.err, "") << Described(run);
    // The sections a sysop looks for are there.
    const std::string text = ReadAll(source / "man" / page);
    for (const char* section : {".SH NAME", ".SH SYNOPSIS", ".SH DESCRIPTION", ".SH OPTIONS",
                                ".SH FILES", ".SH EXIT STATUS", ".SH EXAMPLES"})
      EXPECT_TRUE(Contains(text, section)) << section;
  }
}

// The last word of a --version line: "norvcfg (Norvane Setup) 3.0" gives 3.0.
std::string VersionIn(const std::string& out) {
  const std::string line = out.substr(0, out.find('\n'));
  return line.substr(line.rfind(' ') + 1);
}

// The last line of a rendered page that is not blank: its footer.
std::string FooterOf(const std::string& rendered) {
  const std::size_t end = rendered.find_last_not_of(" \n");
  if (end == std::string::npos) return {};
  const std::size_t newline = rendered.rfind('\n', end);
  const std::size_t first = newline == std::string::npos ? 0 : newline + 1;
  return rendered.substr(first, end + 1 - first);
}

TEST_F(Scratch, ManPageFooterNamesTheVersionTheProgramPrints) {
  const fs::path source = NORVANE_SOURCE_DIR;
  for (const std::string program : {"norvcfg", "kestrel"}) {
    SCOPED_TRACE(program);
    const Finished version = RunProgram({(bin_ / program).string(), "--version"}, dir_);
    ASSERT_EQ(version.status, 0) << Described(version);
    const std::string number = VersionIn(version.out);
    ASSERT_FALSE(number.empty()) << Described(version);

    // Plain text, without the terminal's bold and underline.
    const Finished page = RunProgram(
        {"groff", "-man", "-Tutf8", "-P-cbou", (source / "man" / (program + ".1")).string()}, dir_);
    ASSERT_EQ(page.status, 0) << Described(page);
    const std::string footer = FooterOf(page.out);
    EXPECT_TRUE(footer.starts_with(program + " " + number + " ")) << "footer: " << footer;
  }
}

// The option a line of the help or of the man page's source names: its
// leading run of dashes and letters ("-config=NAME" gives -config, "-h,
// --help" gives -h), or empty.
std::string OptionNamedBy(std::string line) {
  std::erase(line, '\\');
  const std::size_t start = line.find('-');
  if (start == std::string::npos) return {};
  const std::size_t end = line.find_first_not_of("-abcdefghijklmnopqrstuvwxyz", start);
  return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// --help and norvcfg(1) list the same options, each once, in one order.
TEST_F(Scratch, HelpListsTheOptionsOfTheManPageInItsOrder) {
  const Finished help = RunProgram({(bin_ / "norvcfg").string(), "--help"}, dir_);
  ASSERT_EQ(help.status, 0) << Described(help);
  std::vector<std::string> in_help;
  for (const std::string& line : testsupport::LinesOf(help.out))
    if (line.starts_with("  -")) in_help.push_back(OptionNamedBy(line));

  // In the man page's OPTIONS, each option is the line after a .TP.
  std::vector<std::string> in_man;
  const std::vector<std::string> page =
      testsupport::LinesOf(ReadAll(fs::path(NORVANE_SOURCE_DIR) / "man/norvcfg.1"));
  bool in_options = false;
  for (std::size_t i = 0; i + 1 < page.size(); ++i) {
    if (page[i].starts_with(".SH")) in_options = page[i] == ".SH OPTIONS";
    if (in_options && page[i] == ".TP") in_man.push_back(OptionNamedBy(page[i + 1]));
  }
  EXPECT_GE(in_help.size(), 17u) << help.out;
  EXPECT_EQ(in_help, in_man);
  std::vector<std::string> sorted = in_help;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "an option twice";
}

// ---- make install ------------------------------------------------------------

// make in the source tree on this build. Tests that run it take turns: two
// at once would build in the same directory.
class MakeInstall : public Scratch {
 protected:
  Finished Make(std::vector<std::string> arguments) {
    const BuildDirectoryTurn turn;
    arguments.insert(arguments.begin(), {"make", "--no-print-directory", "BUILD=" NORVANE_BUILD_DIR});
    return RunProgram(arguments, NORVANE_SOURCE_DIR, {},
                      {"MAKEFLAGS", "MFLAGS", "MAKELEVEL", "MAKEOVERRIDES"});
  }
};

TEST_F(MakeInstall, PutsTheProgramsInTheGatewayDirectoryAndLinksThemFromPrefix) {
  const Finished install = Make({"install", "DESTDIR=" + dir_.string()});
  ASSERT_EQ(install.status, 0) << Described(install);

  const fs::path gateway = dir_ / "srv/norvane", bin = dir_ / "usr/local/bin";
  for (const char* file : {"norvcfg", "kestrel", "NORVCFG.HLP"})
    EXPECT_TRUE(fs::is_regular_file(gateway / file)) << file;
  EXPECT_EQ(ReadAll(gateway / "NORVCFG.HLP"), ReadAll(bin_ / "NORVCFG.HLP"));
  for (const char* program : {"norvcfg", "kestrel"}) {
    ASSERT_TRUE(fs::is_symlink(bin / program)) << program;
    // The link holds the final path without DESTDIR, for a tree that is later moved to the root.
    // Here it may point at nothing, which is why the link itself is read and not followed.
    EXPECT_EQ(fs::read_symlink(bin / program), fs::path("/srv/norvane") / program);
  }
  for (const char* page : {"norvcfg.1", "kestrel.1"})
    EXPECT_TRUE(fs::is_regular_file(dir_ / "usr/local/share/man/man1" / page)) << page;

  // Installed stripped, while the build keeps what a debugger needs: the
  // section names of a program name the sections it has.
  for (const char* program : {"norvcfg", "kestrel"}) {
    const std::string installed = ReadAll(gateway / program), built = ReadAll(bin_ / program);
    // The count of 8 takes in the zero byte after the seven characters of .symtab, as section
    // names end in one. Without it the constructor would stop at that zero, and a longer name with
    // the same start would match too.
    EXPECT_FALSE(Contains(installed, std::string(".symtab\0", 8))) << program;
    EXPECT_FALSE(Contains(installed, ".debug_info")) << program;
    // Without this, the check for .debug_info above would pass just as well on a build that had
    // none to strip.
    EXPECT_TRUE(Contains(built, ".debug_info")) << program;
    EXPECT_LT(installed.size(), built.size()) << program;
  }

  // Stripping must leave programs that still run. They are started from the staged directory, as
  // the links lead to /srv/norvane.
  const Finished version = RunProgram({(gateway / "norvcfg").string(), "--version"}, dir_);
  EXPECT_EQ(version.status, 0) << Described(version);
  EXPECT_EQ(version.out, "norvcfg (Norvane Setup) 3.0\n");
  const Finished kestrel = RunProgram({(gateway / "kestrel").string(), "--help"}, dir_);
  EXPECT_EQ(kestrel.status, 0) << Described(kestrel);
  EXPECT_TRUE(Contains(kestrel.out, "Usage")) << Described(kestrel);
}

TEST_F(MakeInstall, TheLinkedEditorEditsTheGatewayDirectoryAndUninstallKeepsTheConfiguration) {
  if (!testsupport::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  const fs::path prefix = dir_ / "usr", gateway = dir_ / "gateway", elsewhere = dir_ / "home";
  fs::create_directory(elsewhere);
  const std::vector<std::string> places = {"PREFIX=" + prefix.string(),
                                           "GATEWAY_DIR=" + gateway.string()};
  std::vector<std::string> install = {"install"};
  install.insert(install.end(), places.begin(), places.end());
  const Finished installed = Make(install);
  ASSERT_EQ(installed.status, 0) << Described(installed);

  {
    TmuxOptions options;
    options.directory = elsewhere.string();
    TmuxSession tmux({(prefix / "bin/norvcfg").string()}, options);
    WaitForMenu(tmux);
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitForText("Save changes?")) << tmux.LastCapture();
    tmux.SendKeys({"y"});
    ASSERT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();
  }
  EXPECT_EQ(fs::file_size(gateway / "NORVANE.CFG"), kRecordSize);
  EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing is written where the editor was started";

  // A kestrel of the sysop's own, put in place of the link, is not ours to remove.
  fs::remove(prefix / "bin/kestrel");
  std::ofstream(prefix / "bin/kestrel") << "#!/bin/sh\n";
  std::vector<std::string> uninstall = {"uninstall"};
  uninstall.insert(uninstall.end(), places.begin(), places.end());
  const Finished removed = Make(uninstall);
  ASSERT_EQ(removed.status, 0) << Described(removed);
  EXPECT_FALSE(fs::exists(fs::symlink_status(prefix / "bin/norvcfg")));
  EXPECT_EQ(ReadAll(prefix / "bin/kestrel"), "#!/bin/sh\n");
  EXPECT_TRUE(Contains(removed.out, "Kept " + (prefix / "bin/kestrel").string())) << Described(removed);
  EXPECT_FALSE(fs::exists(prefix / "share/man/man1/norvcfg.1"));
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(gateway)) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".NORVANE.CFG.lock", "NORVANE.CFG"}));
  EXPECT_EQ(fs::file_size(gateway / "NORVANE.CFG"), kRecordSize);
}

}  // namespace
}  // namespace norvcfg_e2e
