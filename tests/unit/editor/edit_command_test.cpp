// --edit with a stand-in for the editor and the terminal: what it does with
// the text the editor leaves, what it asks, what it saves, and that the
// temporary file goes at every end but a failed save.
#include "editor/edit_command.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "config/store.h"
#include "tests/unit/base/file_fixture.h"
#include "tests/unit/editor/text_commands_fixture.h"

namespace editor {
namespace {

// Replaces the first line that begins with from by to.
std::string ReplaceLine(std::string text, std::string_view from, std::string_view to) {
  // The search starts at a newline, so a line at the very start of the text is never matched; the
  // match can be no earlier than the second line. A text without the line comes back unchanged.
  const std::size_t at = text.find("\n" + std::string(from));
  if (at == std::string::npos) return text;
  const std::size_t end = text.find('\n', at + 1);
  // at is the newline before the line, so the replaced span is at + 1 up to the next newline. Both
  // newlines stay, and the number of lines does not change unless to holds a newline.
  return text.replace(at + 1, end - at - 1, to);
}

// Gives each test a configuration and an empty directory as TMPDIR, then runs the command against
// scripted callbacks. RunEdit records what the command said, asked and opened, and the tests
// compare those records with the files left on disk.
class EditCommand : public TextCommands {
 protected:
  void SetUp() override {
    TextCommands::SetUp();
    Write("NORVANE.CFG", Record());
    tmp_ = dir_ + "tmp/";
    fs::create_directory(tmp_);
    // The old value is copied before setenv, which may invalidate the pointer getenv returned. The
    // directory is new, so whatever TemporaryFiles finds there was left by the test.
    if (const char* previous = getenv("TMPDIR")) previous_tmpdir_ = previous;
    setenv("TMPDIR", tmp_.c_str(), 1);
  }
  void TearDown() override {
    // An empty saved value stands for a variable that was not set.
    if (previous_tmpdir_.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", previous_tmpdir_.c_str(), 1);
    TextCommands::TearDown();
  }

  // Each run of the editor changes the text with the next of edits.
  int RunEdit(std::vector<std::function<std::string(std::string)>> edits, std::deque<std::optional<char>> answers = {}) {
    // texts_ is not cleared here: it grows over all runs of a test, so texts_[0] is the text the
    // first editor run was given. The others describe the latest call.
    errors_.clear(), results_.clear(), asked_.clear(), edited_.clear();
    std::size_t run = 0;
    const EditTerminal terminal{
        .edit =
            [&](const std::string& file) {
              edited_.push_back(file);
              struct stat info {};
              EXPECT_EQ(stat(file.c_str(), &info), 0);
              EXPECT_EQ(info.st_mode & 0777, 0600u) << "private";
              EXPECT_LT(run, edits.size()) << "the editor ran once more than the test expected";
              // EXPECT_LT records a failure but does not stop, so this return keeps edits[run]
              // within the vector.
              if (run >= edits.size()) return false;
              const std::string text = ReadAll(file);
              texts_.push_back(text);
              const std::string changed = edits[run++](text);
              // FAIL is the editor's own failure: the file is left as it was and the callback
              // returns false.
              if (changed == "FAIL") return false;
              // The stream is a temporary, closed at the end of the statement, so the new text is
              // on disk before the command reads it back.
              std::ofstream(file, std::ios::binary | std::ios::trunc) << changed;
              return true;
            },
        .ask =
            [&](const std::string& question) {
              asked_.push_back(question);
              std::optional<char> answer;
              // Once the answers run out the question gets no value, the same as the end of the
              // input, so a command that asks too often does not wait for ever.
              if (!answers.empty()) answer = answers.front(), answers.pop_front();
              return answer;
            },
        .say_error = [&](const std::string& line) { errors_ += line + "\n"; },
        .say_result = [&](const std::string& line) { results_ += line + "\n"; },
    };
    const int code = RunEditCommand(terminal);
    // With the check inside the editor callback, this pins the number of editor runs to exactly
    // the number of edits.
    EXPECT_EQ(run, edits.size()) << "the editor ran fewer times than the test expected";
    return code;
  }

  // The domain a record holds.
  static std::string DomainIn(const std::string& record) {
    const std::size_t at = offsetof(config::ConfigRecord, Domain);
    // The field is a length byte followed by the text: for mine.example the byte is 12 and the
    // next 12 bytes are taken. The cast keeps a length above 127 from turning negative where char
    // is signed.
    return record.substr(at + 1, static_cast<std::uint8_t>(record[at]));
  }
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> TemporaryFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(tmp_)) names.push_back(entry.path().filename());
    return names;
  }

  static std::function<std::string(std::string)> Domain(std::string_view line) {
    // The lambda outlives this call, so it holds its own string and not the view.
    const std::string to(line);
    return [to](std::string text) { return ReplaceLine(text, "domain = ", to); };
  }

  std::string tmp_, previous_tmpdir_;
  std::string errors_, results_;
  std::vector<std::string> asked_, edited_, texts_;
};

constexpr std::string_view kWhatNow = "What now? (e)dit again, (x) exit without saving: ";

TEST_F(EditCommand, AnUnchangedTextIsNoChange) {
  EXPECT_EQ(RunEdit({[](std::string text) { return text; }}), 0);
  EXPECT_EQ(results_, "norvcfg: no changes\n");
  EXPECT_EQ(errors_, "");
  ASSERT_EQ(edited_.size(), 1u);
  EXPECT_TRUE(edited_[0].starts_with(tmp_ + "norvcfg-")) << edited_[0];
  EXPECT_TRUE(edited_[0].ends_with(".toml")) << edited_[0];
  EXPECT_TRUE(Contains(texts_[0], "domain = 'board.example'\n")) << "the export, to edit";
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
  EXPECT_TRUE(Read("NORVANE.CFG") == Record());

  // A comment changed is a changed text, but no changed value.
  EXPECT_EQ(RunEdit({[](std::string text) { return "# mine\n" + text; }}), 0);
  EXPECT_EQ(results_, "norvcfg: no changes\n");
  EXPECT_TRUE(Read("NORVANE.CFG") == Record());
}

TEST_F(EditCommand, AnEditedTextIsSavedAsAnImportIs) {
  EXPECT_EQ(RunEdit({Domain("domain = 'edited.example'")}), 0) << errors_;
  EXPECT_EQ(results_, "norvcfg: saved " + dir_ + "NORVANE.CFG\n");
  EXPECT_TRUE(Read("NORVANE.CFG") == Record("edited.example"));
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
  EXPECT_EQ(asked_, std::vector<std::string>{});
}

TEST_F(EditCommand, ARefusedTextIsListedAndEditedAgainAsItWasLeft) {
  const int code = RunEdit({Domain("domian = 'edited.example'"),
                            [](std::string text) {
                              EXPECT_TRUE(Contains(text, "\ndomian = 'edited.example'\n")) << "as it was left";
                              // The second edit looks for the misspelt key, which is there only if
                              // the command reopened the refused text and did not export afresh.
                              return ReplaceLine(text, "domian = ", "domain = 'edited.example'");
                            }},
                           {'e'});
  EXPECT_EQ(code, 0) << errors_;
  ASSERT_EQ(asked_, std::vector<std::string>{std::string(kWhatNow)});
  EXPECT_TRUE(Contains(errors_, "norvcfg: " + edited_[0] + ":14:1: general.domian: no such key; did you mean general.domain?\n"))
      << errors_;
  EXPECT_EQ(edited_[0], edited_[1]) << "the same file, reopened";
  EXPECT_TRUE(Read("NORVANE.CFG") == Record("edited.example"));
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

TEST_F(EditCommand, ExitWithoutSavingLeavesTheConfigurationAndRemovesTheFile) {
  // Any other answer is asked again; x, or the end of the input, leaves.
  for (const std::deque<std::optional<char>>& answers :
       {std::deque<std::optional<char>>{'x'}, {'\n', 'q', 'x'}, {std::nullopt}}) {
    EXPECT_EQ(RunEdit({Domain("domain = 42")}, answers), kExitNotDone);
    // Column 10 is where the value starts, as "domain = " takes the first nine. The misspelt key
    // of the test above is reported at column 1 instead.
    EXPECT_TRUE(Contains(errors_, ":14:10: general.domain: takes a text in quotes\n")) << errors_;
    // One question for each answer: three for a newline, q and x. As only one edit is given,
    // neither of the first two may reopen the editor.
    EXPECT_EQ(asked_.size(), answers.size());
    EXPECT_EQ(results_, "");
    EXPECT_TRUE(Read("NORVANE.CFG") == Record());
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
  }
}

TEST_F(EditCommand, AProblemTheTextBringsIsListedWithItsLine) {
  const auto shortest_above_longest = [](std::string text) {
    return ReplaceLine(text, "min_length = ", "min_length = 15");
  };
  EXPECT_EQ(RunEdit({shortest_above_longest}, {'x'}), kExitNotDone);
  // The problem is between two values, so the line expected is that of the [userid] heading: the
  // newlines before it, plus one. Counting in the text before the edit is enough, since the edit
  // adds no line.
  const std::string line = std::to_string(1 + std::count(texts_[0].begin(), texts_[0].begin() + texts_[0].find("[userid]"), '\n'));
  EXPECT_EQ(errors_, "norvcfg: " + edited_[0] + ":" + line + ": userid: min_length 15 is above max_length 12\n");
  EXPECT_TRUE(Read("NORVANE.CFG") == Record());
}

TEST_F(EditCommand, AProblemTheConfigurationHadAlreadyDoesNotStopTheSave) {
  std::string record = Record();
  // The 5 is put into the record before the command reads it, so the problem is not one the edited
  // text brings.
  record[offsetof(config::ConfigRecord, SetDirect)] = 5;
  Write("NORVANE.CFG", record);
  EXPECT_EQ(RunEdit({Domain("domain = 'edited.example'")}), 0) << errors_;
  EXPECT_EQ(asked_, std::vector<std::string>{});
  EXPECT_EQ(Read("NORVANE.CFG")[offsetof(config::ConfigRecord, SetDirect)], 5) << "left as it was";
}

TEST_F(EditCommand, AnEditorThatFailsSavesNothing) {
  EXPECT_EQ(RunEdit({[](std::string) { return std::string("FAIL"); }}), kExitNotDone);
  EXPECT_EQ(results_, "");
  EXPECT_TRUE(Read("NORVANE.CFG") == Record());
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

TEST_F(EditCommand, AnotherProgramsChangeMeanwhileIsAskedAbout) {
  // While the editor is open, another program saves the configuration.
  std::string theirs;
  // The write happens inside the editor callback, after the command has exported the text and
  // before it saves. theirs is captured by reference, so each round below sets it first.
  const auto meanwhile = [&](std::string text) {
    Write("NORVANE.CFG", Record(theirs));
    return ReplaceLine(text, "domain = ", "domain = 'mine.example'");
  };
  theirs = "theirs.example";
  EXPECT_EQ(RunEdit({meanwhile}, {'n'}), kExitNotDone);
  ASSERT_EQ(asked_.size(), 1u);
  EXPECT_EQ(asked_[0], dir_ + "NORVANE.CFG was changed by another program since it was read. Overwrite? (y/n) ");
  EXPECT_TRUE(Read("NORVANE.CFG") == Record("theirs.example"));
  // Not saved: the edits stay, and where they are is said.
  ASSERT_EQ(TemporaryFiles().size(), 1u);
  EXPECT_TRUE(Contains(errors_, "norvcfg: the edited document is kept in " + edited_[0] + "\n")) << errors_;
  EXPECT_TRUE(Contains(ReadAll(edited_[0]), "domain = 'mine.example'"));
  // The kept file has to go, or the check for an empty directory after the second round would find
  // it.
  fs::remove(edited_[0]);

  // A different name from the first round, so that the backup checked below can only be the record
  // this round overwrote.
  theirs = "second.example";
  EXPECT_EQ(RunEdit({meanwhile}, {'y'}), 0) << errors_;
  EXPECT_EQ(asked_.size(), 1u);
  EXPECT_EQ(DomainIn(Read("NORVANE.CFG")), "mine.example");
  EXPECT_TRUE(Read("NORVANE.BAK") == Record("second.example")) << "theirs kept";
  EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

TEST_F(EditCommand, AFailedSaveKeepsTheFileAndNamesIt) {
  // Room for the document, not for the record.
  const int status = files_test::RunWithFileSizeLimit(20000, [this] {
    const int code = RunEdit({Domain("domain = 'edited.example'")});
    // The size is tested first, so the later conditions are reached only when exactly one file
    // remains. The outcome is folded into the returned 0 or 1, which is checked as status.
    const bool kept = TemporaryFiles().size() == 1 && Contains(errors_, "the edited document is kept in " + edited_[0]) &&
                      Contains(ReadAll(edited_[0]), "edited.example") && Contains(errors_, "cannot write");
    return code == kExitNotDone && kept ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  // The failed write must leave the old record whole, not cut short at the limit.
  EXPECT_TRUE(Read("NORVANE.CFG") == Record());
}

}  // namespace
}  // namespace editor
