// The store's events in the words of the message box and of a line of
// standard error.
#include "editor/store_messages.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "config/store.h"

namespace editor_test {
namespace {

using config::Event;

// The file is named while the sentence fits the box (55 characters, with
// room for a Yes/No answer behind a question); a longer name gives way to
// fewer words.
TEST(BoxText, NamesTheFileWhileTheSentenceFitsTheMessageBox) {
  // One row of the table: file_name becomes both config::ConfigFileName and the last part of the
  // event's path, what picks the sentence, and text is the whole expected sentence. The trailing
  // blank of a question belongs to it and counts towards the limit.
  struct Case {
    std::string file_name;
    Event what;
    std::string text;
  };
  // The pairs of lengths sit on both sides of the limit. " was changed by another program.
  // Overwrite? " has 44 characters, so a name of 11 gives 55 and stays, while 12 would give 56 and
  // becomes "The file". " is read-only: changes cannot be saved" has 38: a name of 17 fits, one of
  // 18 does not. There the replacement is "The configuration", as "The configuration file" would
  // make 60.
  const Case cases[] = {
      {"NORVANE.CFG", Event::InUse, "NORVANE.CFG is in use by another program"},
      {"NORVANE.CFG", Event::Unreadable, "NORVANE.CFG cannot be read"},
      {"NORVANE.CFG", Event::ReadOnly, "NORVANE.CFG is read-only: changes cannot be saved"},
      {"NORVANE.CFG", Event::ChangedByAnother, "NORVANE.CFG was changed by another program. Overwrite? "},
      {"TEST.CFG", Event::ChangedByAnother, "TEST.CFG was changed by another program. Overwrite? "},
      {std::string(11, 'C'), Event::ChangedByAnother,
       std::string(11, 'C') + " was changed by another program. Overwrite? "},
      {std::string(12, 'C'), Event::ChangedByAnother, "The file was changed by another program. Overwrite? "},
      {std::string(17, 'R'), Event::ReadOnly, std::string(17, 'R') + " is read-only: changes cannot be saved"},
      {std::string(18, 'R'), Event::ReadOnly, "The configuration is read-only: changes cannot be saved"},
      {std::string(27, 'U'), Event::InUse, "The configuration file is in use by another program"},
      {std::string(41, 'N'), Event::Unreadable, "The configuration file cannot be read"},
  };
  // The name of the configuration is a global that other tests in the process read too, so its
  // value is kept here and put back after the loop.
  const std::string kept = std::exchange(config::ConfigFileName, "");
  for (const Case& c : cases) {
    config::ConfigFileName = c.file_name;
    const std::string text = editor::BoxText({c.what, "/srv/norvane/" + c.file_name});
    // EXPECT and not ASSERT: a failed ASSERT would return from the test at once and skip the line
    // that restores the global name.
    EXPECT_EQ(text, c.text) << c.file_name;
    EXPECT_LE(text.size(), 55u) << c.file_name;
  }
  config::ConfigFileName = kept;
}

TEST(BoxText, TheStoresOwnWordsStandAsTheyAre) {
  for (const std::string_view words : {"Creating new configuration", "Save changes? "}) {
    // The event is derived from the words, so that the loop needs no table of pairs: the words
    // that begin with "Save" belong to SaveChanges, the others to NewRecord. A third sentence in
    // the list would need a case of its own here.
    const Event what = words.starts_with("Save") ? Event::SaveChanges : Event::NewRecord;
    EXPECT_EQ(editor::BoxText({what, "/srv/norvane/NORVANE.CFG"}), words);
  }
}

// The cause of a failed save, in the system's words, with the question.
TEST(RetryQuestion, NamesTheCauseWhileItFits) {
  // failure is optional because a save can fail without an event that tells why; RetryQuestion
  // then has to find words without a name or a cause.
  struct Case {
    std::string file_name;
    std::optional<config::StoreEvent> failure;
    std::string question;
  };
  // The path stays the same in each row while file_name changes. The row with twenty L's expects
  // "The file", although NORVANE.CFG from the path would have fitted: the length that counts is
  // that of config::ConfigFileName.
  const std::string path = "/srv/norvane/NORVANE.CFG";
  // The words are dropped in steps. With EACCES the sentence has exactly 55 characters and stays
  // whole; with ENOSPC it would have 61, so the name goes and the cause stays. For an unreadable
  // file with ELOOP even "The file" would be too long with the cause, so the cause goes and the
  // name stays. An error of 0 means that there is no cause to name.
  const Case cases[] = {
      {"NORVANE.CFG", config::StoreEvent{Event::SaveFailed, path, EACCES},
       "NORVANE.CFG cannot be saved: Permission denied. Retry? "},
      {"NORVANE.CFG", config::StoreEvent{Event::SaveFailed, path, EFBIG},
       "NORVANE.CFG cannot be saved: File too large. Retry? "},
      {"NORVANE.CFG", config::StoreEvent{Event::SaveFailed, path, ENOSPC},
       "Cannot save: No space left on device. Retry? "},
      {"NORVANE.CFG", config::StoreEvent{Event::InUse, path},
       "NORVANE.CFG is in use by another program. Retry? "},
      {"NORVANE.CFG", config::StoreEvent{Event::UntrustedLink, path},
       "NORVANE.CFG is an untrusted link. Retry? "},
      {std::string(30, 'L'), config::StoreEvent{Event::UntrustedLink, path},
       "The configuration file is an untrusted link. Retry? "},
      {"NORVANE.CFG", config::StoreEvent{Event::SaveFailed, path, 0},
       "Cannot write the configuration file. Retry? "},
      // A load's failures.
      {"NORVANE.CFG", config::StoreEvent{Event::Unreadable, path, EACCES},
       "NORVANE.CFG cannot be read: Permission denied. Retry? "},
      {"NORVANE.CFG", config::StoreEvent{Event::Unreadable, path, EIO},
       "NORVANE.CFG cannot be read: Input/output error. Retry? "},
      {std::string(20, 'L'), config::StoreEvent{Event::Unreadable, path, EACCES},
       "The file cannot be read: Permission denied. Retry? "},
      {"NORVANE.CFG", config::StoreEvent{Event::Unreadable, path, ELOOP},
       "NORVANE.CFG cannot be read. Retry? "},  // the cause would not fit
      {"NORVANE.CFG", config::StoreEvent{Event::Unreadable, path, 0}, "NORVANE.CFG cannot be read. Retry? "},
      {"NORVANE.CFG", std::nullopt, "Cannot write the configuration file. Retry? "},
  };
  const std::string kept = std::exchange(config::ConfigFileName, "");
  for (const Case& c : cases) {
    config::ConfigFileName = c.file_name;
    const std::string question = editor::RetryQuestion(c.failure);
    EXPECT_EQ(question, c.question) << c.file_name;
    EXPECT_LE(question.size(), 55u) << c.file_name;
  }
  config::ConfigFileName = kept;
}

TEST(BoxText, TheLinesTheImportIgnoredAreCounted) {
  // A count of one takes the singular, "1 line was", and a greater one "lines were". The path is
  // handed over as with other events, but the sentence leaves the file out.
  EXPECT_EQ(editor::BoxText(
                {.what = Event::IgnoredLines, .path = "/srv/norvane/NORVANE.CFG", .count = 1}),
            "1 line was ignored: norvcfg --check lists them");
  const std::string many = editor::BoxText(
      {.what = Event::IgnoredLines, .path = "/srv/norvane/NORVANE.CFG", .count = 255});
  EXPECT_EQ(many, "255 lines were ignored: norvcfg --check lists them");
  EXPECT_LE(many.size(), 55u);
}

// The list is kept by hand: an event added to config::Event is covered by the test below only once
// it is added here as well.
constexpr Event kEveryEvent[] = {
    Event::NewRecord,    Event::InUse,          Event::Unreadable,     Event::ReadOnly,
    Event::IgnoredLines, Event::SaveChanges,    Event::ChangedByAnother, Event::WaitingForSave,
    Event::SaveFailed,   Event::UntrustedLink,  Event::BackupMade,     Event::RescueWritten,
    Event::RescueFailed,
};

// Whatever the names, every event has words for the box that fit it, and
// words for a line.
TEST(BoxText, EveryEventFitsTheBoxWhateverTheNames) {
  // Eighty characters are more than the box holds even before the first word of a sentence, so a
  // text that kept the name would fail the check of its length.
  const std::string kept = std::exchange(config::ConfigFileName, std::string(80, 'N'));
  const std::string path = "/srv/" + std::string(200, 'd') + "/" + std::string(80, 'N');
  for (const Event what : kEveryEvent) {
    // Error and count are filled in for each event, whether its sentence uses them or not, so that
    // one loop can serve them all. The message of ENAMETOOLONG is a cause that has to give way if
    // it does not fit.
    const config::StoreEvent event{.what = what, .path = path, .error = ENAMETOOLONG, .count = 255};
    const std::string box = editor::BoxText(event);
    EXPECT_FALSE(box.empty()) << static_cast<int>(what);
    EXPECT_LE(box.size(), editor::kBoxTextLimit) << box;
    EXPECT_FALSE(editor::LineText(event).empty()) << static_cast<int>(what);
  }
  config::ConfigFileName = kept;
}

// A line names the file by its whole path, and the cause in the system's
// words.
TEST(LineText, NamesTheFileByItsPath) {
  // The event is a member of the row, since the lines differ by its error, count and owner as well
  // as by its kind.
  struct Case {
    config::StoreEvent event;
    std::string line;
  };
  const std::string path = "/srv/norvane/NORVANE.CFG";
  // A field that a row leaves out keeps its default: SaveFailed without an error ends after the
  // path, with no colon and no cause. The count chooses between "1 line" and "3 lines", and owner
  // 0 is told as root. BackupMade names only the last part of its path, as the backup lies beside
  // the configuration.
  const Case cases[] = {
      {{Event::InUse, path}, path + " is in use by another program"},
      {{Event::WaitingForSave, path}, path + " is in use by another program"},
      {{Event::Unreadable, path, EACCES}, "cannot read " + path + ": Permission denied"},
      {{Event::ReadOnly, path}, path + " is read-only: changes cannot be saved"},
      {{.what = Event::IgnoredLines, .path = path, .count = 1},
       "1 line of the keyword text in " + path + " ignored: norvcfg --check lists them"},
      {{.what = Event::IgnoredLines, .path = path, .count = 3},
       "3 lines of the keyword text in " + path + " ignored: norvcfg --check lists them"},
      {{Event::ChangedByAnother, path}, path + " was changed by another program"},
      {{Event::SaveFailed, path, ENOSPC}, "cannot write " + path + ": No space left on device"},
      {{Event::SaveFailed, path}, "cannot write " + path},
      {{.what = Event::UntrustedLink, .path = path, .owner = 0},
       path + " is a symbolic link owned by root; a save follows a link only when this user or "
              "root owns it and no other user can write its directory"},
      {{Event::BackupMade, "/srv/norvane/NORVANE.BAK"}, "the old file kept as NORVANE.BAK"},
      {{Event::RescueFailed, "/root/NORVANE.CFG.save", EROFS},
       "no rescue copy could be written (/root/NORVANE.CFG.save: Read-only file system)"},
  };
  for (const Case& c : cases) EXPECT_EQ(editor::LineText(c.event), c.line);
}

// The words of a failed save, as the text commands and the last lines of
// the editor say them.
TEST(SaveFailureText, IsTheFailuresLineOrSaysTheFileCannotBeWritten) {
  // The directory is a global like the file name and is restored at the end. It ends in a slash,
  // as the fixture of the text commands sets it too. ConfigPath() must be called after this line,
  // or the expected path would hold the old directory.
  const std::string kept = std::exchange(config::ConfigDirectory, "/srv/norvane/");
  const std::string path = config::ConfigPath();
  EXPECT_EQ(editor::SaveFailureText(config::StoreEvent{Event::InUse, path}),
            path + " is in use by another program");
  EXPECT_EQ(editor::SaveFailureText(config::StoreEvent{Event::SaveFailed, path, EACCES}),
            "cannot write " + path + ": Permission denied");
  EXPECT_EQ(editor::SaveFailureText(std::nullopt), "cannot write " + path);
  // NotLoadedText is the same line with "; nothing done" behind it, for a command that stopped
  // before it changed anything. The cause, where there is one, stands before those words.
  EXPECT_EQ(editor::NotLoadedText(config::StoreEvent{Event::InUse, path}),
            path + " is in use by another program; nothing done");
  EXPECT_EQ(editor::NotLoadedText(config::StoreEvent{Event::Unreadable, path, EACCES}),
            "cannot read " + path + ": Permission denied; nothing done");
  EXPECT_EQ(editor::SavedText(""), "saved " + path);
  EXPECT_EQ(editor::SavedText("/srv/norvane/NORVANE.BAK"),
            "saved " + path + " (the old file kept as NORVANE.BAK)");
  config::ConfigDirectory = kept;
}

}  // namespace
}  // namespace editor_test
