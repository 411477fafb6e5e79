// The configuration as text with the real program: exported, changed by
// sed, imported, and seen on the editor's screen; an editor's save while an
// import reads its document, and a change of a --set found by the editor;
// --check as cron runs it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/norvcfg_fixture.h"
#include "tests/e2e/run_program.h"

namespace norvcfg_e2e {
namespace {

class TextForm : public NorvcfgCommands {
 protected:
  void OpenGeneralInformation(TmuxSession& tmux) {
    WaitForMenu(tmux);
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitForText("Uucp Secondary")) << tmux.LastCapture();
  }
};

TEST_F(TextForm, AValueChangedWithSedInTheExportIsOnTheEditorsScreen) {
  MakeConfiguration("first.example");
  const Finished exported = Run({"--export", "board.toml"});
  ASSERT_EQ(exported.status, 0) << Described(exported);
  EXPECT_EQ(exported.out + exported.err, "");

  const Finished sed = RunProgram({"sed", "-i", "s/^domain = .*/domain = 'board.example'/", "board.toml"}, dir_);
  ASSERT_EQ(sed.status, 0) << Described(sed);
  const Finished imported = Run({"--import", "board.toml"});
  ASSERT_EQ(imported.status, 0) << Described(imported);
  EXPECT_EQ(imported.out, "norvcfg: saved " + Config().string() + "\n");
  EXPECT_EQ(imported.err, "");

  // The sed'ed document is now the export of the file, line for line.
  const Finished again = Run({"--export", "-"});
  EXPECT_EQ(again.out, ReadAll(dir_ / "board.toml"));

  TmuxSession tmux({"./norvcfg"}, Here());
  OpenGeneralInformation(tmux);
  EXPECT_TRUE(tmux.WaitForText("Domain         : board.example")) << tmux.LastCapture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForTextGone("Uucp Secondary", "   Quit")) << tmux.LastCapture();
  tmux.SendKeys({"Escape"});  // nothing changed: no question
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();
}

// An import reads its document before it takes the save lock and loads, so
// that a document that comes slowly holds up no other save: an editor saves
// meanwhile unhindered, and the import then applies its keys to the file
// the editor wrote. Both changes are kept.
TEST_F(TextForm, AnImportAppliesItsDocumentToTheFileAsItIsOnceTheDocumentIsRead) {
  MakeConfiguration("first.example");
  const std::string before = ReadAll(Config());

  Program import({(dir_ / "norvcfg").string(), "--import", "-"}, dir_, ProgramOptions{.input_pipe = true});
  ASSERT_TRUE(import.WaitUntilReadingInput());

  TmuxSession tmux({"./norvcfg"}, Here());
  WaitForMenu(tmux);
  FlipASwitch(tmux);
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Save changes?")) << tmux.LastCapture();
  tmux.SendKeys({"y"});
  ASSERT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();
  const std::string edited = ReadAll(Config());
  ASSERT_NE(edited, before);

  const std::string document = "[general]\ndomain = 'second.example'\n";
  ASSERT_EQ(write(import.StandardInput(), document.data(), document.size()),
            static_cast<ssize_t>(document.size()));
  const Finished run = import.Wait();
  EXPECT_EQ(run.status, 0) << Described(run);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Run({"--get", "general.domain"}).out, "second.example\n");
  // Apart from the domain, the file is the one the editor wrote.
  const std::string imported = ReadAll(Config());
  ASSERT_EQ(imported.size(), kRecordSize);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < kRecordSize; ++i) differing += imported[i] != edited[i];
  EXPECT_GT(differing, 0u);
  EXPECT_LE(differing, std::string("second.example").size() + 1) << "only the domain's bytes";
}

// Forty --set at once, as parallel scripts run them, each of its own key
// (every key the document has but the one of a single choice, which is set
// to the value it has; the first additional address is the new site
// address, which it follows): each takes the save lock before it loads, so
// every change is kept. The file is byte for byte the one the same
// commands make one after the other. A wait that ended well is not told
// where no terminal is.
TEST_F(TextForm, FortySetsRunAtOnceAreAllKept) {
  const std::vector<std::string> assignments = {
      "general.domain='forty.example'", "general.server_name='postmaster'",
      "general.site_address='2:280/1'", "general.site_akas=['2:280/1','1:1/1']",
      "general.uucp_address='2:280/1.1'", "general.uucp_secondary='2:280/1.2'",
      "paths.netmail_path='N:\\NET\\'", "paths.user_base='N:\\USERS.BBS'",
      "paths.user_base_type='Text'", "paths.message_base='N:\\JAM\\MAIL'",
      "paths.message_base_type='JAM'", "paths.log_file='N:\\NORVANE.LOG'",
      "paths.log_file_type='Full'", "paths.update_semaphores=['N:\\RESCAN.NOW']",
      "options.import_all_as_public=false", "options.convert_bang_paths=false",
      "options.delete_kludges=false", "options.retry_underbars=true",
      "options.cache_tables=false", "options.lowercase_outbound=true",
      "options.set_keep_sent=true", "options.set_direct=true",
      "options.check_dumb_addresses=false", "options.export_uucp_header=true",
      "userid.selected_flag='B3'",
      "userid.min_length=5", "userid.max_length=16",
      "userid.bad_handles=['ROOT']", "posting_limits.security_level=20",
      "posting_limits.posts=7", "revision=2511",
      "ignored_account=[{name='BOB'}]", "encoded_file_permission=[{name='AL'}]",
      "infobot_response=[{trigger='HELP'}]", "address_remap=[{from='1:1/1'}]",
      "list_merger=[{trigger='LIST'}]", "mailbox_remap=[{from='ABUSE'}]",
      "restricted_site=[{site='FTP'}]", "table_definition=[{table='T'}]",
      "options.delete_exported=true",
  };
  ASSERT_EQ(assignments.size(), 40u);
  const std::string norvcfg = (dir_ / "norvcfg").string();
  // What they make one after the other, in a directory of its own.
  const fs::path one_by_one = dir_ / "one_by_one";
  fs::create_directory(one_by_one);
  fs::copy_file(dir_ / "norvcfg", one_by_one / "norvcfg");
  MakeConfiguration("start.example");
  fs::copy_file(Config(), one_by_one / "NORVANE.CFG");
  for (const std::string& assignment : assignments) {
    const Finished set = RunNorvcfgIn(one_by_one, {"--set", assignment});
    ASSERT_EQ(set.status, 0) << assignment << "\n" << Described(set);
  }

  std::vector<std::unique_ptr<Program>> running;
  for (const std::string& assignment : assignments)
    running.push_back(std::make_unique<Program>(std::vector<std::string>{norvcfg, "--set", assignment}, dir_));
  for (std::size_t i = 0; i < running.size(); ++i) {
    const Finished set = running[i]->Wait();
    EXPECT_EQ(set.status, 0) << assignments[i] << "\n" << Described(set);
    EXPECT_EQ(set.err, "") << assignments[i];
  }
  // Byte for byte; on a difference the two exports show where.
  EXPECT_TRUE(ReadAll(Config()) == ReadAll(one_by_one / "NORVANE.CFG"))
      << "every change kept?\n--- at once:\n" << Run({"--export"}).out << "--- one after the other:\n"
      << RunNorvcfgIn(one_by_one, {"--export"}).out;
}

TEST_F(TextForm, TheEditorFindsTheChangeASetMadeWhileItRan) {
  MakeConfiguration("first.example");
  TmuxSession tmux({"./norvcfg"}, Here());
  OpenGeneralInformation(tmux);
  // Appends x to a field, so that the editor has something to save; unchanged, it would leave
  // without asking.
  tmux.SendKeys({"Enter", "End"});
  tmux.SendText("x");
  tmux.SendKeys({"Enter", "Escape"});
  ASSERT_TRUE(tmux.WaitForTextGone("Uucp Secondary", "   Quit")) << tmux.LastCapture();

  const Finished set = Run({"--set", "general.server_name=postmaster"});
  ASSERT_EQ(set.status, 0) << Described(set);
  // Taken before the editor is asked to save, so that the comparison at the end shows whether it
  // wrote anything.
  const std::string by_set = ReadAll(Config());

  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForText("Save changes?")) << tmux.LastCapture();
  tmux.SendKeys({"y"});
  ASSERT_TRUE(tmux.WaitForText("NORVANE.CFG was changed by another program. Overwrite?")) << tmux.LastCapture();
  tmux.SendKeys({"n"});
  // Declining the overwrite ends with 1, while a completed save or an unchanged session ends with
  // 0.
  EXPECT_EQ(tmux.WaitForExit(), 1) << tmux.LastCapture();
  EXPECT_EQ(ReadAll(Config()), by_set);
  EXPECT_EQ(Run({"--get", "general.server_name"}).out, "postmaster\n");
}

TEST_F(TextForm, ACheckFromCronSaysNothingOfAGoodFileAndEveryProblemOfABadOne) {
  MakeConfiguration("board.example");
  // The defaults write the log file as this machine names the directory.
  const Finished defaults = RunProgram({"sh", "-c", "./norvcfg --check"}, dir_);
  EXPECT_EQ(defaults.status, 1) << Described(defaults);
  EXPECT_TRUE(Contains(defaults.out, ": paths.log_file: stored by its screen as '")) << Described(defaults);
  ASSERT_EQ(Run({"--set", "paths.log_file=C:\\NORVANE\\NORVANE.LOG"}).status, 0);
  const Finished good = RunProgram({"sh", "-c", "./norvcfg --check"}, dir_);
  EXPECT_EQ(good.status, 0) << Described(good);
  EXPECT_EQ(good.out + good.err, "");

  // Values the screens store as they are, which the check finds.
  const Finished set = Run({"--set", "userid.min_length=15", "general.uucp_secondary=2:/4713"});
  ASSERT_EQ(set.status, 0) << Described(set);
  EXPECT_EQ(set.err, "");
  const Finished bad = Run({"--check"});
  EXPECT_EQ(bad.status, 1) << Described(bad);
  EXPECT_EQ(bad.out, Config().string() + ": general.uucp_secondary: not a whole address: no net\n" +
                         Config().string() + ": userid: min_length 15 is above max_length 12\n");
  EXPECT_EQ(bad.err, "");

  const Finished missing = Run({"--check", "NONE.CFG"});
  EXPECT_EQ(missing.status, 2) << Described(missing);
  EXPECT_EQ(missing.err, "norvcfg: cannot read NONE.CFG: file not found\n");
}

TEST_F(TextForm, ASetStoresValuesAsTheScreensDoAndRefusesATableGivenWholeAndByItsKeys) {
  MakeConfiguration("board.example");
  const Finished set = Run({"--set", "general.domain=FIDO.Example.NET", "paths.netmail_path=m:\\fd\\netmail",
                            "general.site_address=2:280/777"});
  ASSERT_EQ(set.status, 0) << Described(set);
  EXPECT_EQ(set.err, "norvcfg: general.domain: stored as 'fido.example.net'\n"
                     "norvcfg: paths.netmail_path: stored as 'M:\\FD\\NETMAIL\\'\n");
  EXPECT_EQ(Run({"--get", "general.site_akas"}).out, "[\n  '2:280/777',\n]\n");

  const std::string before = ReadAll(Config());
  for (const std::vector<std::string>& assignments :
       {std::vector<std::string>{"general=1", "general.domain=x"},
        std::vector<std::string>{"posting_limits=[]", "posting_limits.posts=2"}}) {
    std::vector<std::string> arguments = {"--set"};
    arguments.insert(arguments.end(), assignments.begin(), assignments.end());
    const Finished refused = Run(arguments);
    EXPECT_EQ(refused.status, 2) << Described(refused);
    EXPECT_TRUE(Contains(refused.err, "is set whole and by its keys")) << Described(refused);
  }
  EXPECT_EQ(ReadAll(Config()), before);
}

TEST_F(TextForm, AnExportThatCannotBeWrittenSaysSo) {
  MakeConfiguration("board.example");
  // /dev/full opens normally but fails every write with ENOSPC, so the error appears only when the
  // output is written or flushed. The shell is there for the redirection.
  const Finished full = RunProgram({"sh", "-c", "./norvcfg --export > /dev/full"}, dir_);
  EXPECT_EQ(full.status, 1) << Described(full);
  EXPECT_TRUE(Contains(full.err, "norvcfg: cannot write to standard output: No space left on device"))
      << Described(full);
}

TEST_F(TextForm, StandardStreamsAndDevicesServeAsFile) {
  MakeConfiguration("first.example");
  // A log file the gateway knows: a record --check finds nothing in.
  ASSERT_EQ(Run({"--set", "paths.log_file=C:\\NORVANE\\NORVANE.LOG"}).status, 0);
  const std::string document = Run({"--export"}).out;
  ASSERT_FALSE(document.empty());
  std::ofstream(dir_ / "board.toml") << document;
  const struct {
    const char* line;  // run by sh in the directory
    int status;
    std::string out, err;
  } cases[] = {
      {"./norvcfg --export /dev/null", 0, "", ""},
      {"./norvcfg --export /dev/stdout | head -n 1", 0, document.substr(0, document.find('\n') + 1), ""},
      // Standard output is written where it stands, after what came before.
      {"{ echo first; ./norvcfg --export /dev/stdout; } > both.txt && cat both.txt", 0, "first\n" + document, ""},
      {"sed s/first.example/second.example/ board.toml | ./norvcfg --import /dev/stdin && "
       "./norvcfg --get general.domain",
       0, "norvcfg: saved " + Config().string() + "\nsecond.example\n", ""},
      {"./norvcfg --import /dev/stdin < board.toml", 0, "norvcfg: saved " + Config().string() + "\n", ""},
      {"./norvcfg --import /dev/null", 0,
       "norvcfg: " + Config().string() + " holds these values already; nothing written\n", ""},
      {"./norvcfg --check /dev/stdin < NORVANE.CFG", 0, "", ""},
      {"cat NORVANE.CFG | ./norvcfg --check /dev/stdin", 0, "", ""},
      {"printf 'SITENAME x\\n' | ./norvcfg --check /dev/stdin", 1,
       "/dev/stdin: line 1: unknown keyword SITENAME; the line is ignored\n", ""},
      {"./norvcfg --check /dev/null", 0, "", ""},
      // The configuration itself is no FILE to export to, by any name.
      {"./norvcfg --export NORVANE.CFG", 2, "",
       "norvcfg: NORVANE.CFG is the configuration itself (" + Config().string() + "); nothing written\n"},
      {"./norvcfg --export >> NORVANE.CFG", 2, "",
       "norvcfg: standard output is the configuration itself (" + Config().string() + "); nothing written\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const Finished run = RunProgram({"sh", "-c", c.line}, dir_);
    EXPECT_EQ(run.status, c.status) << Described(run);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(fs::file_size(Config()), kRecordSize);
  }
}

}  // namespace
}  // namespace norvcfg_e2e
