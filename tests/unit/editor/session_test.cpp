// The store's events in the words of the message box.
#include "editor/session.h"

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
TEST(ScreenText, NamesTheFileWhileTheSentenceFitsTheMessageBox) {
  // One row of the table: the file's name, the event to word, and the exact text expected for
  // them.
  struct Case {
    std::string file_name;
    Event what;
    std::string text;
  };
  // The rows sit on both sides of the limit. " was changed by another program. Overwrite? " has 44
  // characters, so a name of 11 gives exactly 55 and stays, while one of 12 gives 56 and becomes
  // "The file". " is read-only: changes cannot be saved" has 38, so 17 fits and 18 does not.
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
  // The name is global to the program, so it is set aside here and put back after the loop. The
  // checks between are EXPECTs, which do not return early, so the restoring line is reached even
  // when a row fails.
  const std::string kept = std::exchange(config::ConfigFileName, "");
  for (const Case& c : cases) {
    config::ConfigFileName = c.file_name;
    const std::string text = editor::ScreenText({c.what, "/srv/norvane/" + c.file_name});
    EXPECT_EQ(text, c.text) << c.file_name;
    // Guards the table itself: an expected text typed too long would pass the comparison above but
    // not this one.
    EXPECT_LE(text.size(), 55u) << c.file_name;
  }
  config::ConfigFileName = kept;
}

// An event that brings its own words gets them back unchanged, down to the blank after "Save
// changes? ".
TEST(ScreenText, TheStoresOwnWordsStandAsTheyAre) {
  for (const std::string_view words : {"Creating new configuration", "Save changes? "}) {
    const Event what = words.starts_with("Save") ? Event::SaveChanges : Event::NewRecord;
    EXPECT_EQ(editor::ScreenText({what, "/srv/norvane/NORVANE.CFG", 0, words}), words);
  }
}

// The cause of a failed save, in the system's words, with the question.
TEST(RetryQuestion, NamesTheCauseWhileItFits) {
  // The failure is optional because a save can fail with no event to tell why; that row expects
  // the general question.
  struct Case {
    std::string file_name;
    std::optional<config::StoreEvent> failure;
    std::string question;
  };
  const std::string path = "/srv/norvane/NORVANE.CFG";
  // "Permission denied" makes 11 + 18 + 17 + 9 = 55 characters with the name and just fits. "No
  // space left on device" would make 61, so the name is dropped and the cause kept. An error
  // number of 0 gives no cause to name and falls back to the same words as no event.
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
      {"NORVANE.CFG", std::nullopt, "Cannot write the configuration file. Retry? "},
  };
  const std::string kept = std::exchange(config::ConfigFileName, "");
  for (const Case& c : cases) {
    // The question takes its name from here and not from the event's path: the row of 30 letters
    // keeps the short path, yet expects the wording without a name.
    config::ConfigFileName = c.file_name;
    const std::string question = editor::RetryQuestion(c.failure);
    EXPECT_EQ(question, c.question) << c.file_name;
    EXPECT_LE(question.size(), 55u) << c.file_name;
  }
  config::ConfigFileName = kept;
}

// One line takes "line was", more take "lines were"; the count of 255 also shows that three digits
// stay within the 55 characters.
TEST(ScreenText, TheLinesTheImportIgnoredAreCounted) {
  EXPECT_EQ(editor::ScreenText(
                {.what = Event::IgnoredLines, .path = "/srv/norvane/NORVANE.CFG", .count = 1}),
            "1 line was ignored: norvcfg --check lists them");
  const std::string many = editor::ScreenText(
      {.what = Event::IgnoredLines, .path = "/srv/norvane/NORVANE.CFG", .count = 255});
  EXPECT_EQ(many, "255 lines were ignored: norvcfg --check lists them");
  EXPECT_LE(many.size(), 55u);
}

}  // namespace
}  // namespace editor_test
