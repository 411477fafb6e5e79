// The commands that show changes before they are made, and one entry at a
// time: --dry-run, --diff, --check of a document, --add, --delete and the
// entry keys of --get and --set, as norvcfg runs them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/store.h"
#include "tests/unit/editor/text_commands_fixture.h"

namespace editor {
namespace {

// Each test starts from a record on disk with the domain board.example, six entries in
// restricted_site and none in ignored_account. The entry numbers in the expected lines, such as
// restricted_site.7 for an added one, rest on these counts.
class TextChanges : public TextCommands {
 protected:
  void SetUp() override {
    // The base comes first: it makes the scratch directory and sets dir_, which both Write and
    // Record use.
    TextCommands::SetUp();
    Write("NORVANE.CFG", Record());
  }
  // The configuration is as it was, and nothing else was written: the
  // file of the save lock stays where a command took the lock to save.
  void ExpectNothingWritten(bool locked = false) {
    // Record() builds the same bytes for the same directory and domain, so a fresh one can stand
    // for what SetUp wrote.
    EXPECT_EQ(Read("NORVANE.CFG"), Record());
    std::vector<std::string> expected = {"NORVANE.CFG"};
    // Entries() returns sorted names and "." sorts before "N", so the lock file belongs at the
    // front of the expected list.
    if (locked) expected.insert(expected.begin(), ".NORVANE.CFG.lock");
    EXPECT_EQ(Entries(), expected);
  }
};

TEST_F(TextChanges, ADryRunPrintsTheChangesASaveWouldMakeAndWritesNothing) {
  // The time of the last write is compared as well as the bytes, since a save that wrote the same
  // values again would leave the content equal.
  const auto before = fs::last_write_time(dir_ + "NORVANE.CFG");
  const std::pair<std::vector<std::string_view>, std::string> cases[] = {
      {{"--dry-run", "--set", "general.domain=new.example", "mailbox_remap.1.to=JOE"},
       "general.domain: 'board.example' -> 'new.example'\nmailbox_remap.1.to: 'SYSOP' -> 'JOE'\n"},
      {{"--add", "restricted_site", "site=FOO", "flag_override=B3", "--dry-run"},
       "restricted_site.7: added {site = 'FOO', flag_override = 'B3'}\n"},
      {{"--dry-run", "--delete", "restricted_site.2"},
       "restricted_site.2: deleted {site = 'GOPHER', flag_override = 'No'}\n"},
      // A change to the values the file holds already is none.
      {{"--dry-run", "--set", "general.domain=board.example"}, ""},
  };
  // Each row runs on the same untouched file, so a row that did save would also upset the rows
  // after it. The added entry is number 7 in its row because six are there already.
  for (const auto& [line, changes] : cases) {
    EXPECT_EQ(Run(line), kExitNormal) << output_.err;
    EXPECT_EQ(output_.out, changes);
    EXPECT_EQ(output_.err, "");
    ExpectNothingWritten();  // no save lock taken either: a dry run saves nothing
  }
  EXPECT_EQ(fs::last_write_time(dir_ + "NORVANE.CFG"), before);

  // The document comes after the loop because its file lies in the same directory:
  // ExpectNothingWritten, which lists the directory, would count it as something written. From
  // here on only the configuration's bytes are compared.
  Write("doc.toml", "[general]\ndomain = 'doc.example'\n");
  EXPECT_EQ(Run({"--dry-run", "--import", (dir_ + "doc.toml").c_str()}), kExitNormal);
  EXPECT_EQ(output_.out, "general.domain: 'board.example' -> 'doc.example'\n");
  EXPECT_EQ(Read("NORVANE.CFG"), Record());
}

// Beside the values, what the save would do to the file: make it, or write
// the record over a keyword text. Standard output keeps the lines of values.
TEST_F(TextChanges, ADryRunSaysWhenTheSaveWouldMakeTheFileOrReplaceAKeywordText) {
  // Without a file the changes are told against the built-in defaults, so the old value in the
  // expected line is the default domain yoursite.example and not that of the removed record.
  fs::remove(dir_ + "NORVANE.CFG");
  EXPECT_EQ(Run({"--dry-run", "--set", "general.domain=new.example"}), kExitNormal);
  EXPECT_EQ(output_.out, "general.domain: 'yoursite.example' -> 'new.example'\n");
  EXPECT_EQ(output_.err, "norvcfg: a save would create " + dir_ + "NORVANE.CFG\n");
  EXPECT_TRUE(Entries().empty());

  // Now the old value comes from the keyword text, and the note on standard error names the backup
  // that a real save would leave. The text itself must still be there afterwards.
  Write("NORVANE.CFG", "SITE_NAME old.example\n");
  EXPECT_EQ(Run({"--dry-run", "--set", "general.domain=new.example"}), kExitNormal);
  EXPECT_EQ(output_.out, "general.domain: 'old.example' -> 'new.example'\n");
  EXPECT_EQ(output_.err, "norvcfg: a save would write the record over the keyword text in " + dir_ +
                             "NORVANE.CFG (the old file kept as NORVANE.BAK)\n");
  EXPECT_EQ(Read("NORVANE.CFG"), "SITE_NAME old.example\n");

  // A record is replaced by a record: nothing to say but the values.
  Write("NORVANE.CFG", Record());
  EXPECT_EQ(Run({"--dry-run", "--set", "general.domain=new.example"}), kExitNormal);
  EXPECT_EQ(output_.err, "");
}

TEST_F(TextChanges, ADryRunThatIsRefusedSaysWhyAsTheCommandWould) {
  EXPECT_EQ(Run({"--dry-run", "--set", "general.domian=x"}), kExitUsage);
  EXPECT_EQ(output_.out, "");
  EXPECT_TRUE(Contains(output_.err, "norvcfg: general.domian: no such key; did you mean general.domain?\n"))
      << output_.err;
  // No lock file is expected, although a --set that is refused does leave one: the dry run takes
  // no lock, even on its way to an error.
  ExpectNothingWritten();
}

TEST_F(TextChanges, TheSameLinesAsTheSaveThatFollows) {
  ASSERT_EQ(Run({"--dry-run", "--add", "ignored_account", "name=SPAM"}), kExitNormal);
  // Run clears output_ before each command, so the preview is copied before the real --add
  // replaces it.
  const std::string preview = output_.out;
  ASSERT_EQ(Run({"--add", "ignored_account", "name=SPAM"}), kExitNormal) << output_.err;
  EXPECT_EQ(output_.out, "norvcfg: saved " + dir_ + "NORVANE.CFG\n");
  // Record() is the configuration before the entry was added. The diff therefore has to tell the
  // same entry as deleted, which ties the wording of --diff to that of --dry-run.
  Write("OLD.CFG", Record());
  ASSERT_EQ(Run({"--diff", (dir_ + "OLD.CFG").c_str()}), 1);
  // From the configuration to the old file: the other way round.
  EXPECT_EQ(preview, "ignored_account.1: added {name = 'SPAM'}\n");
  EXPECT_EQ(output_.out, "ignored_account.1: deleted {name = 'SPAM'}\n");
}

TEST_F(TextChanges, DiffComparesWithARecordADocumentOrAKeywordText) {
  Write("SAME.CFG", Record());
  // The exit code of --diff carries the answer: 0 for no difference, 1 for some, and 2, in the
  // next test, for a file that could not be compared.
  EXPECT_EQ(Run({"--diff", (dir_ + "SAME.CFG").c_str()}), 0);
  EXPECT_EQ(output_.out + output_.err, "");

  Write("OTHER.CFG", Record("other.example"));
  EXPECT_EQ(Run({"--diff", (dir_ + "OTHER.CFG").c_str()}), 1);
  EXPECT_EQ(output_.out, "general.domain: 'board.example' -> 'other.example'\n");

  // A document is the configuration with the document applied.
  Write("doc.toml", "[general]\ndomain = 'doc.example'\n");
  // Keys that the document does not name keep the configuration's values, so one line of
  // difference comes out and not one for each default.
  EXPECT_EQ(Run({"--diff", (dir_ + "doc.toml").c_str()}), 1);
  EXPECT_EQ(output_.out, "general.domain: 'board.example' -> 'doc.example'\n");
  ASSERT_EQ(Run({"--export", (dir_ + "export.toml").c_str()}), 0);
  EXPECT_EQ(Run({"--diff", (dir_ + "export.toml").c_str()}), 0) << output_.out;

  // A keyword text is the record the editor would build from it.
  Write("OLD.TXT", "SITE_NAME Old.Example\n");
  // The record built from a keyword text takes nothing from the present configuration: lists that
  // the text does not fill are empty, and their entries show as deleted. Only two of the many
  // lines are looked for. The domain is compared in small letters, as it would be stored.
  EXPECT_EQ(Run({"--diff", (dir_ + "OLD.TXT").c_str()}), 1);
  EXPECT_TRUE(Contains(output_.out, "general.domain: 'board.example' -> 'old.example'\n")) << output_.out;
  EXPECT_TRUE(Contains(output_.out, "restricted_site.1: deleted {site = 'LISTSERV', flag_override = 'No'}\n"));
  EXPECT_EQ(Read("NORVANE.CFG"), Record()) << "--diff writes nothing";
}

TEST_F(TextChanges, DiffOfAFileThatCannotBeReadIsTrouble) {
  EXPECT_EQ(Run({"--diff", (dir_ + "NONE.CFG").c_str()}), 2);
  EXPECT_TRUE(Contains(output_.err, "cannot read " + dir_ + "NONE.CFG: file not found")) << output_.err;
  // A hundred zero bytes are neither a record, by their size, nor a text, so the message gives
  // both sizes. The malformed document after it is named with line and column, as an import would
  // name it.
  Write("BAD.BIN", std::string(100, '\0'));
  EXPECT_EQ(Run({"--diff", (dir_ + "BAD.BIN").c_str()}), 2);
  EXPECT_TRUE(Contains(output_.err, "100 bytes, where a record has 24891")) << output_.err;
  Write("bad.toml", "[general]\ndomian = 'x'\n");
  EXPECT_EQ(Run({"--diff", (dir_ + "bad.toml").c_str()}), 2);
  EXPECT_TRUE(Contains(output_.err, dir_ + "bad.toml:2:1: general.domian: no such key")) << output_.err;
  EXPECT_EQ(output_.out, "");
}

TEST_F(TextChanges, ACheckOfAnExportSaysNothingAndOfABadDocumentEveryProblemAtItsLine) {
  ASSERT_EQ(Run({"--export", (dir_ + "board.toml").c_str()}), 0);
  EXPECT_EQ(Run({"--check", (dir_ + "board.toml").c_str()}), 0);
  EXPECT_EQ(output_.out + output_.err, "") << "not a keyword text: no unknown keywords";

  const std::string doc = dir_ + "doc.toml";
  // Both mistakes must be told in one run. An unknown key is placed at the key, column 1; a bad
  // value at the value, which in "max_length = 300" starts at column 14.
  Write("doc.toml", "[general]\nsite_adress = '1:1/1'\n[userid]\nmax_length = 300\n");
  EXPECT_EQ(Run({"--check", doc.c_str()}), kExitProblems);
  EXPECT_EQ(output_.out, doc + ":2:1: general.site_adress: no such key; did you mean general.site_address?\n" + doc +
                             ":4:14: userid.max_length: 300 is outside 0 to 255\n");

  // The document gives only the minimum; the maximum of 12 is the configuration's own. The problem
  // lies between two keys, so it is placed at the line of the table's header, without a column.
  Write("doc.toml", "[userid]\nmin_length = 15\n");
  EXPECT_EQ(Run({"--check", doc.c_str()}), kExitProblems);
  EXPECT_EQ(output_.out, doc + ":1: userid: min_length 15 is above max_length 12\n");
  EXPECT_EQ(Read("NORVANE.CFG"), Record()) << "--check writes nothing";
}

// The steps build on each other. Entries count from 1, so the added one is number 7; deleting the
// first moves the others down by one, GOPHER from 2 to 1, and leaves six, so number 7 is then
// refused.
TEST_F(TextChanges, EntriesOneByOne) {
  ASSERT_EQ(Run({"--get", "restricted_site.2"}), 0);
  EXPECT_EQ(output_.out, "{site = 'GOPHER', flag_override = 'No'}\n");
  ASSERT_EQ(Run({"--set", "restricted_site.2.flag_override=B3"}), 0) << output_.err;
  ASSERT_EQ(Run({"--get", "restricted_site.2.flag_override"}), 0);
  EXPECT_EQ(output_.out, "B3\n");
  ASSERT_EQ(Run({"--add", "restricted_site", "site=FOO"}), 0) << output_.err;
  ASSERT_EQ(Run({"--get", "restricted_site.7.site"}), 0);
  EXPECT_EQ(output_.out, "FOO\n");
  ASSERT_EQ(Run({"--delete", "restricted_site.1"}), 0) << output_.err;
  ASSERT_EQ(Run({"--get", "restricted_site.1.site"}), 0);
  EXPECT_EQ(output_.out, "GOPHER\n");
  EXPECT_EQ(Run({"--get", "restricted_site.7"}), kExitUsage);
  EXPECT_EQ(output_.err, "norvcfg: restricted_site.7: no such entry; restricted_site has 6 entries\n");
  EXPECT_EQ(output_.out, "");
}

TEST_F(TextChanges, RefusedEntriesNameWhyAndWriteNothing) {
  // A misspelt field of --add is named with the number the entry would have had, 7 after the six
  // present, although no such entry comes to be.
  const std::pair<std::vector<std::string_view>, std::string> cases[] = {
      {{"--set", "restricted_site.9.site=X"}, "restricted_site.9.site: no such entry; restricted_site has 6 entries"},
      {{"--delete", "ignored_account.1"}, "ignored_account.1: no such entry; ignored_account has no entries"},
      {{"--add", "restricted_site", "flag_override=B3"},
       "restricted_site: an entry without a site is not added (its screen's Ins adds none either)"},
      {{"--add", "restricted_site", "stie=FOO"}, "restricted_site.7.stie: no such key; did you mean restricted_site.7.site?"},
      {{"--add", "general.domain", "x"}, "general.domain: not a list; --add takes one such as restricted_site"},
      {{"--delete", "restricted_site"}, "restricted_site: not an entry of a list; --delete takes one such as restricted_site.3"},
  };
  for (const auto& [line, error] : cases) {
    EXPECT_EQ(Run(line), kExitUsage);
    EXPECT_EQ(output_.err, "norvcfg: " + error + "\nnorvcfg: nothing written to " + dir_ + "NORVANE.CFG\n");
    // A command that saves takes the lock before it loads, so the lock file is there even though
    // the command was then refused.
    ExpectNothingWritten(/*locked=*/true);
  }
}

TEST_F(TextChanges, AFullListNamesItsCapacity) {
  // The list starts empty and is filled to its ten places by ten separate saves. ASSERT stops at
  // the first that fails, as the refusal below means something only with a full list.
  for (int i = 1; i <= 10; ++i) {
    const std::string name = "name=E" + std::to_string(i);
    ASSERT_EQ(Run({"--add", "encoded_file_permission", name.c_str()}), 0) << output_.err;
  }
  // The file no longer equals Record() after the ten saves, so its bytes are kept here for the
  // comparison at the end.
  const std::string full = Read("NORVANE.CFG");
  EXPECT_EQ(Run({"--add", "encoded_file_permission", "name=ONE MORE"}), kExitUsage);
  EXPECT_TRUE(Contains(output_.err, "encoded_file_permission: the list is full: it holds 10 entries")) << output_.err;
  EXPECT_EQ(Read("NORVANE.CFG"), full);
}

}  // namespace
}  // namespace editor
