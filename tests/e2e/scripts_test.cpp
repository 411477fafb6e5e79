// The text commands as a provisioning script, a reviewer and a sysop with
// an editor use them: a bash script that previews, adds, changes and
// deletes entries and ends with a clean check; --edit with $EDITOR a script
// that runs sed, saved at once or edited again; --diff between two boards.
#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/norvcfg_fixture.h"
#include "tests/e2e/run_program.h"

namespace norvcfg_e2e {
namespace {

class Scripts : public NorvcfgCommands {
 protected:
  void WriteScript(const std::string& name, const std::string& text) {
    std::ofstream(dir_ / name) << text;
    fs::permissions(dir_ / name, fs::perms::owner_all);
  }
  // No file left by --edit in its temporary directory.
  bool NoEditLeftovers() const {
    return fs::is_empty(tmp_);
  }
  // A terminal wide enough for a message that names the temporary file.
  TmuxOptions WithEditor(const std::string& editor) {
    TmuxOptions options = Here();
    options.columns = 200;
    options.environment.push_back("EDITOR=" + editor);
    options.environment.push_back("VISUAL=");
    options.environment.push_back("TMPDIR=" + tmp_.string());
    return options;
  }
  // The answer to --edit's question typed with Enter, and its exit status.
  static std::optional<int> AnswerAndWaitForExit(TmuxSession& tmux, const std::string& answer) {
    tmux.SendText(answer);
    tmux.SendKeys({"Enter"});
    return tmux.WaitForExit(15000);
  }
  void SetUp() override {
    NorvcfgCommands::SetUp();
    if (IsSkipped()) return;
    tmp_ = dir_ / "tmp";
    fs::create_directory(tmp_);
  }

  fs::path tmp_;
};

TEST_F(Scripts, AProvisioningScriptPreviewsThenAddsChangesAndDeletesEntries) {
  WriteScript("provision.sh", R"SH(#!/bin/bash
set -euo pipefail
norvcfg=./norvcfg
$norvcfg --set general.domain=board.example general.site_address=2:250/100 'paths.log_file=C:\NORVANE\NORVANE.LOG' > /dev/null

# What would the new site do? Nothing is written by the preview.
cp NORVANE.CFG before.cfg
preview=$($norvcfg --dry-run --add restricted_site site=FOO flag_override=B3)
[ "$preview" = "restricted_site.7: added {site = 'FOO', flag_override = 'B3'}" ]
cmp -s NORVANE.CFG before.cfg

$norvcfg --add restricted_site site=FOO flag_override=B3
$norvcfg --set restricted_site.7.flag_override=C1
[ "$($norvcfg --get restricted_site.7)" = "{site = 'FOO', flag_override = 'C1'}" ]
$norvcfg --add mailbox_remap from=ABUSE to=SYSOP
$norvcfg --add ignored_account name=SPAMMER

# GOPHER goes; the later sites move up, so FOO is the sixth now.
[ "$($norvcfg --dry-run --delete restricted_site.2)" = "restricted_site.2: deleted {site = 'GOPHER', flag_override = 'No'}" ]
$norvcfg --delete restricted_site.2
[ "$($norvcfg --get restricted_site.6.site)" = FOO ]

# A mistyped key is refused, with the key meant; nothing is written.
if $norvcfg --set restricted_site.6.flag_overide=A1 2> error.txt; then exit 1; fi
grep -q 'did you mean restricted_site.6.flag_override?' error.txt

$norvcfg --check
echo provisioned
)SH");
  const Finished run = RunProgram({"bash", "provision.sh"}, dir_);
  ASSERT_EQ(run.status, 0) << Described(run);
  EXPECT_TRUE(run.out.ends_with("provisioned\n")) << Described(run);
  EXPECT_EQ(Get("restricted_site.6"), "{site = 'FOO', flag_override = 'C1'}\n");
  EXPECT_EQ(Get("restricted_site.2.site"), "ARCHIE\n");
  EXPECT_EQ(Get("mailbox_remap.3"), "{from = 'ABUSE', to = 'SYSOP'}\n");
  EXPECT_EQ(Get("ignored_account.1.name"), "SPAMMER\n");
  const Finished check = Run({"--check"});
  EXPECT_EQ(check.status, 0) << Described(check);
  EXPECT_EQ(check.out + check.err, "");
}

TEST_F(Scripts, EditWithASedScriptSavesTheEditedDocument) {
  MakeConfiguration("first.example");
  // An editor with an argument of its own: the shell runs it, the file
  // being its last argument.
  WriteScript("sed-editor.sh", "#!/bin/sh\nexec sed -i \"s/^domain = .*/domain = '$1'/\" \"$2\"\n");
  TmuxSession tmux({"./norvcfg", "--edit"}, WithEditor("./sed-editor.sh edited.example"));
  ASSERT_TRUE(tmux.Started()) << tmux.Error();
  EXPECT_EQ(tmux.WaitForExit(15000), 0) << tmux.CaptureWithHistory();
  EXPECT_TRUE(Contains(tmux.CaptureWithHistory(), "norvcfg: saved " + Config().string())) << tmux.LastCapture();
  EXPECT_EQ(Get("general.domain"), "edited.example\n");
  EXPECT_TRUE(NoEditLeftovers());
}

TEST_F(Scripts, EditAgainReopensTheTextAsItWasLeft) {
  MakeConfiguration("first.example");
  // The first run mistypes the key; the second, on the text as it was left,
  // puts it right.
  WriteScript("sed-editor.sh", R"SH(#!/bin/sh
if [ -e second-run ]; then
  exec sed -i "s/^domian = /domain = /" "$1"
fi
touch second-run
exec sed -i "s/^domain = .*/domian = 'edited.example'/" "$1"
)SH");
  TmuxSession tmux({"./norvcfg", "--edit"}, WithEditor("./sed-editor.sh"));
  ASSERT_TRUE(tmux.Started()) << tmux.Error();
  ASSERT_TRUE(tmux.WaitForText("What now? (e)dit again, (x) exit without saving:", 15000)) << tmux.LastCapture();
  EXPECT_TRUE(Contains(tmux.LastCapture(), "general.domian: no such key; did you mean general.domain?"))
      << tmux.LastCapture();
  EXPECT_EQ(Get("general.domain"), "first.example\n") << "nothing saved while it asks";
  EXPECT_EQ(AnswerAndWaitForExit(tmux, "e"), 0) << tmux.CaptureWithHistory();
  EXPECT_EQ(Get("general.domain"), "edited.example\n");
  EXPECT_TRUE(NoEditLeftovers());
}

TEST_F(Scripts, EditExitWithoutSavingAndWithoutATerminal) {
  MakeConfiguration("first.example");
  const std::string before = ReadAll(Config());
  WriteScript("sed-editor.sh", "#!/bin/sh\nexec sed -i \"s/^domain = .*/domain = 42/\" \"$1\"\n");
  TmuxSession tmux({"./norvcfg", "--edit"}, WithEditor("./sed-editor.sh"));
  ASSERT_TRUE(tmux.Started()) << tmux.Error();
  ASSERT_TRUE(tmux.WaitForText("What now?", 15000)) << tmux.LastCapture();
  EXPECT_TRUE(Contains(tmux.LastCapture(), "general.domain: takes a text in quotes")) << tmux.LastCapture();
  EXPECT_EQ(AnswerAndWaitForExit(tmux, "x"), 1) << tmux.CaptureWithHistory();
  EXPECT_EQ(ReadAll(Config()), before);
  EXPECT_TRUE(NoEditLeftovers());

  // Standard input from /dev/null: no terminal to edit on.
  const Finished piped = Run({"--edit"});
  EXPECT_EQ(piped.status, 2) << Described(piped);
  EXPECT_EQ(piped.err, "norvcfg: --edit needs a terminal on standard input\n");
  EXPECT_EQ(ReadAll(Config()), before);
}

// The save lock is not held while the editor is open: another command
// saves meanwhile, at once, and --edit asks before it overwrites that.
TEST_F(Scripts, EditAsksBeforeItOverwritesASaveMadeWhileTheEditorWasOpen) {
  MakeConfiguration("first.example");
  WriteScript("sed-editor.sh", R"SH(#!/bin/sh
./norvcfg --set general.server_name=theirs > meanwhile.txt 2>&1 || exit 1
exec sed -i "s/^domain = .*/domain = 'mine.example'/" "$1"
)SH");
  TmuxSession tmux({"./norvcfg", "--edit"}, WithEditor("./sed-editor.sh"));
  ASSERT_TRUE(tmux.Started()) << tmux.Error();
  ASSERT_TRUE(tmux.WaitForText("was changed by another program since it was read. Overwrite? (y/n)", 15000))
      << tmux.LastCapture();
  EXPECT_TRUE(Contains(ReadAll(dir_ / "meanwhile.txt"), "norvcfg: saved")) << ReadAll(dir_ / "meanwhile.txt");
  EXPECT_EQ(Get("general.server_name"), "theirs\n");
  EXPECT_EQ(AnswerAndWaitForExit(tmux, "y"), 0) << tmux.CaptureWithHistory();
  EXPECT_EQ(Get("general.domain"), "mine.example\n");
  // The whole document was edited: its server name is the one it was given.
  EXPECT_EQ(Get("general.server_name"), "mail-daemon\n");
  EXPECT_TRUE(fs::exists(dir_ / "NORVANE.BAK")) << "the other version kept";
  EXPECT_TRUE(NoEditLeftovers());
}

TEST_F(Scripts, EditEndedBySigtermEndsTheEditorAndLeavesNoFile) {
  MakeConfiguration("first.example");
  const std::string before = ReadAll(Config());
  // An editor that says it is there, then waits.
  WriteScript("waiting-editor.sh", "#!/bin/sh\necho $$ > editor.pid\nexec sleep 60\n");
  TmuxSession tmux({"./norvcfg", "--edit"}, WithEditor("./waiting-editor.sh"));
  ASSERT_TRUE(tmux.Started()) << tmux.Error();
  ASSERT_TRUE(tmux.WaitUntil([&](const std::string&) { return !ReadAll(dir_ / "editor.pid").empty(); }, 15000));
  ASSERT_FALSE(NoEditLeftovers()) << "the document is out for editing";
  ASSERT_EQ(kill(tmux.ProgramPid(), SIGTERM), 0);
  EXPECT_EQ(tmux.WaitForExit(15000), 128 + SIGTERM) << tmux.CaptureWithHistory();
  // The editor was ended too: its process is gone.
  const std::string editor_pid = ReadAll(dir_ / "editor.pid");
  const pid_t editor = static_cast<pid_t>(std::stol(editor_pid));
  EXPECT_TRUE(tmux.WaitUntil([&](const std::string&) { return !fs::exists("/proc/" + std::to_string(editor)); },
                             15000));
  EXPECT_TRUE(NoEditLeftovers());
  EXPECT_EQ(ReadAll(Config()), before);
}

// Entries added at once by parallel scripts: each --add takes the save lock
// before it loads, as --set does, so every one is kept, each in an entry of
// its own.
TEST_F(Scripts, AddsRunAtOnceAreAllKept) {
  MakeConfiguration("first.example");
  constexpr int kAdds = 10;
  std::vector<std::unique_ptr<Program>> running;
  for (int i = 1; i <= kAdds; ++i)
    running.push_back(std::make_unique<Program>(
        std::vector<std::string>{(dir_ / "norvcfg").string(), "--add", "ignored_account", "name=USER" + std::to_string(i)},
        dir_));
  for (const std::unique_ptr<Program>& program : running) {
    const Finished add = program->Wait();
    EXPECT_EQ(add.status, 0) << Described(add);
  }
  std::string names;
  for (int i = 1; i <= kAdds; ++i) names += Get("ignored_account." + std::to_string(i) + ".name");
  for (int i = 1; i <= kAdds; ++i)
    EXPECT_TRUE(Contains(names, "USER" + std::to_string(i) + "\n")) << "USER" << i << " kept\n" << names;
  EXPECT_EQ(Run({"--get", "ignored_account.11"}).status, 2) << "one entry each, no more";
}

TEST_F(Scripts, DiffBetweenTwoBoards) {
  // A second board in a directory of its own, served by the same program.
  const fs::path other = dir_ / "other-board";
  fs::create_directory(other);
  const auto on_other = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"--dir", other.string()});
    return Run(arguments);
  };
  // The gateway's log on both, not each board's directory.
  const std::string log = "paths.log_file=C:\\NORVANE\\NORVANE.LOG";
  ASSERT_EQ(Run({"--set", "general.domain=one.example", log}).status, 0);
  ASSERT_EQ(on_other({"--set", "general.domain=two.example", "options.set_direct=true", log}).status, 0);
  ASSERT_EQ(on_other({"--add", "restricted_site", "site=FOO"}).status, 0);
  ASSERT_EQ(on_other({"--delete", "mailbox_remap.1"}).status, 0);

  const Finished diff = Run({"--diff", (other / "NORVANE.CFG").string()});
  EXPECT_EQ(diff.status, 1) << Described(diff);
  EXPECT_EQ(diff.out,
            "general.domain: 'one.example' -> 'two.example'\n"
            "options.set_direct: false -> true\n"
            "restricted_site.7: added {site = 'FOO', flag_override = 'No'}\n"
            "mailbox_remap.1.from: 'ROOT' -> 'POSTMASTER'\n"
            "mailbox_remap.2: deleted {from = 'POSTMASTER', to = 'SYSOP'}\n");
  EXPECT_EQ(diff.err, "");
  // And back: the same changes the other way round.
  const Finished back = on_other({"--diff", Config().string()});
  EXPECT_EQ(back.status, 1) << Described(back);
  EXPECT_TRUE(Contains(back.out, "general.domain: 'two.example' -> 'one.example'\n")) << back.out;
  EXPECT_TRUE(Contains(back.out, "restricted_site.7: deleted {site = 'FOO', flag_override = 'No'}\n")) << back.out;

  // The export of the other board, as a document, is the other board too.
  ASSERT_EQ(on_other({"--export", (dir_ / "other.toml").string()}).status, 0);
  const Finished by_document = Run({"--diff", "other.toml"});
  EXPECT_EQ(by_document.out, diff.out) << Described(by_document);

  const Finished same = Run({"--diff", Config().string()});
  EXPECT_EQ(same.status, 0) << Described(same);
  EXPECT_EQ(same.out + same.err, "");
  const Finished none = Run({"--diff", (other / "NONE.CFG").string()});
  EXPECT_EQ(none.status, 2) << Described(none);
}

}  // namespace
}  // namespace norvcfg_e2e
