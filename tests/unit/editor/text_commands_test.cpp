// The text commands on a configuration in a scratch directory: what they
// print on which stream, their exit codes, and the file they leave.
#include "editor/text_commands.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "config/store.h"
#include "base/files.h"
#include "platform/clock.h"
#include "platform/replace_lock.h"
#include "tests/unit/base/file_fixture.h"
#include "tests/unit/editor/text_commands_fixture.h"

namespace editor {
namespace {

// The way there and back must be a fixed point: the values read from the export equal the stored
// ones, so the import finds nothing to save and leaves both the bytes and the time of the file.
TEST_F(TextCommands, AnExportImportedBackChangesNothingAndSaysSo) {
  Write("NORVANE.CFG", Record());
  ASSERT_EQ(Run({"--export"}), 0) << output_.err;
  EXPECT_EQ(output_.err, "");
  // A copy, as the next Run clears output_.
  const std::string document = output_.out;
  EXPECT_TRUE(Contains(document, "# norvcfg 3.0 (Norvane Setup): " + dir_ + "NORVANE.CFG\n")) << document;
  EXPECT_TRUE(Contains(document, "domain = 'board.example'\n"));

  Write("board.toml", document);
  const auto before = fs::last_write_time(dir_ + "NORVANE.CFG");
  ASSERT_EQ(Run({"--import", (dir_ + "board.toml").c_str()}), 0) << output_.err;
  EXPECT_EQ(output_.out, "norvcfg: " + dir_ + "NORVANE.CFG holds these values already; nothing written\n");
  EXPECT_EQ(Read("NORVANE.CFG"), Record());
  EXPECT_EQ(fs::last_write_time(dir_ + "NORVANE.CFG"), before);
}

TEST_F(TextCommands, TheRevisionIsExportedAsStoredAndRaisedOnlyByASaveThatWrites) {
  std::string record = Record();
  // The record is changed as raw bytes at the field's offset, low byte first: 2329 is 0x0919,
  // stored as 19 09.
  const std::size_t revision = offsetof(config::ConfigRecord, RecordRevision);
  record[revision] = static_cast<char>(2329 & 0xFF);
  record[revision + 1] = static_cast<char>(2329 >> 8);
  Write("NORVANE.CFG", record);
  ASSERT_EQ(Run({"--get", "revision"}), 0);
  EXPECT_EQ(output_.out, "2329\n");
  ASSERT_EQ(Run({"--export"}), 0);
  EXPECT_TRUE(Contains(output_.out, "\nrevision = 2329\n")) << output_.out;

  Write("board.toml", output_.out);
  // The document names the old revision and the file holds it, so nothing differs. Were the
  // revision raised before the comparison, this import would count as a change and write the file.
  ASSERT_EQ(Run({"--import", (dir_ + "board.toml").c_str()}), 0) << output_.err;
  EXPECT_EQ(output_.out, "norvcfg: " + dir_ + "NORVANE.CFG holds these values already; nothing written\n");
  EXPECT_EQ(Read("NORVANE.CFG"), record);

  ASSERT_EQ(Run({"--set", "options.set_direct=true"}), 0) << output_.err;
  const std::string saved = Read("NORVANE.CFG");
  // The bytes go through uint8_t first because plain char may be signed: 2510 is 0x09CE, and the
  // low byte CE would otherwise turn negative and set the high bits of the sum. The shift binds
  // tighter than the |.
  EXPECT_EQ(static_cast<std::uint8_t>(saved[revision]) | static_cast<std::uint8_t>(saved[revision + 1]) << 8, 2510);
  EXPECT_EQ(saved[offsetof(config::ConfigRecord, SetDirect)], 1);
}

TEST_F(TextCommands, ExportToAFileAndIntoAnEmptyDirectory) {
  // There is no configuration yet. The export then writes the defaults and says so in a comment
  // line, instead of failing.
  ASSERT_EQ(Run({"--export", (dir_ + "out.toml").c_str()}), 0) << output_.err;
  EXPECT_EQ(output_.out, "");
  EXPECT_TRUE(Contains(Read("out.toml"), "# There is no such file: these are the built-in defaults.\n"));
  // The defaults' lists are there, counted as their save counts them.
  EXPECT_TRUE(Contains(Read("out.toml"), "[[restricted_site]]\nsite = 'LISTSERV'\n"));
  EXPECT_EQ(Entries(), std::vector<std::string>{"out.toml"}) << "the export writes no configuration";

  // The directories on the way are not made for the export: a missing one is a failed write with
  // kExitNotDone, not an error of usage.
  EXPECT_EQ(Run({"--export", (dir_ + "no/such/dir.toml").c_str()}), kExitNotDone);
  EXPECT_TRUE(Contains(output_.err, "cannot write " + dir_ + "no/such/dir.toml")) << output_.err;
}

TEST_F(TextCommands, AnImportIntoAnEmptyDirectoryWritesTheRecord) {
  // A domain other than the default's, so that the import has something to carry over into the new
  // file.
  Write("NORVANE.CFG", Record("first.example"));
  ASSERT_EQ(Run({"--export"}), 0);
  const std::string document = output_.out;
  Write("board.toml", document);
  // The file goes only after the export was taken from it. The import then starts from the
  // defaults, and the document has to bring back each value that differs from them.
  fs::remove(dir_ + "NORVANE.CFG");
  ASSERT_EQ(Run({"--import", (dir_ + "board.toml").c_str()}), 0) << output_.err;
  EXPECT_EQ(output_.out, "norvcfg: saved " + dir_ + "NORVANE.CFG\n");
  // Every meaningful byte: the bytes behind a text's length are not.
  ASSERT_EQ(Run({"--export"}), 0);
  EXPECT_EQ(output_.out, document);
}

TEST_F(TextCommands, SetAndGetOneValue) {
  Write("NORVANE.CFG", Record());
  // Two values in one command are one save, told by one line.
  ASSERT_EQ(Run({"--set", "general.domain=example.org", "options.set_direct=true"}), 0) << output_.err;
  EXPECT_EQ(output_.out, "norvcfg: saved " + dir_ + "NORVANE.CFG\n");
  ASSERT_EQ(Run({"--get", "general.domain"}), 0);
  EXPECT_EQ(output_.out, "example.org\n");
  ASSERT_EQ(Run({"--get", "options.set_direct"}), 0);
  EXPECT_EQ(output_.out, "true\n");
  // A misspelt key is an error of usage, told on standard error alone, so that a script reading
  // standard output does not take the message for a value.
  EXPECT_EQ(Run({"--get", "general.domian"}), kExitUsage);
  EXPECT_TRUE(Contains(output_.err, "general.domian: no such key")) << output_.err;
  EXPECT_EQ(output_.out, "");
}

TEST_F(TextCommands, AnImportOntoAKeywordTextKeepsItAsTheBackup) {
  // The second keyword is unknown, which makes the one ignored line in the message. The lines end
  // in CR LF so that the comparison with the backup also shows that the old bytes are kept as they
  // were.
  const std::string text = "SITE_ADDRESS 2:250/7\r\nSITENAME x\r\n";
  Write("NORVANE.CFG", text);
  ASSERT_EQ(Run({"--set", "general.domain=example.org"}), 0) << output_.err;
  EXPECT_TRUE(Contains(output_.err, "1 line of the keyword text in " + dir_ + "NORVANE.CFG ignored")) << output_.err;
  // Said as the editor says it at its end.
  EXPECT_EQ(output_.out, "norvcfg: saved " + dir_ + "NORVANE.CFG (the old file kept as NORVANE.BAK)\n");
  EXPECT_EQ(Read("NORVANE.BAK"), text);
  // What replaced the text is a binary record of the fixed size, not a longer text.
  EXPECT_EQ(Read("NORVANE.CFG").size(), config::kRecordSize);
}

// A document that an import must turn down. The name also becomes the last part of the test's
// name, where GoogleTest takes only letters, digits and underscores. The message starts with
// doc.toml, since the test puts the scratch directory in front of it.
struct RefusedDocument {
  const char* name;
  std::string document;
  std::string message;  // a part of standard error
};

// GoogleTest finds this function by the type of its argument and uses it to show the parameter.
// Without it the report would hold a dump of the struct's bytes.
void PrintTo(const RefusedDocument& c, std::ostream* os) { *os << c.name; }

// The fixture of the commands joined with the parameter, so each document gets a scratch directory
// of its own.
class RefusedDocuments : public TextCommands, public ::testing::WithParamInterface<RefusedDocument> {};

TEST_P(RefusedDocuments, NameThePlaceAndLeaveTheFileAsItWas) {
  Write("NORVANE.CFG", Record());
  Write("doc.toml", GetParam().document);
  // One bad key or value refuses the whole document: the exit code is that of wrong usage, and no
  // part of it is stored.
  EXPECT_EQ(Run({"--import", (dir_ + "doc.toml").c_str()}), kExitUsage);
  EXPECT_TRUE(Contains(output_.err, "norvcfg: " + dir_ + GetParam().message)) << output_.err;
  EXPECT_TRUE(Contains(output_.err, "nothing written to " + dir_ + "NORVANE.CFG")) << output_.err;
  EXPECT_EQ(output_.out, "");
  EXPECT_EQ(Read("NORVANE.CFG"), Record());
  // The lock a save takes before its load stays, as after any save.
  EXPECT_EQ(Entries(), (std::vector<std::string>{".NORVANE.CFG.lock", "NORVANE.CFG", "doc.toml"}));
}

// The columns point at what is wrong. In the list that is too long the first entry starts at
// column 14; nine entries take 9 columns each with their comma and blank, the tenth takes 10, so
// column 105 is the eleventh entry, the first without a place. For the number and the choice it is
// the start of the value, such as column 9 behind "posts = ".
INSTANTIATE_TEST_SUITE_P(
    Kinds, RefusedDocuments,
    ::testing::Values(
        RefusedDocument{"NotToml", "[general\n", "doc.toml:1:9: not TOML: "},
        RefusedDocument{"UnknownKey", "[general]\nsite_adress = '2:250/1'\n",
                        "doc.toml:2:1: general.site_adress: no such key"},
        RefusedDocument{"NumberOutOfRange", "[posting_limits]\nposts = 70000\n",
                        "doc.toml:2:9: posting_limits.posts: 70000 is outside 0 to 65535"},
        RefusedDocument{"NotAChoice", "[paths]\nlog_file_type = 'Verbose'\n",
                        "doc.toml:2:17: paths.log_file_type: 'Verbose' is none of Norm, Full"},
        RefusedDocument{"ListTooLong",
                        "[general]\nsite_akas = ['1:1/1', '1:1/2', '1:1/3', '1:1/4', '1:1/5', '1:1/6', '1:1/7', "
                        "'1:1/8', '1:1/9', '1:1/10', '1:1/11']\n",
                        "doc.toml:2:105: general.site_akas: 11 entries, more than the 10 its table holds"}),
    [](const ::testing::TestParamInfo<RefusedDocument>& info) { return std::string(info.param.name); });

TEST_F(TextCommands, ARefusedSetNamesItsKey) {
  Write("NORVANE.CFG", Record());
  // Told without file and line, as the value came from the command line; the key alone says where
  // to look.
  EXPECT_EQ(Run({"--set", "userid.max_length=300"}), kExitUsage);
  EXPECT_TRUE(Contains(output_.err, "norvcfg: userid.max_length: 300 is outside 0 to 255\n")) << output_.err;
  EXPECT_EQ(Read("NORVANE.CFG"), Record());
}

TEST_F(TextCommands, ValuesAreStoredAsTheirScreensStoreThemAndEachOtherwiseIsTold) {
  Write("NORVANE.CFG", Record());
  // Only values that are stored differently are told. The domain goes to small letters and the
  // path to capitals with a closing backslash; the site address is stored as given and so is not
  // mentioned.
  ASSERT_EQ(Run({"--set", "general.domain=FIDO.Example.NET", "paths.netmail_path=m:\\fd\\netmail",
                 "general.site_address=2:280/777"}),
            0);
  EXPECT_EQ(output_.err, "norvcfg: general.domain: stored as 'fido.example.net'\n"
                         "norvcfg: paths.netmail_path: stored as 'M:\\FD\\NETMAIL\\'\n");
  EXPECT_EQ(output_.out, "norvcfg: saved " + dir_ + "NORVANE.CFG\n");
  // Setting the site address also sets the first entry of site_akas, as the editor does when the
  // screen is closed. The --check that follows would name the two if they differed.
  ASSERT_EQ(Run({"--get", "general.site_akas"}), 0);
  EXPECT_EQ(output_.out, "[\n  '2:280/777',\n]\n");
  ASSERT_EQ(Run({"--check"}), 0) << output_.out;

  // From a document the same notice also carries the place of the value: "domain = " takes nine
  // columns, so the value starts at 2:10.
  Write("doc.toml", "[general]\ndomain = 'Board.Example'\n");
  ASSERT_EQ(Run({"--import", (dir_ + "doc.toml").c_str()}), 0);
  EXPECT_EQ(output_.err, "norvcfg: " + dir_ + "doc.toml:2:10: general.domain: stored as 'board.example'\n");
}

TEST_F(TextCommands, ATextPastItsFieldAndAFlagThatIsNoneAreStoredAsTheirScreensStoreThemAndTold) {
  Write("NORVANE.CFG", Record());
  // The field holds 23 characters: the address is cut after the thirteenth digit behind the dot,
  // and the shortened form is also what reaches site_akas.
  Write("doc.toml", "[general]\nsite_address = '2:250/100.12345678901234567'\n");
  ASSERT_EQ(Run({"--import", (dir_ + "doc.toml").c_str()}), 0) << output_.err;
  EXPECT_EQ(output_.err, "norvcfg: " + dir_ + "doc.toml:2:16: general.site_address: stored as '2:250/100.1234567890123'\n");
  EXPECT_EQ(output_.out, "norvcfg: saved " + dir_ + "NORVANE.CFG\n");
  ASSERT_EQ(Run({"--get", "general.site_akas"}), 0);
  EXPECT_EQ(output_.out, "[\n  '2:250/100.1234567890123',\n]\n");

  // A valid flag is stored first, so that the "No" read back below comes from the refused flag E9
  // and not from the default.
  ASSERT_EQ(Run({"--set", "userid.selected_flag=B3"}), 0) << output_.err;
  // Fifty letters for a field of 43: the text is both put into small letters and cut, and one
  // notice tells the result of the two.
  const std::string long_domain = "general.domain=" + std::string(50, 'D');
  ASSERT_EQ(Run({"--set", "userid.selected_flag=E9", long_domain}), 0);
  EXPECT_EQ(output_.err, "norvcfg: userid.selected_flag: stored as 'No'\n"
                         "norvcfg: general.domain: stored as '" + std::string(43, 'd') + "'\n");
  ASSERT_EQ(Run({"--get", "userid.selected_flag"}), 0);
  EXPECT_EQ(output_.out, "No\n");

  // A check of the document names the same values as stored, not refused.
  Write("long.toml", "[general]\nserver_name = '" + std::string(30, 'x') + "'\n[userid]\nselected_flag = 'E9'\n");
  // The saves above changed the file, so the check is compared with these bytes and not with
  // Record().
  const std::string saved = Read("NORVANE.CFG");
  // The same treatment that an import only mentions counts as a problem here, so the exit code is
  // kExitProblems although an import would go through.
  EXPECT_EQ(Run({"--check", (dir_ + "long.toml").c_str()}), kExitProblems);
  EXPECT_EQ(output_.out, dir_ + "long.toml:2:15: general.server_name: stored by its screen as '" +
                             std::string(25, 'x') + "'\n" + dir_ +
                             "long.toml:4:17: userid.selected_flag: stored by its screen as 'No'\n");
  EXPECT_EQ(output_.err, "");
  EXPECT_EQ(Read("NORVANE.CFG"), saved) << "a check writes nothing";
}

TEST_F(TextCommands, ACheckNamesWhatTheScreensWouldStoreOtherwise) {
  config::ConfigRecord r{};
  // The bytes are copied into a typed record, so that fields can be set directly. That goes round
  // the screens and --set, which would put the values into their stored form, and leaves in the
  // file what the check has to find.
  std::memcpy(&r, Record().data(), config::kRecordSize);
  r.NetmailPath = "m:\\fd\\netmail";
  r.UucpAddress = "2:/4713";
  r.UucpSecondary = "2:280/2:280";
  r.LogFile = "/srv/norvane/NORVANE.LOG";
  // The first entry of site_akas should follow the site address, which the defaults set to
  // 2:250/100. With another address in it, the check tells what closing the screen would do.
  r.SiteAkas[0] = "2:250/9";
  Write("NORVANE.CFG", std::string(reinterpret_cast<const char*>(&r), config::kRecordSize));
  EXPECT_EQ(Run({"--check"}), kExitProblems);
  const std::string name = dir_ + "NORVANE.CFG: ";
  // The order is that of the keys in the document, general before paths, not that of the
  // assignments above. For the second address the line also shows what the editor would make of
  // it: the second colon is dropped, 2:280/2:280 becomes 2:280/2280.
  EXPECT_EQ(output_.out,
            name + "general.uucp_address: not a whole address: no net\n" + name +
                "general.uucp_secondary: not a whole address: a \":\", \"/\" or \".\" twice (the editor makes it "
                "2:280/2280)\n" +
                name + "general.site_akas.1: closing General information sets it to the site address '2:250/100'\n" +
                name + "paths.netmail_path: stored by its screen as 'M:\\FD\\NETMAIL\\'\n" + name +
                "paths.log_file: stored by its screen as '/SRV/NORVANE/NORVANE.LOG', a path of this machine: the "
                "gateway wants its own DOS path there (C:\\NORVANE\\NORVANE.LOG)\n");
}

TEST_F(TextCommands, ACheckOfADocumentTellsWhatAnImportWouldStoreAndRefuse) {
  Write("NORVANE.CFG", Record());
  Write("good.toml", "[general]\ndomain = 'board.example'\n");
  EXPECT_EQ(Run({"--check", (dir_ + "good.toml").c_str()}), 0);
  EXPECT_EQ(output_.out + output_.err, "");

  // The document mixes two kinds of finding: values that their screens would store otherwise, and
  // faults of the resulting configuration, the address without a net and the minimum above the
  // configuration's maximum of 12.
  Write("board.toml", "[general]\ndomain = 'Board.Example'\nuucp_address = '2:/4713'\n"
                      "[paths]\nnetmail_path = 'm:\\fd\\netmail'\nlog_file = '/srv/norvane/x.log'\n"
                      "[userid]\nmin_length = 15\n");
  EXPECT_EQ(Run({"--check", (dir_ + "board.toml").c_str()}), kExitProblems);
  const std::string name = dir_ + "board.toml";
  EXPECT_EQ(output_.out,
            name + ":2:10: general.domain: stored by its screen as 'board.example'\n" + name +
                ":5:16: paths.netmail_path: stored by its screen as 'M:\\FD\\NETMAIL\\'\n" + name +
                ":6:12: paths.log_file: stored by its screen as '/SRV/NORVANE/X.LOG', a path of this machine: the "
                "gateway wants its own DOS path there (C:\\NORVANE\\NORVANE.LOG)\n" +
                name + ":3: general.uucp_address: not a whole address: no net\n" + name +
                ":7: userid: min_length 15 is above max_length 12\n");
  EXPECT_EQ(output_.err, "");

  // With an unknown key the check reports what an import would refuse, here with the nearest key
  // as a suggestion.
  Write("bad.toml", "[general]\nsite_adress = '2:250/1'\n");
  EXPECT_EQ(Run({"--check", (dir_ + "bad.toml").c_str()}), kExitProblems);
  EXPECT_EQ(output_.out,
            dir_ + "bad.toml:2:1: general.site_adress: no such key; did you mean general.site_address?\n");
  EXPECT_EQ(Read("NORVANE.CFG"), Record()) << "a check writes nothing";
}

TEST_F(TextCommands, ATableGivenAValueAndThenAKeyIsRefused) {
  Write("NORVANE.CFG", Record());
  // The two arguments contradict each other whichever is applied first. The command refuses them
  // instead of letting the later one win, and the message names the key that came second.
  EXPECT_EQ(Run({"--set", "general=1", "general.domain=x"}), kExitUsage);
  EXPECT_EQ(output_.err, "norvcfg: general.domain: general is set whole and by its keys: set one or the other\n"
                         "norvcfg: nothing written to " + dir_ + "NORVANE.CFG\n");
  // An empty list counts as a whole value too, even for a table that has keys.
  EXPECT_EQ(Run({"--set", "posting_limits=[]", "posting_limits.posts=2"}), kExitUsage);
  EXPECT_TRUE(Contains(output_.err, "posting_limits.posts: posting_limits is set whole")) << output_.err;
  EXPECT_EQ(Read("NORVANE.CFG"), Record());
}

TEST_F(TextCommands, ACheckIsSilentOnAGoodFileAndListsTheProblemsOfABadOne) {
  Write("NORVANE.CFG", Record());
  EXPECT_EQ(Run({"--check"}), 0);
  EXPECT_EQ(output_.out + output_.err, "") << "nothing for cron to mail";

  std::string record = Record();
  // The bytes are set in the raw record, as the commands would not store such values. A switch may
  // hold 0 or 1 only, so 5 is told with the number itself.
  record[offsetof(config::ConfigRecord, SetDirect)] = 5;
  // One byte gives two problems: 30 is outside the field's own range and also above the maximum of
  // 12 that the record holds. Both are expected, the range first.
  record[offsetof(config::ConfigRecord, MinHandleLength)] = 30;
  Write("NORVANE.CFG", record);
  EXPECT_EQ(Run({"--check"}), kExitProblems);
  const std::string name = dir_ + "NORVANE.CFG: ";
  EXPECT_EQ(output_.out, name + "options.set_direct: 5 is neither No (0) nor Yes (1)\n" + name +
                             "userid.min_length: 30 is outside 2 to 20\n" + name +
                             "userid: min_length 30 is above max_length 12\n");

  Write("OLD.CFG", "SITE_ADDRESS 2:250/7\nSITE_NAME\tx\nUPDATE " + std::string(90, 'P') + "\n");
  EXPECT_EQ(Run({"--check", (dir_ + "OLD.CFG").c_str()}), kExitProblems);
  EXPECT_EQ(output_.out, dir_ + "OLD.CFG: line 2: a tab after SITE_NAME, where a blank must stand; the line is ignored\n" +
                             dir_ + "OLD.CFG: line 3: UPDATE: the path is cut to 80 characters\n");

  // A file that cannot be read has an exit code other than that of a file with problems, so a
  // script can tell the two apart.
  EXPECT_EQ(Run({"--check", (dir_ + "NONE.CFG").c_str()}), kExitUnreadable);
  EXPECT_TRUE(Contains(output_.err, "cannot read " + dir_ + "NONE.CFG: file not found")) << output_.err;
}

TEST_F(TextCommands, AFileHeldByAnotherProgramIsNeitherExportedNorReplaced) {
  Write("NORVANE.CFG", Record());
  // The holder is a process of its own, which opens the file and denies sharing to others.
  // holding() has to be checked first: without the hold the export would simply succeed.
  files_test::HoldingChild child(dir_ + "NORVANE.CFG", platform::OpenKind::Existing, base::ShareReadWriteDenyAll);
  ASSERT_TRUE(child.holding());
  EXPECT_EQ(Run({"--export"}), kExitNotDone);
  EXPECT_EQ(output_.out, "") << "no defaults in place of the file";
  // Two lines: the first says that the command waited, the second that it gave up. The wait runs
  // on the fixture's FakeClock.
  EXPECT_EQ(output_.err, "norvcfg: " + dir_ + "NORVANE.CFG is in use by another program; waiting\n"
                         "norvcfg: " + dir_ + "NORVANE.CFG is in use by another program; nothing done\n");
  EXPECT_EQ(Run({"--set", "general.domain=x.example"}), kExitNotDone);
  child.Release();
  EXPECT_EQ(Read("NORVANE.CFG"), Record());
  // The lock file comes from the --set, which takes it before the load that failed. The export
  // alone would have left none.
  EXPECT_EQ(Entries(), (std::vector<std::string>{".NORVANE.CFG.lock", "NORVANE.CFG"}));
}

// Another saver in a child process: it holds the save lock until told to
// save, then writes its own version of the file (as the store would, under
// the lock) and lets go.
class OtherSaver {
 public:
  // Two pipes keep the processes in step: over ready_ the child reports whether it has the lock,
  // over go_ it gets its order. If a pipe cannot be made, no child is started and holding() stays
  // false, so the test stops at its ASSERT.
  OtherSaver(const std::string& path, std::string version) {
    if (pipe(ready_) != 0 || pipe(go_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      platform::ReplaceLock lock;
      // Both conditions are needed for a 1: that the call went well, and that the lock is in fact
      // held afterwards.
      const char held = lock.TryTake(path) == platform::kIoOk && lock.Held() ? 1 : 0;
      (void)!write(ready_[1], &held, 1);
      char byte;
      // The child stops here until a byte comes: 's' saves, another byte only ends it. It keeps
      // its own copy of the pipe's write end, so closing the parent's end would not wake it; the
      // order has to be written.
      if (read(go_[0], &byte, 1) == 1 && byte == 's') {
        // The stream is a temporary that closes at the end of this statement, so the version is
        // complete on disk before the rename. The rename puts it in place in one step, and a
        // reader sees either the old file or the new one.
        std::ofstream(path + ".new", std::ios::binary) << version;
        std::rename((path + ".new").c_str(), path.c_str());
      }
      // _exit, not exit or return: the child is a copy of the test program and must neither go on
      // with the tests nor run its exit handlers and flush its buffers a second time.
      _exit(0);
    }
    // This read waits for the child's report, so the constructor does not return before the lock
    // is taken or was refused. A child that died early gives no byte and counts as not holding.
    char held = 0;
    holding_ = read(ready_[0], &held, 1) == 1 && held == 1;
  }
  // Ends a child that is still waiting, without a save. After SaveAndLetGo there is nothing left
  // to do, as LetGo has cleared pid_.
  ~OtherSaver() { LetGo('g'); }
  bool holding() const { return holding_; }
  // Saves its version, then lets go of the lock.
  void SaveAndLetGo() { LetGo('s'); }

 private:
  void LetGo(char how) {
    if (pid_ <= 0) return;
    (void)!write(go_[1], &how, 1);
    // Waiting for the end of the child, not only sending the byte, makes sure that its version is
    // in place and its lock gone when the caller goes on.
    waitpid(pid_, nullptr, 0);
    // Marks the child as gone, so that a second call, from the destructor, neither writes to
    // closed descriptors nor waits for a process that is no longer there.
    pid_ = -1;
    for (int fd : {ready_[0], ready_[1], go_[0], go_[1]}) close(fd);
  }
  pid_t pid_ = -1;
  int ready_[2] = {-1, -1}, go_[2] = {-1, -1};
  bool holding_ = false;
};

// A --set waits for a save under way before it loads, so that it changes
// the version that save wrote: both changes are kept, and nothing is
// refused as changed by another program. The wait that ended well is no
// news on standard error.
TEST_F(TextCommands, ASetTakesTheSaveLockBeforeItLoadsAndKeepsTheOtherSave) {
  Write("NORVANE.CFG", Record());
  const std::string theirs = Record("theirs.example");
  // This clock calls on_pause at each pause and counts them, so the test decides at which try the
  // other save ends. It stands in for the fixture's clock until the end of the test.
  files_test::CountingClock clock;
  platform::ScopedClock use(&clock);
  OtherSaver other(dir_ + "NORVANE.CFG", theirs);
  ASSERT_TRUE(other.holding());
  // The command runs in this thread, so the callback is the only chance to act while it waits. At
  // the second pause the other saver finishes, and the next try gets the lock.
  clock.on_pause = [&](int pause) {
    if (pause == 2) other.SaveAndLetGo();
  };
  ASSERT_EQ(Run({"--set", "options.set_direct=true"}), kExitNormal) << output_.err;
  EXPECT_EQ(clock.PauseCount(), 2) << "it waited for the other save";
  EXPECT_EQ(output_.err, "");
  EXPECT_EQ(output_.out, "norvcfg: saved " + dir_ + "NORVANE.CFG\n");
  // The expected file is their version with one byte changed. Their revision is the current one
  // already, so the save alters nothing else. A --set that loaded before it had the lock would
  // bring back board.example here.
  std::string both = theirs;
  both[offsetof(config::ConfigRecord, SetDirect)] = 1;
  EXPECT_EQ(Read("NORVANE.CFG"), both) << "their domain and our switch";
}

// Held past the retries, the lock of another save is told: the line of the
// wait, then the failure, and the file is as it was.
TEST_F(TextCommands, ASaveLockHeldPastTheRetriesIsToldWithItsWait) {
  Write("NORVANE.CFG", Record());
  // This saver is never told to save, so its version is not used; it holds the lock until the
  // destructor ends it after the last check.
  OtherSaver other(dir_ + "NORVANE.CFG", "");
  ASSERT_TRUE(other.holding());
  EXPECT_EQ(Run({"--set", "options.set_direct=true"}), kExitNotDone);
  const std::string path = dir_ + "NORVANE.CFG";
  EXPECT_EQ(output_.err, "norvcfg: " + path + " is in use by another program; waiting\n"
                         "norvcfg: " + path + " is in use by another program; nothing done\n");
  // The retries are counted on the fixture's fake clock. A change to the number of tries or to
  // their pauses shows up here.
  EXPECT_EQ(clock_.Pauses().size(), 26u);
  EXPECT_EQ(Read("NORVANE.CFG"), Record());
}

// A file that another program holds open for a while, waited for at the
// load: a wait that ended well is no news either.
TEST_F(TextCommands, AFileHeldOnlyForAWhileIsNoNews) {
  Write("NORVANE.CFG", Record());
  files_test::CountingClock clock;
  platform::ScopedClock use(&clock);
  // Held by a pointer so that the callback can end it in the middle of the command; a plain local
  // object would hold the file until the end of the test.
  auto child = std::make_unique<files_test::HoldingChild>(dir_ + "NORVANE.CFG", platform::OpenKind::Existing,
                                                          base::ShareReadWriteDenyAll);
  ASSERT_TRUE(child->holding());
  clock.on_pause = [&](int pause) {
    // The third pause is the last: the try after it finds the file free, which is why the count
    // below is exactly 3.
    if (pause == 3) child.reset();
  };
  ASSERT_EQ(Run({"--get", "general.domain"}), kExitNormal) << output_.err;
  EXPECT_EQ(clock.PauseCount(), 3);
  EXPECT_EQ(output_.out, "board.example\n");
  EXPECT_EQ(output_.err, "") << "nothing for cron to mail";
}

TEST_F(TextCommands, AFailedSaveIsToldAndTheFileStays) {
  Write("NORVANE.CFG", Record());
  // A file-size limit below the record's size makes the write fail.
  const int status = files_test::RunWithFileSizeLimit(1000, [this] {
    const int code = Run({"--set", "general.domain=x.example"});
    // The outcome comes back as a status: 0 only if both the exit code and the message are right,
    // 1 otherwise. The test checks the status and the untouched file outside the limit.
    return code == kExitNotDone && Contains(output_.err, "cannot write " + dir_ + "NORVANE.CFG") ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(Read("NORVANE.CFG"), Record());
}

// ---- FILE as a descriptor or a stream ------------------------------------------

// A pipe whose ends the test holds; its buffer takes a whole document.
struct Pipe {
  Pipe() { EXPECT_EQ(pipe2(fds, O_CLOEXEC), 0); }
  ~Pipe() {
    CloseWriteEnd();
    if (fds[0] >= 0) close(fds[0]);
  }
  // /dev/fd/N names a descriptor that this process has open, which is how a shell passes a pipe to
  // a command that wants a file name.
  std::string ReadEnd() const { return "/dev/fd/" + std::to_string(fds[0]); }
  std::string WriteEnd() const { return "/dev/fd/" + std::to_string(fds[1]); }
  // The bytes are written before there is a reader, so they must fit the pipe's buffer, or the
  // write would block. The write end is then closed, as a reader sees the end of the data only
  // when no writer is left.
  void Put(std::string_view bytes) {
    EXPECT_EQ(write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    CloseWriteEnd();
  }
  // The write end is closed first: with it open, the last read would wait for more data and not
  // return.
  std::string TakeAll() {
    CloseWriteEnd();
    std::string all;
    char buffer[4096];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<std::size_t>(got));
    return all;
  }
  void CloseWriteEnd() {
    if (fds[1] >= 0) close(fds[1]);
    // The -1 makes a second call harmless; Put and TakeAll close the end, and the destructor calls
    // this again.
    fds[1] = -1;
  }
  int fds[2] = {-1, -1};
};

TEST_F(TextCommands, AnExportGoesToTheDescriptorOrStreamItNames) {
  Write("NORVANE.CFG", Record());
  ASSERT_EQ(Run({"--export"}), 0);
  // The plain export serves as the measure: each of the other ways out must yield the same bytes.
  const std::string document = output_.out;

  // /dev/stdout is standard output itself, as "-" is.
  ASSERT_EQ(Run({"--export", "/dev/stdout"}), 0) << output_.err;
  EXPECT_EQ(output_.out, document);
  Pipe pipe;
  const std::string write_end = pipe.WriteEnd();
  ASSERT_EQ(Run({"--export", write_end}), 0) << output_.err;
  EXPECT_EQ(output_.out, "");
  EXPECT_EQ(pipe.TakeAll(), document);
  ASSERT_EQ(Run({"--export", "/dev/null"}), 0) << output_.err;
  EXPECT_EQ(output_.out + output_.err, "");

  // A named pipe, read by the test (which holds it open for writing too, so
  // that neither open waits).
  ASSERT_EQ(mkfifo((dir_ + "fifo").c_str(), 0600), 0);
  const int fifo = open((dir_ + "fifo").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(fifo, 0);
  ASSERT_EQ(Run({"--export", (dir_ + "fifo").c_str()}), 0) << output_.err;
  // Exactly the document's length is read, not up to the end: the test itself has the named pipe
  // open for writing, so an end would never come.
  std::string through_fifo(document.size(), '\0');
  EXPECT_EQ(read(fifo, through_fifo.data(), through_fifo.size()), static_cast<ssize_t>(document.size()));
  close(fifo);
  EXPECT_EQ(through_fifo, document);
  EXPECT_EQ(Read("NORVANE.CFG"), Record()) << "nothing but the document is written";

  // /dev/full can be opened but refuses each write with ENOSPC, so this reaches the failure of the
  // write and not that of the open.
  EXPECT_EQ(Run({"--export", "/dev/full"}), kExitNotDone);
  EXPECT_EQ(output_.err, "norvcfg: cannot write /dev/full: No space left on device\n");
}

TEST_F(TextCommands, AnImportReadsTheDescriptorOrStreamItNames) {
  Write("NORVANE.CFG", Record("first.example"));
  ASSERT_EQ(Run({"--export"}), 0);
  std::string document = output_.out;
  // 15 is the length of 'first.example' with its quotes. The longer name shows that the import
  // takes the changed document and not a remembered one.
  document.replace(document.find("'first.example'"), 15, "'second.example'");

  Pipe pipe;
  // The whole document is in the pipe, and its write end closed, before the command starts: both
  // run in this thread, so nobody could feed the pipe while the import reads.
  pipe.Put(document);
  const std::string read_end = pipe.ReadEnd();
  ASSERT_EQ(Run({"--import", read_end}), 0) << output_.err;
  EXPECT_EQ(output_.out, "norvcfg: saved " + dir_ + "NORVANE.CFG\n");
  ASSERT_EQ(Run({"--get", "general.domain"}), 0);
  EXPECT_EQ(output_.out, "second.example\n");

  // /dev/null is an empty document: nothing changes.
  ASSERT_EQ(Run({"--import", "/dev/null"}), 0) << output_.err;
  EXPECT_EQ(output_.out, "norvcfg: " + dir_ + "NORVANE.CFG holds these values already; nothing written\n");

  // A named pipe that another program writes into once it is opened.
  document.replace(document.find("'second.example'"), 16, "'third.example'");
  ASSERT_EQ(mkfifo((dir_ + "fifo").c_str(), 0600), 0);
  // The writer needs a thread of its own, since opening a named pipe for writing waits until
  // another side opens it for reading, and that is the import below.
  std::thread writer([&] {
    const int fifo = open((dir_ + "fifo").c_str(), O_WRONLY | O_CLOEXEC);
    if (fifo < 0) return;
    EXPECT_EQ(write(fifo, document.data(), document.size()), static_cast<ssize_t>(document.size()));
    close(fifo);
  });
  const int imported = Run({"--import", (dir_ + "fifo").c_str()});
  // The join comes before the ASSERT, and the result is kept for it: a failed ASSERT returns from
  // the test, and destroying a thread that was not joined ends the whole program.
  writer.join();
  ASSERT_EQ(imported, 0) << output_.err;
  ASSERT_EQ(Run({"--get", "general.domain"}), 0);
  EXPECT_EQ(output_.out, "third.example\n");
}

// What --check and --diff read from a descriptor is read once: a keyword
// text is the record built from the bytes read, not from the descriptor
// read again. In out, "@" stands for the name of the descriptor.
TEST_F(TextCommands, ACheckAndADiffReadTheDescriptorOrStreamTheyNameOnce) {
  Write("NORVANE.CFG", Record());
  Write("OLD.TXT", "SITE_NAME Old.Example\n");
  // The diff against a real file is made first and is the expected output for the same text read
  // from a pipe.
  ASSERT_EQ(Run({"--diff", (dir_ + "OLD.TXT").c_str()}), 1) << output_.err;
  const std::string diff_of_the_file = output_.out;
  ASSERT_TRUE(Contains(diff_of_the_file, "general.domain: 'board.example' -> 'old.example'\n")) << diff_of_the_file;
  // The rows cover the kinds of content the commands tell apart: a record, a keyword text, bytes
  // that are neither, and a document. The label appears only in the trace of a failure.
  const struct {
    const char* command;
    const char* label;
    std::string bytes;
    int status;
    std::string out;
  } cases[] = {
      {"--check", "a good record", Record(), kExitNormal, ""},
      {"--check", "a keyword text", "SITE_ADDRESS 2:250/7\r\nSITENAME x\r\n", kExitProblems,
       "@: line 2: unknown keyword SITENAME; the line is ignored\n"},
      {"--check", "binary bytes of another size", std::string(100, '\0'), kExitProblems,
       "@: file: 100 bytes, where a record has 24891; the editor would read it as a keyword text\n"},
      {"--check", "a document", "[general]\ndomian = 'x'\n", kExitProblems,
       "@:2:1: general.domian: no such key; did you mean general.domain?\n"},
      {"--diff", "a keyword text", "SITE_NAME Old.Example\n", 1, diff_of_the_file},
      {"--diff", "the record itself", Record(), 0, ""},
      {"--diff", "a document", "[general]\ndomain = 'doc.example'\n", 1,
       "general.domain: 'board.example' -> 'doc.example'\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " of " + c.label);
    Pipe pipe;
    // What is read from a pipe is gone, so a command that opened the descriptor again for a
    // keyword text would find it empty, and the output would differ from the expected one.
    pipe.Put(c.bytes);
    const std::string read_end = pipe.ReadEnd();
    EXPECT_EQ(Run({c.command, read_end}), c.status) << output_.err;
    std::string out = c.out;
    // The number of the descriptor is known only now, so the "@" is replaced here. Once is enough,
    // as the expected outputs hold at most one.
    if (const std::size_t at = out.find('@'); at != std::string::npos) out.replace(at, 1, read_end);
    EXPECT_EQ(output_.out, out);
    EXPECT_EQ(output_.err, "");
  }
  EXPECT_EQ(Run({"--check", "/dev/null"}), kExitNormal) << output_.err;
  EXPECT_EQ(output_.out + output_.err, "");
}

TEST_F(TextCommands, AnExportOverTheConfigurationOrItsBackupIsRefusedAndWritesNothing) {
  Write("NORVANE.CFG", Record());
  Write("NORVANE.BAK", "the file a save replaced");
  // The links are other names for the same files: a comparison of paths would let them pass, so
  // the refusal has to look at which file a name leads to. The message gives the name as typed
  // and, in brackets, the file it stands for.
  fs::create_symlink(dir_ + "NORVANE.CFG", dir_ + "link.toml");
  fs::create_hard_link(dir_ + "NORVANE.BAK", dir_ + "second-name.toml");
  const struct {
    std::string file;
    std::string said;
  } cases[] = {
      {dir_ + "NORVANE.CFG", dir_ + "NORVANE.CFG is the configuration itself (" + dir_ + "NORVANE.CFG)"},
      {dir_ + "link.toml", dir_ + "link.toml is the configuration itself (" + dir_ + "NORVANE.CFG)"},
      {dir_ + "NORVANE.BAK", dir_ + "NORVANE.BAK is the backup of the configuration (" + dir_ + "NORVANE.BAK)"},
      {dir_ + "second-name.toml",
       dir_ + "second-name.toml is the backup of the configuration (" + dir_ + "NORVANE.BAK)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Run({"--export", c.file}), kExitUsage) << c.file;
    EXPECT_EQ(output_.err, "norvcfg: " + c.said + "; nothing written\n");
    EXPECT_EQ(output_.out, "");
  }
  // Standard output that is the configuration (an append: >>) is refused too.
  const int config = open((dir_ + "NORVANE.CFG").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  ASSERT_GE(config, 0);
  const std::string descriptor = "/dev/fd/" + std::to_string(config);
  EXPECT_EQ(Run({"--export", descriptor}), kExitUsage);
  close(config);
  EXPECT_EQ(output_.err, "norvcfg: " + descriptor + " is the configuration itself (" + dir_ +
                             "NORVANE.CFG); nothing written\n");
  EXPECT_EQ(Read("NORVANE.CFG"), Record());
  EXPECT_EQ(Read("NORVANE.BAK"), "the file a save replaced");

  // Under -config=, the configuration and the backup are its own.
  config::ConfigFileName = "TEST.CFG";
  // The same path that was refused above is now an ordinary file, and the export may replace it.
  // The name needs no restoring, since SetUp sets it anew for each test of this fixture.
  ASSERT_EQ(Run({"--export", (dir_ + "NORVANE.CFG").c_str()}), 0) << output_.err;
  EXPECT_TRUE(Contains(Read("NORVANE.CFG"), "# norvcfg 3.0")) << "another file than the configuration";
}

// ---- The document's keys --------------------------------------------------------

TEST_F(TextCommands, KeysListsTheDocumentsKeysAndChoicesTheWordsOfOne) {
  ASSERT_EQ(Run({"--keys"}), 0);
  EXPECT_EQ(output_.err, "");
  const std::string keys = output_.out;
  // The line breaks around a key make it match a whole line: without them "general" would also be
  // found inside "general.domain". In the list N stands for the number of an entry.
  for (const char* key : {"revision\n", "\ngeneral\n", "\ngeneral.domain\n", "\nposting_limits.posts\n",
                          "\nrestricted_site\n", "\nrestricted_site.N\n", "\nrestricted_site.N.flag_override\n",
                          "\nuserid.bad_handles\n", "\nuserid.bad_handles.N\n"})
    EXPECT_TRUE(Contains(keys, key)) << key;
  EXPECT_EQ(Entries(), std::vector<std::string>{}) << "--keys reads and writes no file";

  // A number is accepted in the place of N, and entry 7 need not exist: there is no configuration
  // here, and the words belong to the key and not to an entry.
  ASSERT_EQ(Run({"--choices", "infobot_response.7.type"}), 0);
  EXPECT_EQ(output_.out, "Return\nReply and forward\nRun\nDelay run\n");
  ASSERT_EQ(Run({"--choices", "options.cache_tables"}), 0);
  EXPECT_EQ(output_.out, "true\nfalse\n");
  // A key that takes free text has no words to offer. That is a normal end with no output, unlike
  // the misspelt key below, which is an error of usage.
  ASSERT_EQ(Run({"--choices", "general.domain"}), 0);
  EXPECT_EQ(output_.out + output_.err, "");
  EXPECT_EQ(Run({"--choices", "general.domian"}), kExitUsage);
  EXPECT_EQ(output_.err, "norvcfg: general.domian: no such key in the configuration (norvcfg --keys lists them)\n");
}

}  // namespace
}  // namespace editor
