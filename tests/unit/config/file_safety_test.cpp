// Nothing of the operator's or anyone else's is lost: a file that was not
// loaded as the record is kept as the backup when a save replaces it, a
// record that cannot be written loads and says so, and a file another
// program changed since the load is not overwritten unasked.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include "config/store.h"
#include "base/crc32.h"
#include "base/files.h"
#include "store_fixture.h"
#include "support.h"
#include "tests/unit/base/file_fixture.h"

namespace config {
namespace {

using testing::RecordBytes;
using testing::SameRecord;
using testing::SomeRecord;
using testing::StoreTest;
using testing::WriteConfiguration;

// Answers every question with the next answer, remembering the questions.
class Answers {
 public:
  explicit Answers(std::vector<bool> answers) : answers_(std::move(answers)) {}
  Confirm confirm() {
    // The function returned holds this, so the Answers object has to outlive every use of it.
    return [this](const StoreEvent& question) {
      questions.push_back(question);
      // Once the answers run out the reply is no, so an unexpected question cannot slip through as
      // a yes; it is recorded all the same.
      const bool answer = next_ < answers_.size() && answers_[next_];
      ++next_;
      return answer;
    };
  }
  std::vector<StoreEvent> questions;

 private:
  std::vector<bool> answers_;
  std::size_t next_ = 0;
};

// Writes bytes as another program would: a new file under the name.
void ReplaceAsAnotherProgram(const std::string& path, const std::string& bytes) {
  // Written beside the target and renamed over it, the bytes appear under the old name in one
  // step, as a different file on disk rather than as new contents of the same one.
  const std::string temp = path + ".other";
  files_test::WriteFile(temp, bytes);
  ASSERT_EQ(rename(temp.c_str(), path.c_str()), 0);
}

// --- files that were not loaded as the record -----------------------------

struct NotARecordCase {
  const char* label;
  std::string bytes;
  LoadedFrom loaded;
  int ignored_lines;  // of the keyword text it is read as
};

// GoogleTest finds this overload by the argument's type and prints the label in place of a dump of
// the struct.
void PrintTo(const NotARecordCase& c, std::ostream* os) { *os << c.label; }

class NotARecord : public StoreTest, public ::testing::WithParamInterface<NotARecordCase> {};

TEST_P(NotARecord, IsKeptAsTheBackupWhenASaveReplacesIt) {
  const NotARecordCase& c = GetParam();
  WriteFile("NORVANE.CFG", c.bytes);
  Load();
  EXPECT_EQ(Loaded.from, c.loaded);
  std::vector<StoreEvent> told = {Creating()};
  if (c.ignored_lines > 0) told.push_back(
        {.what = Event::IgnoredLines, .path = PathOf("NORVANE.CFG"), .count = c.ignored_lines});
  EXPECT_EQ(notices_, told);
  EXPECT_EQ(BackupPath(), PathOf("NORVANE.BAK"));

  EXPECT_EQ(Save(true), SaveOutcome::Written);
  EXPECT_EQ(questions_, std::vector<StoreEvent>{SaveQuestion()});
  EXPECT_EQ(ReadFile("NORVANE.BAK"), c.bytes);
  EXPECT_EQ(ReadFile("NORVANE.CFG"), RecordBytes(TheConfig));
  EXPECT_EQ(Entries(), SavedAnd({"NORVANE.BAK"}));

  // The record written is the file as loaded: the next save keeps no backup.
  TheConfig.SiteAddress = "2:250/1";
  std::filesystem::remove(PathOf("NORVANE.BAK"));
  EXPECT_EQ(Save(true), SaveOutcome::Written);
  EXPECT_EQ(Entries(), SavedAnd());
}

// The size alone decides: one byte less or more than kRecordSize and the file is read as keyword
// text.
const NotARecordCase kNotARecord[] = {
    // One line of one unknown word.
    {"one_byte_short", std::string(kRecordSize - 1, 'Z'), LoadedFrom::OtherFile, 1},
    // No word that starts with a letter: no setting meant.
    {"one_byte_long", std::string(kRecordSize + 1, '\0'), LoadedFrom::OtherFile, 0},
    {"keyword_text", "SITE_ADDRESS 2:250/7\r\nRESTRICT FTP A1\r\n", LoadedFrom::OtherFile, 0},
    {"empty", "", LoadedFrom::OtherFile, 0},
};

// The labels become part of the test names, so they must be unique and may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Files, NotARecord, ::testing::ValuesIn(kNotARecord),
                         [](const auto& info) { return std::string(info.param.label); });

// A file that is there but held past the retries, or that cannot be read,
// is not replaced by anything: the load builds no record, no save writes
// one, and a later load reads the file once it can.
TEST_F(StoreTest, AHeldFileIsWaitedForOnceAndNeverReplaced) {
  const ConfigRecord held = SomeRecord("2:250/7");
  WriteFile("NORVANE.CFG", RecordBytes(held));
  {
    files_test::HoldingChild child(PathOf("NORVANE.CFG"), platform::OpenKind::Existing,
                                   base::ShareReadWriteDenyAll);
    ASSERT_TRUE(child.holding());
    Load();
    EXPECT_FALSE(loaded_);
    EXPECT_EQ(Loaded.from, LoadedFrom::InUse);
    EXPECT_EQ(notices_, std::vector<StoreEvent>{On(Event::InUse)});
    EXPECT_EQ(clock_.Pauses().size(), 26u) << "one round of retries, not one for the size and one for the text";
    EXPECT_TRUE(SameRecord(TheConfig, ConfigRecord{})) << "no defaults, nothing";
    EXPECT_FALSE(HasChanges());
    EXPECT_EQ(Save(true), SaveOutcome::NothingToSave);
    EXPECT_TRUE(questions_.empty());
    EXPECT_FALSE(WriteConfiguration());
  }
  EXPECT_EQ(ReadFile("NORVANE.CFG"), RecordBytes(held));
  EXPECT_EQ(Entries(), std::vector<std::string>{"NORVANE.CFG"});

  Load();  // once the holder let go
  EXPECT_TRUE(loaded_);
  EXPECT_TRUE(notices_.empty());
  EXPECT_TRUE(SameRecord(TheConfig, held));
}

// As another user, in a directory everyone may write, a file that user may
// not read, another's or the user's own (mode 000): never waited for, and
// never replaced.
TEST_F(StoreTest, AFileThatCannotBeReadIsNeverReplaced) {
  if (getuid() != 0) GTEST_SKIP() << "needs root to become another user";
  constexpr uid_t kUser = 65534;
  struct Case {
    const char* label;
    uid_t owner;
    mode_t mode;
  };
  const Case cases[] = {{"another's", 0, 0600}, {"our own", kUser, 0000}};
  ASSERT_EQ(chmod(dir_.c_str(), 0777), 0);
  for (const Case& c : cases) {
    const std::string secret = RecordBytes(SomeRecord("2:250/7"));
    WriteFile("NORVANE.CFG", secret);
    ASSERT_EQ(chown(PathOf("NORVANE.CFG").c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(chmod(PathOf("NORVANE.CFG").c_str(), c.mode), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      if (setgid(kUser) != 0 || setuid(kUser) != 0) _exit(10);
      Load();
      if (loaded_ || Loaded.from != LoadedFrom::Unreadable) _exit(11);
      if (notices_ != std::vector<StoreEvent>{On(Event::Unreadable, EACCES)}) _exit(12);
      if (!clock_.Pauses().empty()) _exit(13);  // permissions are not waited for
      std::vector<StoreEvent> told;
      const SaveOutcome outcome = SaveConfiguration([](const StoreEvent&) { return true; },
                                                    [&](const StoreEvent& e) { told.push_back(e); });
      if (outcome != SaveOutcome::NothingToSave || !told.empty()) _exit(14);
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << c.label;
    EXPECT_EQ(ReadFile("NORVANE.CFG"), secret) << c.label;
    EXPECT_EQ(files_test::ModeBits(PathOf("NORVANE.CFG")), c.mode) << c.label;
    EXPECT_EQ(Entries(), std::vector<std::string>{"NORVANE.CFG"}) << c.label;
  }
}

TEST_F(StoreTest, ABackupThatCannotBeMadeFailsTheSaveAndKeepsTheFile) {
  WriteFile("NORVANE.CFG", "SITE_ADDRESS 2:250/7\r\n");
  // A directory with something in it cannot be replaced by a file, not even by root, whom
  // permissions would not stop.
  ASSERT_TRUE(std::filesystem::create_directories(PathOf("NORVANE.BAK/in-the-way")));
  Load();
  EXPECT_EQ(Save(true), SaveOutcome::Failed);
  EXPECT_EQ(ReadFile("NORVANE.CFG"), "SITE_ADDRESS 2:250/7\r\n");
  std::filesystem::remove_all(PathOf("NORVANE.BAK"));
  // The failed save must not forget that the file was never loaded as the record, or this call
  // would replace the text without a backup.
  EXPECT_TRUE(WriteConfiguration()) << "retried once the way is clear";
  EXPECT_EQ(ReadFile("NORVANE.BAK"), "SITE_ADDRESS 2:250/7\r\n");
}

TEST_F(StoreTest, TheBackupIsTheFilesNameWithTheExtensionBak) {
  struct Case { std::string file_name, backup; };
  const Case cases[] = {
      {"NORVANE.CFG", "NORVANE.BAK"}, {"TEST.CFG", "TEST.BAK"}, {"TEST", "TEST.BAK"},
      {"MY.TEST.CFG", "MY.TEST.BAK"}, {"OLD.BAK", "OLD.BAK.BAK"}, {".CFG", ".CFG.BAK"},
  };
  // Only the last extension is replaced, and a leading dot does not start one. A name that already
  // ends in BAK gets a second BAK, since the backup would otherwise be the file itself.
  for (const Case& c : cases) {
    ConfigFileName = c.file_name;
    EXPECT_EQ(BackupPath(), PathOf(c.backup)) << c.file_name;
  }
  // An existing backup of another spelling is the one replaced.
  ConfigFileName = "NORVANE.CFG";
  WriteFile("norvane.bak", "older");
  EXPECT_EQ(BackupPath(), PathOf("norvane.bak"));
}

// --- a record that cannot be written ---------------------------------------

TEST_F(StoreTest, AReadOnlyRecordLoadsAndSaysThatChangesCannotBeSaved) {
  const std::string stored = RecordBytes(SomeRecord("2:250/7"));
  WriteFile("NORVANE.CFG", stored);
  ASSERT_EQ(chmod(PathOf("NORVANE.CFG").c_str(), 0444), 0);
  Load();
  EXPECT_EQ(Loaded.from, LoadedFrom::ReadOnlyRecord);
  EXPECT_EQ(notices_, std::vector<StoreEvent>{On(Event::ReadOnly)});
  EXPECT_EQ(TheConfig.SiteAddress.View(), "2:250/7");
  EXPECT_TRUE(clock_.Pauses().empty()) << "no retries";
  EXPECT_EQ(Save(true), SaveOutcome::NothingToSave);

  // Only a changed record needs writing, so the read-only file stands in the way from here on and
  // not at the save above.
  TheConfig.SiteAddress = "2:250/8";
  EXPECT_EQ(Save(true), SaveOutcome::Failed);
  EXPECT_TRUE(clock_.Pauses().empty()) << "the save gives up at once too";
  EXPECT_EQ(ReadFile("NORVANE.CFG"), stored);
  EXPECT_EQ(Entries(), std::vector<std::string>{"NORVANE.CFG"});
}

// --- two editors, one file ---------------------------------------------------

class ChangedMeanwhile : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    // The addresses tell the versions apart: 2:250/1 was loaded, 2:250/2 is edited in memory,
    // 2:250/3 comes from the other program.
    WriteFile("NORVANE.CFG", RecordBytes(SomeRecord("2:250/1")));
    Load();
    TheConfig.SiteAddress = "2:250/2";  // ours
  }
  // A record of the same size as the one loaded, so the size cannot give the change away.
  const std::string theirs_ = RecordBytes(SomeRecord("2:250/3"));
};

TEST_F(ChangedMeanwhile, NoKeepsTheirFileAndWritesNothing) {
  ReplaceAsAnotherProgram(PathOf("NORVANE.CFG"), theirs_);
  Answers answers({true, false});
  EXPECT_EQ(SaveConfiguration(answers.confirm()), SaveOutcome::KeptOtherVersion);
  EXPECT_EQ(answers.questions, (std::vector<StoreEvent>{SaveQuestion(), On(Event::ChangedByAnother)}));
  EXPECT_EQ(ReadFile("NORVANE.CFG"), theirs_);
  EXPECT_EQ(Entries(), SavedAnd()) << "no backup: nothing was replaced";
}

TEST_F(ChangedMeanwhile, YesKeepsTheirFileAsTheBackupAndWritesOurs) {
  // Written in place, as a program without atomic replaces would.
  WriteFile("NORVANE.CFG", theirs_);
  Answers answers({true, true});
  EXPECT_EQ(SaveConfiguration(answers.confirm()), SaveOutcome::Written);
  EXPECT_EQ(answers.questions, (std::vector<StoreEvent>{SaveQuestion(), On(Event::ChangedByAnother)}));
  // The backup is the version found at the save, not the one loaded earlier, which is no longer on
  // disk.
  EXPECT_EQ(ReadFile("NORVANE.BAK"), theirs_);
  EXPECT_EQ(ReadFile("NORVANE.CFG"), RecordBytes(TheConfig));
  EXPECT_EQ(TheConfig.SiteAddress.View(), "2:250/2");
}

TEST_F(ChangedMeanwhile, TheSameBytesAgainOrAFileGoneAskNothing) {
  // Copied back byte for byte, with a new time.
  ReplaceAsAnotherProgram(PathOf("NORVANE.CFG"), RecordBytes(SomeRecord("2:250/1")));
  EXPECT_FALSE(ChangedSinceLoad());
  Answers same({true, false});
  EXPECT_EQ(SaveConfiguration(same.confirm()), SaveOutcome::Written);
  EXPECT_EQ(same.questions, std::vector<StoreEvent>{SaveQuestion()});
  EXPECT_EQ(Entries(), SavedAnd());

  TheConfig.SiteAddress = "2:250/4";
  std::filesystem::remove(PathOf("NORVANE.CFG"));
  Answers gone({true, false});
  EXPECT_EQ(SaveConfiguration(gone.confirm()), SaveOutcome::Written);
  EXPECT_EQ(gone.questions, std::vector<StoreEvent>{SaveQuestion()});
  EXPECT_EQ(Entries(), SavedAnd());
}

TEST_F(StoreTest, AFileCreatedAfterTheLoadIsAskedAbout) {
  Load();
  ASSERT_EQ(Loaded.from, LoadedFrom::NoFile);
  // There was no file at the load, so its mere presence now counts as a change.
  WriteFile("NORVANE.CFG", "SITE_ADDRESS 2:250/9\r\n");
  Answers answers({true, false});
  EXPECT_EQ(SaveConfiguration(answers.confirm()), SaveOutcome::KeptOtherVersion);
  EXPECT_EQ(answers.questions.back(), On(Event::ChangedByAnother));
  EXPECT_EQ(ReadFile("NORVANE.CFG"), "SITE_ADDRESS 2:250/9\r\n");
}

// The question names the file of the configuration, as CONFIG= gave it.
TEST_F(StoreTest, TheQuestionNamesTheFileItAsksAbout) {
  ConfigFileName = "TEST.CFG";
  // No TEST.CFG exists yet, so this load finds no file and the one written below is news to the
  // save.
  Load();
  TheConfig.SiteAddress = "2:250/2";
  WriteFile("TEST.CFG", "CHANGED\r\n");
  Answers answers({true, false});
  EXPECT_EQ(SaveConfiguration(answers.confirm()), SaveOutcome::KeptOtherVersion);
  // Has to stop the test on a wrong number, as both questions are read by index below.
  ASSERT_EQ(answers.questions.size(), 2u);
  EXPECT_EQ(answers.questions[0].path, PathOf("TEST.CFG"));
  EXPECT_EQ(answers.questions[1], (StoreEvent{Event::ChangedByAnother, PathOf("TEST.CFG")}));
}

// --- text from other machines ----------------------------------------------

TEST_F(StoreTest, KeywordTextWithCrLineEndsOrAByteOrderMarkIsImported) {
  // Lone CRs, a byte order mark with CR LF, and a mark with mixed line ends. In the third text the
  // byte 1A ends the input, so the IGNORE behind it must not add an account.
  const std::string texts[] = {
      "SITE_ADDRESS 2:250/7\rSITE_NAME Example.NET\rBAD_HANDLE root\r",
      "\xEF\xBB\xBFSITE_ADDRESS 2:250/7\r\nSITE_NAME Example.NET\r\nBAD_HANDLE root\r\n",
      "\xEF\xBB\xBFSITE_ADDRESS 2:250/7\nSITE_NAME Example.NET\rBAD_HANDLE root\r\n\x1AIGNORE x\r\n",
  };
  for (const std::string& text : texts) {
    WriteFile("NORVANE.CFG", text);
    Load();
    EXPECT_EQ(TheConfig.SiteAddress.View(), "2:250/7");
    EXPECT_EQ(TheConfig.Domain.View(), "example.net") << "no CR inside the value";
    EXPECT_EQ(TheConfig.BadHandles[0].View(), "ROOT");
    // Every text is loaded over the one before, so a count of 1 also shows that no entry was
    // carried over.
    EXPECT_EQ(TheConfig.BadHandleCount, 1);
    EXPECT_EQ(TheConfig.IgnoredAccountCount, 0);
  }
}

}  // namespace
}  // namespace config
