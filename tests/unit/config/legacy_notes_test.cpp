// What the keyword import says it ignored and cut: one note for an ignored
// line, one for each value cut, and nothing that changes what it stores.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "config/legacy_import.h"
#include "store_fixture.h"
#include "support.h"

namespace config {
namespace {

using testing::SameRecord;

// The notes are compared as a whole list, so their order and number count as well as their
// contents.
struct NoteCase {
  std::string line;
  LegacyNotes notes;  // their line numbers 0
};

// The line number stays 0 because ApplyLegacyLine sees one line and not its place in a file. What
// number holds depends on the issue: the length kept for a cut value or line, the stored result
// for a cut number, the capacity for a full table.
LegacyNote Note(LegacyIssue issue, std::string keyword, std::string subject = {}, long number = 0) {
  return LegacyNote{0, issue, std::move(keyword), std::move(subject), number};
}

// Five characters more than a trigger holds. It must stay above kNoteCases, whose initialiser uses
// it: objects in one source file are initialised in the order they are defined.
const std::string kLongTrigger(40, 'T');

// A tab is blamed only if the word before it is a known keyword; otherwise the keyword is simply
// unknown. One line can bring several notes in order: IGNORE with 130 letters is 137 characters
// long, is cut to 128, and its remaining 121 letters are then cut to 35.
const NoteCase kNoteCases[] = {
    // Nothing to say.
    {"SITE_ADDRESS 2:250/100", {}},
    {"", {}},
    {"; a comment", {}},
    {"# another comment", {}},
    {"  ", {}},
    {"RESPOND HELP ?HELP.TXT Help on the server", {}},
    // Ignored lines.
    {"SITENAME yoursite.example", {Note(LegacyIssue::UnknownKeyword, "SITENAME", "SITENAME")}},
    {"SITE_NAME\tyoursite.example", {Note(LegacyIssue::TabAfterKeyword, "SITE_NAME", "SITE_NAME")}},
    {"FOO\tBAR", {Note(LegacyIssue::UnknownKeyword, "FOO", "FOO")}},
    {"BAD_HANDLE", {Note(LegacyIssue::NothingToAdd, "BAD_HANDLE")}},
    {"REMAP ROOT SYSOP", {Note(LegacyIssue::NoSlash, "REMAP")}},
    {"USERS TEXT C:\\RA", {Note(LegacyIssue::UnknownFormat, "USERS", "TEXT")}},
    {"SITE_BASE SQUISH M:\\BASE", {Note(LegacyIssue::UnknownFormat, "SITE_BASE", "SQUISH")}},
    {"OPTION NO_SUCH", {Note(LegacyIssue::UnknownOption, "OPTION", "NO_SUCH")}},
    // A value too long for the table's entry, in a line ignored for a full
    // table, tells only why the line is ignored (below, with a full table).
    // Cuts.
    {"RESPOND " + kLongTrigger + " FILE", {Note(LegacyIssue::ValueCut, "RESPOND", "trigger", 35)}},
    {"TABLE LONGNAME1 *X", {Note(LegacyIssue::ValueCut, "TABLE", "name", 8)}},
    {"LIMIT 70000 -1",
     {Note(LegacyIssue::NumberCut, "LIMIT", "70000", 4464), Note(LegacyIssue::NumberCut, "LIMIT", "-1", 65535)}},
    {"MAX_HANDLE_LENGTH 300", {Note(LegacyIssue::NumberCut, "MAX_HANDLE_LENGTH", "300", 44)}},
    {"LOG C:\\NORVANE\\NORVANE LOG.TXT", {Note(LegacyIssue::WordsDropped, "LOG", "LOG.TXT")}},
    {"RESTRICT LISTSERV\tB3", {Note(LegacyIssue::TabInValue, "RESTRICT")}},
    {"IGNORE " + std::string(130, 'X'),
     {Note(LegacyIssue::LineCut, "IGNORE", {}, 128), Note(LegacyIssue::ValueCut, "IGNORE", "name", 35)}},
};

TEST(LegacyNotes, SayWhatEachLineLoses) {
  for (const NoteCase& c : kNoteCases) {
    ConfigRecord record{};
    LegacyNotes notes;
    ApplyLegacyLine(record, c.line, &notes);
    EXPECT_EQ(notes, c.notes) << c.line;
  }
}

TEST(LegacyNotes, AFullTableIgnoresTheLineAndSaysNothingOfItsValues) {
  ConfigRecord record{};
  // Ten lines fill the table, so the next one is refused before its overlong value and extra words
  // matter. The single note carries the capacity, 10.
  for (int i = 0; i < 10; ++i) ApplyLegacyLine(record, "PROCESS 2:250/" + std::to_string(i));
  LegacyNotes notes;
  ApplyLegacyLine(record, "PROCESS " + std::string(30, '1') + " and more", &notes);
  EXPECT_EQ(notes, LegacyNotes{Note(LegacyIssue::TableFull, "PROCESS", {}, 10)});
  EXPECT_EQ(IgnoredLines(notes), 1);
}

TEST(LegacyNotes, NeverChangeWhatTheImportStores) {
  // The fixed seed gives the same numbers on every run, so a failure can be repeated.
  std::mt19937 rng(3);
  std::vector<std::string> lines;
  for (const NoteCase& c : kNoteCases) lines.push_back(c.line);
  const char* keywords[] = {"TABLE", "RESPOND", "MERGE", "REMAP", "IGNORE", "LIMIT", "OPTION", "USERS", "FOO"};
  for (int i = 0; i < 300; ++i) {
    std::string line = keywords[rng() % std::size(keywords)];
    const int words = static_cast<int>(rng() % 6);
    // Words have 0 to 49 characters and about one separator in four is a tab. Five words can
    // therefore pass the 128-character limit, and empty words leave runs of separators.
    for (int w = 0; w < words; ++w) line += (rng() % 4 == 0 ? "\t" : " ") + std::string(rng() % 50, 'a' + rng() % 26);
    lines.push_back(line);
  }
  // Both records take the same lines in the same order, so their tables fill together and the
  // refusal of full tables is compared too. Checking after each line names the first one that
  // differs.
  ConfigRecord told{}, silent{};
  LegacyNotes notes;
  for (const std::string& line : lines) {
    ApplyLegacyLine(told, line, &notes);
    ApplyLegacyLine(silent, line);
    ASSERT_TRUE(SameRecord(told, silent)) << line;
  }
  // Without any note, the comparison above would have shown nothing about the effect of writing
  // them.
  EXPECT_FALSE(notes.empty());
}

using LegacyText = testing::StoreTest;

TEST_F(LegacyText, NotesCarryTheirLineNumbersAndTheLoadTellsTheIgnoredLines) {
  WriteFile("NORVANE.CFG",
            "SITE_ADDRESS 2:250/100\r\nSITENAME x\r\n\r\nRESPOND " + kLongTrigger + " F\r\nREMAP A B\r\n");
  ConfigRecord record{};
  LegacyNotes notes;
  ASSERT_TRUE(ReadLegacyText(PathOf("NORVANE.CFG"), record, &notes));
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_EQ(notes[0].line, 2);
  EXPECT_EQ(notes[1].line, 4);
  EXPECT_EQ(notes[1].issue, LegacyIssue::ValueCut);
  EXPECT_EQ(notes[2].line, 5);
  EXPECT_EQ(IgnoredLines(notes), 2);

  Load();
  const StoreEvent ignored{.what = Event::IgnoredLines, .path = PathOf("NORVANE.CFG"), .count = 2};
  EXPECT_EQ(notices_, (std::vector<StoreEvent>{Creating(), ignored}));
}

// A text that cannot be read whole says why: the open's result, or the
// read's when the open went through.
TEST_F(LegacyText, ReadingTellsHowFarItCame) {
  WriteFile("OLD.CFG", "SITE_ADDRESS 2:250/100\r\n");
  std::filesystem::create_directory(PathOf("DIR.CFG"));
  struct Case {
    std::string path;
    int result;
  };
  const Case cases[] = {
      {PathOf("OLD.CFG"), platform::kIoOk},
      {PathOf("NONE.CFG"), platform::kIoFileNotFound},
      {PathOf("DIR.CFG"), platform::kIoAccessDenied},
      // The process's own memory file opens, and reading it from its start
      // fails with an I/O error.
      {"/proc/self/mem", platform::kIoErrnoBase + EIO},
  };
  for (const Case& c : cases) {
    ConfigRecord record{};
    const LegacyTextRead read = ReadLegacyText(c.path, record);
    EXPECT_EQ(read.result, c.result) << c.path;
    EXPECT_EQ(static_cast<bool>(read), c.result == platform::kIoOk) << c.path;
  }
}

TEST_F(LegacyText, ALongLineIsStoredAsItsFirst128Characters) {
  // Read one character further than a line takes, the import still stores
  // what it always stored.
  const std::string value(140, 'A');
  // Behind "UPDATE " 121 of the 140 letters fall within the first 128 characters, still more than
  // the 80 the entry holds. The entry's size therefore decides what is stored, as it does with 35
  // for IGNORE.
  WriteFile("NORVANE.CFG", "UPDATE " + value + "\n");
  Load();
  EXPECT_EQ(TheConfig.UpdateSemaphores[0].View(), value.substr(0, 80));
  WriteFile("NORVANE.CFG", "IGNORE " + value + "\n");
  Load();
  EXPECT_EQ(TheConfig.IgnoredAccounts[0].View(), value.substr(0, 35));
  EXPECT_EQ(notices_, std::vector<StoreEvent>{Creating()}) << "a cut is no ignored line";
}

}  // namespace
}  // namespace config
