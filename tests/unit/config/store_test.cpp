/*
 * Drives loading, keyword-text import, saving and path lookup of the configuration record against
 * real files in a test directory. A typical test writes a file, calls Load to fill the globals
 * TheConfig and Loaded, perhaps edits the record, then calls Save with the answer the question is
 * to get. Events raised on the way are compared through notices_ and questions_, and the bytes on
 * disk against a record built separately. Tests of failing saves fork a child that limits file
 * size or holds the file. The path tests work on the globals ConfigDirectory and ConfigFileName,
 * so several end by resolving an empty argument to put the default name back.
 */
#include "config/store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "config/defaults.h"
#include "config/legacy_import.h"
#include "config/table.h"
#include "base/crc32.h"
#include "base/files.h"
#include "platform/dos_file.h"
#include "store_fixture.h"
#include "support.h"

namespace config {
namespace {

using testing::BytesOf;
using testing::RecordBytes;
using testing::SameRecord;
using testing::StoreTest;
using testing::WriteConfiguration;


// Starts from the same all-ones value as the store's own snapshot, so the result can be compared
// directly with Loaded.LoadSnapshot after a load that changed nothing.
std::uint32_t CrcOf(const ConfigRecord& r) { return base::Crc32(&r, kRecordSize, 0xFFFFFFFF); }

// A record as the gateway's own file might hold it: every byte set, so the
// bytes behind each short string's length are not zero, some length bytes
// above their field's capacity, exact counts and a current revision.
ConfigRecord StrayBytesRecord() {
  ConfigRecord r;
  // The bytes run 7, 38, 69 and so on; as 31 is odd, the pattern passes through all 256 values
  // before it repeats, so shifted or swapped bytes show up in a comparison.
  for (std::size_t i = 0; i < kRecordSize; ++i) BytesOf(r)[i] = static_cast<std::uint8_t>(i * 31 + 7);
  r.SiteAddress.length = 3;
  r.Domain.length = 200;
  r.Tables[3].Name.length = 0;
  r.RecordRevision = 2600;
  // Must follow the length changes above, because the counts depend on which names are empty. A
  // save recounts too, so with exact counts here an unedited record comes back byte for byte.
  RecountTables(r);
  return r;
}

// Builds the record that a load without a file should give. The counts stay zero, as they do after
// such a load; a comparison with a saved file needs RecountTables first.
ConfigRecord NewDefaultRecord() {
  ConfigRecord r{};
  ApplyDefaults(r, ConfigDirectory);  // the log beside the configuration
  CorrectHandleLengths(r);
  r.RecordRevision = kCurrentRevision;
  return r;
}

// Fills up with line feeds, which the keyword reader sees as empty lines, so the size changes but
// not the settings. A text longer than size would be cut.
std::string TextPaddedTo(std::string text, std::size_t size) {
  text.resize(size, '\n');
  return text;
}

TEST_F(StoreTest, AMissingFileGivesTheDefaultsWithZeroCounts) {
  Load();
  EXPECT_EQ(notices_, std::vector<StoreEvent>{Creating()});
  EXPECT_TRUE(SameRecord(TheConfig, NewDefaultRecord()));
  EXPECT_EQ(TheConfig.UpdateSemaphoreCount + TheConfig.SiteAkaCount + TheConfig.RestrictedSiteCount, 0);
  // No stored bytes exist to take a CRC of, so the snapshot keeps its all-ones value, and the next
  // save treats the record as unsaved.
  EXPECT_EQ(Loaded.LoadSnapshot, 0xFFFFFFFFu);
  EXPECT_TRUE(Entries().empty()) << "loading writes nothing";
}

TEST_F(StoreTest, SavingTheDefaultsWritesTheRecountedRecord) {
  Load();
  EXPECT_EQ(Save(true), SaveOutcome::Written);
  EXPECT_EQ(questions_, std::vector<StoreEvent>{SaveQuestion()});
  EXPECT_EQ(Entries(), SavedAnd());

  const std::string file = ReadFile("NORVANE.CFG");
  ASSERT_EQ(file.size(), kRecordSize);
  struct Count { std::size_t offset; int value; };
  // Offsets are written as numbers rather than taken with offsetof, so a field that moves in the
  // struct fails here instead of moving the test along with it. The eleven rows cover the counts
  // of all eleven tables.
  const Count counts[] = {
      {935, 2}, {1176, 1}, {10378, 6}, {19729, 2}, {12647, 2},                 // the filled tables
      {8477, 0}, {11279, 0}, {11640, 0}, {12121, 0}, {18648, 0}, {23880, 0},  // the empty ones
  };
  // The cast keeps a byte of 128 or more from turning negative where char is signed.
  for (const Count& c : counts) EXPECT_EQ(static_cast<std::uint8_t>(file[c.offset]), c.value) << c.offset;

  ConfigRecord expected = NewDefaultRecord();
  RecountTables(expected);
  EXPECT_EQ(file, RecordBytes(expected));
  // What was written is the new snapshot.
  EXPECT_EQ(Save(true), SaveOutcome::NothingToSave);
  // Empty although the first save asked: questions_ holds just what the latest Save asked.
  EXPECT_TRUE(questions_.empty());
}

// An empty file differs from a missing one: it is imported as a text without lines, so no defaults
// are applied. The only bytes set are the corrected minimum handle length and the revision.
TEST_F(StoreTest, AnEmptyFileGivesAZeroRecordWithoutDefaults) {
  WriteFile("NORVANE.CFG", "");
  Load();
  EXPECT_EQ(notices_, std::vector<StoreEvent>{Creating()});
  ConfigRecord expected{};
  expected.MinHandleLength = 1;
  expected.RecordRevision = 2510;
  EXPECT_TRUE(SameRecord(TheConfig, expected));
  EXPECT_EQ(TheConfig.MaxHandleLength, 0);
}

TEST_F(StoreTest, ATextWithNothingUsableGivesAZeroRecord) {
  WriteFile("NORVANE.CFG", "; old configuration\r\n\r\n# nothing here\r\nUNKNOWN_SETTING 5\r\n");
  Load();
  ConfigRecord expected{};
  expected.MinHandleLength = 1;
  expected.RecordRevision = 2510;
  EXPECT_TRUE(SameRecord(TheConfig, expected));
}

TEST_F(StoreTest, FilesOfNearlyTheRecordSizeAreReadAsText) {
  // Size alone decides how a file is read. One byte less or more than the record sends it through
  // the keyword import, where the address and the handle are recognised.
  for (std::size_t size : {kRecordSize - 1, kRecordSize + 1}) {
    WriteFile("NORVANE.CFG", TextPaddedTo("SITE_ADDRESS 2:1/3\r\nBAD_HANDLE root\r\n", size));
    Load();
    EXPECT_EQ(notices_, std::vector<StoreEvent>{Creating()}) << size;
    EXPECT_EQ(TheConfig.SiteAddress.View(), "2:1/3") << size;
    EXPECT_EQ(TheConfig.BadHandles[0].View(), "ROOT") << size;
    EXPECT_EQ(Loaded.LoadSnapshot, 0xFFFFFFFFu);
  }
  // At exactly the record size the same text is a record.
  const std::string record = TextPaddedTo("SITE_ADDRESS 2:1/3\r\n", kRecordSize);
  WriteFile("NORVANE.CFG", record);
  Load();
  EXPECT_TRUE(notices_.empty());
  EXPECT_EQ(RecordBytes(TheConfig).substr(0, 100), record.substr(0, 100));
}

TEST_F(StoreTest, TheKeywordTextIsReadLineByLine) {
  std::string text;
  text += "SITE_ADDRESS 2:250/7\r\n";                       // CR LF
  text += "LOG c:\\norvane.log\n";                           // LF alone
  text += "IGNORE " + std::string(300, 'a') + "\r\n";       // long: the rest is skipped
  text += "BAD_HANDLE " + std::string(130, 'b') + " X\n";   // long: the value is cut with it
  // The explicit length of 16 is needed because a plain literal would end at the NUL: 7 for the
  // keyword and space, 7 for the value, 2 for the line end.
  text += std::string("UPDATE A\0B.NOW\r\n", 16);            // a NUL inside a value
  text += "TABLE LIST *LIST.EXE ARGS\r\n";
  text += "PROCESS 2:250/8";                                 // no line end at the end
  WriteFile("NORVANE.CFG", text);
  Load();
  EXPECT_EQ(TheConfig.SiteAddress.View(), "2:250/7");
  EXPECT_EQ(TheConfig.LogFile.View(), "C:\\NORVANE.LOG");
  // Of the 300 letters the field keeps 35, in capitals. The count of 1 below shows that the
  // skipped rest of the line was not taken for another entry.
  EXPECT_EQ(TheConfig.IgnoredAccounts[0].View(), std::string(35, 'A'));
  EXPECT_EQ(TheConfig.BadHandles[0].View(), std::string(20, 'B'));
  EXPECT_EQ(TheConfig.UpdateSemaphores[0].View(), std::string_view("A\0B.NOW", 7));
  // The asterisk before the file name is not stored, while the argument after the name stays part
  // of File.
  EXPECT_EQ(TheConfig.Tables[0].File.View(), "LIST.EXE ARGS");
  EXPECT_EQ(TheConfig.SiteAkas[0].View(), "2:250/8");
  EXPECT_EQ(TheConfig.IgnoredAccountCount, 1);
  EXPECT_EQ(TheConfig.BadHandleCount, 1);
  EXPECT_EQ(TheConfig.SiteAkaCount, 1);
  EXPECT_EQ(TheConfig.MinHandleLength, 1);
}

TEST_F(StoreTest, ACtrlZEndsTheKeywordText) {
  // The Ctrl-Z stands in the middle of a line: the LOG value before it still counts, and nothing
  // after it does. The hex escape ends at the S; a following letter from A to F would be read as
  // part of it.
  WriteFile("NORVANE.CFG", "SITE_ADDRESS 2:250/7\r\nLOG C:\\A.LOG\x1aSITE_NAME after.eof\r\nPROCESS 1:1/1\r\n");
  Load();
  EXPECT_EQ(TheConfig.SiteAddress.View(), "2:250/7");
  EXPECT_EQ(TheConfig.LogFile.View(), "C:\\A.LOG");
  EXPECT_TRUE(TheConfig.Domain.Empty());
  EXPECT_EQ(TheConfig.SiteAkaCount, 0);
}

TEST_F(StoreTest, TheHandleLengthsAreCorrectedAfterTheImport) {
  // Without a maximum in the text, a minimum of 15 gives 12 and 1. With 30 and 8 only the maximum
  // is brought down to 12, and 8 stands. A text naming neither leaves the maximum at 0, as the
  // empty-file test shows.
  WriteFile("NORVANE.CFG", "MIN_HANDLE_LENGTH 15\r\n");
  Load();
  EXPECT_EQ(TheConfig.MaxHandleLength, 12);
  EXPECT_EQ(TheConfig.MinHandleLength, 1);
  WriteFile("NORVANE.CFG", "MAX_HANDLE_LENGTH 30\r\nMIN_HANDLE_LENGTH 8\r\n");
  Load();
  EXPECT_EQ(TheConfig.MaxHandleLength, 12);
  EXPECT_EQ(TheConfig.MinHandleLength, 8);
}

TEST_F(StoreTest, AnImportedTextIsReplacedByTheRecordWhenSaved) {
  WriteFile("NORVANE.CFG", "SITE_ADDRESS 2:250/7\r\nRESTRICT FTP A1\r\nRESTRICT GOPHER\r\n");
  Load();
  EXPECT_EQ(Save(true), SaveOutcome::Written);
  const std::string file = ReadFile("NORVANE.CFG");
  ASSERT_EQ(file.size(), kRecordSize);
  EXPECT_EQ(file, RecordBytes(TheConfig));
  // The GOPHER line has no second value but still makes an entry, so both lines count.
  EXPECT_EQ(TheConfig.RestrictedSiteCount, 2);
  // Loaded again it is a record: no notice, nothing to save.
  Load();
  EXPECT_TRUE(notices_.empty());
  EXPECT_EQ(TheConfig.SiteAddress.View(), "2:250/7");
  EXPECT_EQ(Save(true), SaveOutcome::NothingToSave);
  EXPECT_TRUE(questions_.empty());
}

TEST_F(StoreTest, ARecordLoadsAsItIs) {
  const ConfigRecord stored = StrayBytesRecord();
  WriteFile("NORVANE.CFG", RecordBytes(stored));
  Load();
  EXPECT_TRUE(notices_.empty());
  EXPECT_TRUE(SameRecord(TheConfig, stored));
  EXPECT_EQ(Loaded.LoadSnapshot, CrcOf(stored));
  EXPECT_EQ(Save(true), SaveOutcome::NothingToSave);
  EXPECT_TRUE(questions_.empty());
}

TEST_F(StoreTest, StrayBytesBehindShortStringsAreSavedBackUnchanged) {
  const ConfigRecord stored = StrayBytesRecord();
  WriteFile("NORVANE.CFG", RecordBytes(stored));
  Load();
  // Without this the unchanged record would give NothingToSave, and the write path would not be
  // reached.
  ForceSavePrompt();
  EXPECT_EQ(Save(true), SaveOutcome::Written);
  EXPECT_EQ(ReadFile("NORVANE.CFG"), RecordBytes(stored));
}

TEST_F(StoreTest, AnEditedRecordIsSavedWithOnlyTheEditChanged) {
  ConfigRecord stored = StrayBytesRecord();
  WriteFile("NORVANE.CFG", RecordBytes(stored));
  Load();
  TheConfig.SiteAddress = "2:250/9";
  EXPECT_EQ(Save(true), SaveOutcome::Written);
  EXPECT_EQ(questions_, std::vector<StoreEvent>{SaveQuestion()});
  // Changes the expected record just as the edit did: the length goes from 3 to 7 and seven
  // characters are replaced, while the stray bytes behind them stay.
  stored.SiteAddress.Set("2:250/9");
  EXPECT_EQ(ReadFile("NORVANE.CFG"), RecordBytes(stored));
}

TEST_F(StoreTest, AStaleCountIsRecountedWhenSaved) {
  ConfigRecord stored{};
  stored.RecordRevision = 2510;
  stored.BadHandles[7] = "ROOT";
  // The stored count of 9 is wrong on purpose. After the edit, entries 7 and 8 are in use behind
  // seven free ones, so the save must write 2: it counts entries wherever they lie.
  stored.BadHandleCount = 9;
  WriteFile("NORVANE.CFG", RecordBytes(stored));
  Load();
  TheConfig.BadHandles[8] = "TOOR";
  EXPECT_EQ(Save(true), SaveOutcome::Written);
  EXPECT_EQ(static_cast<std::uint8_t>(ReadFile("NORVANE.CFG")[offsetof(ConfigRecord, BadHandleCount)]), 2);
}

TEST_F(StoreTest, DecliningTheQuestionWritesNothing) {
  const ConfigRecord stored = StrayBytesRecord();
  WriteFile("NORVANE.CFG", RecordBytes(stored));
  Load();
  TheConfig.LogMode ^= 1;
  EXPECT_EQ(Save(false), SaveOutcome::Declined);
  EXPECT_EQ(questions_, std::vector<StoreEvent>{SaveQuestion()});
  EXPECT_EQ(ReadFile("NORVANE.CFG"), RecordBytes(stored));
  // Not even a lock file appears, so the question comes before anything is created in the
  // directory.
  EXPECT_EQ(Entries(), std::vector<std::string>{"NORVANE.CFG"});
}

TEST_F(StoreTest, AnOldRevisionIsRaisedAndBringsTheQuestion) {
  struct Case { std::uint16_t stored, loaded; bool asks; };
  // Revisions below 2510 are raised on load, and the raised record no longer matches the snapshot
  // of the stored bytes, which brings the question. 2510 and above are kept, up to the largest
  // 16-bit value.
  const Case cases[] = {
      {100, 2510, true}, {0, 2510, true}, {2509, 2510, true}, {2510, 2510, false}, {2511, 2511, false},
      {65535, 65535, false},
  };
  for (const Case& c : cases) {
    ConfigRecord stored = StrayBytesRecord();
    stored.RecordRevision = c.stored;
    WriteFile("NORVANE.CFG", RecordBytes(stored));
    Load();
    EXPECT_EQ(TheConfig.RecordRevision.Get(), c.loaded) << c.stored;
    EXPECT_EQ(Save(false), c.asks ? SaveOutcome::Declined : SaveOutcome::NothingToSave) << c.stored;
    EXPECT_EQ(questions_.size(), c.asks ? 1u : 0u) << c.stored;
  }
}

TEST_F(StoreTest, TheStoredRevisionIsKeptAndASaveRaisesIt) {
  ConfigRecord stored = StrayBytesRecord();
  stored.RecordRevision = 2329;
  WriteFile("NORVANE.CFG", RecordBytes(stored));
  Load();
  EXPECT_EQ(Loaded.stored_revision, 2329);
  // Put back, as the text commands put it back: the record is what is stored.
  TheConfig.RecordRevision = Loaded.stored_revision;
  EXPECT_EQ(Save(true), SaveOutcome::NothingToSave);
  TheConfig.SetDirect ^= 1;
  EXPECT_EQ(Save(true), SaveOutcome::Written);
  stored.SetDirect ^= 1;
  stored.RecordRevision = kCurrentRevision;
  EXPECT_EQ(ReadFile("NORVANE.CFG"), RecordBytes(stored));
}

TEST_F(StoreTest, ADeletionTypedInAgainStillBringsTheQuestion) {
  const ConfigRecord stored = StrayBytesRecord();
  WriteFile("NORVANE.CFG", RecordBytes(stored));
  Load();
  // Without the call, the same bytes again look unchanged.
  const std::uint8_t length = TheConfig.RestrictedSites[0].Site.length;
  TheConfig.RestrictedSites[0].Site.length = 0;
  TheConfig.RestrictedSites[0].Site.length = length;
  EXPECT_EQ(Save(true), SaveOutcome::NothingToSave);

  TheConfig.RestrictedSites[0].Site.length = 0;
  ForceSavePrompt();
  TheConfig.RestrictedSites[0].Site.length = length;
  EXPECT_EQ(Loaded.LoadSnapshot, 0xFFFFFFFFu);
  EXPECT_EQ(Save(true), SaveOutcome::Written);
  EXPECT_EQ(questions_, std::vector<StoreEvent>{SaveQuestion()});
}

TEST_F(StoreTest, TheFileNameIsFoundInAnyCase) {
  const ConfigRecord stored = StrayBytesRecord();
  WriteFile("norvane.cfg", RecordBytes(stored));
  Load();
  EXPECT_TRUE(notices_.empty());
  EXPECT_TRUE(SameRecord(TheConfig, stored));
  TheConfig.LogMode ^= 1;
  EXPECT_EQ(Save(true), SaveOutcome::Written);
  // The file that was there is the one replaced, its lock file named after it.
  EXPECT_EQ(Entries(), (std::vector<std::string>{".norvane.cfg.lock", "norvane.cfg"}));
  EXPECT_EQ(ReadFile("norvane.cfg"), RecordBytes(TheConfig));
}

TEST_F(StoreTest, ASaveIntoAMissingDirectoryFails) {
  // The slash is added because the directory and the file name are joined as they stand.
  ConfigDirectory = PathOf("gone") + "/";
  Load();
  EXPECT_EQ(notices_, std::vector<StoreEvent>{Creating(PathOf("gone/NORVANE.CFG"))});
  EXPECT_EQ(Save(true), SaveOutcome::Failed);
  EXPECT_TRUE(Entries().empty());
  EXPECT_TRUE(clock_.Pauses().empty()) << "a missing directory is not waited for";
  EXPECT_FALSE(WriteConfiguration());
  // The snapshot is kept, so the record still counts as unsaved.
  EXPECT_EQ(Loaded.LoadSnapshot, 0xFFFFFFFFu);
}

// Runs the save in a child process whose files may not grow beyond limit
// bytes (SIGXFSZ ignored, so the write fails instead of killing it), and
// returns the outcome the child saw.
int SaveWithFileSizeLimit(rlim_t limit) {
  // The child gets its own copy of TheConfig and Loaded, so its failed save leaves the parent's
  // record and snapshot as they were, ready for a retry without the limit.
  const pid_t child = fork();
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit rl{limit, limit};
    if (setrlimit(RLIMIT_FSIZE, &rl) != 0) _exit(100);
    // Passes the outcome back as the exit code. _exit skips the exit handlers and destructors of
    // the test program, which belong to the parent. The caller sees 100 if the limit could not be
    // set and -1 if the child did not end normally.
    _exit(static_cast<int>(SaveConfiguration([](const StoreEvent&) { return true; })));
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

TEST_F(StoreTest, AWriteThatFailsKeepsTheOldFileAndIsReported) {
  // Runs once with anonymous and once with named temporary files, since each has its own way to
  // leave something behind.
  for (bool anonymous_temp : {true, false}) {
    const bool previous = platform::UseAnonymousTempFiles(anonymous_temp);
    const ConfigRecord stored = StrayBytesRecord();
    WriteFile("NORVANE.CFG", RecordBytes(stored));
    Load();
    TheConfig.SiteAddress = "2:250/9";
    // 4096 bytes are less than the record, whose revision alone lies past offset 23000, so the
    // write breaks off partway.
    EXPECT_EQ(SaveWithFileSizeLimit(4096), static_cast<int>(SaveOutcome::Failed)) << anonymous_temp;
    EXPECT_EQ(ReadFile("NORVANE.CFG"), RecordBytes(stored)) << anonymous_temp;
    EXPECT_EQ(Entries(), SavedAnd()) << "no temporary file is left";

    // Retried once the cause has gone, the save goes through.
    EXPECT_TRUE(WriteConfiguration());
    EXPECT_EQ(ReadFile("NORVANE.CFG"), RecordBytes(TheConfig));
    platform::UseAnonymousTempFiles(previous);
  }
}

TEST_F(StoreTest, ASaveBlockedByAnotherProgramFailsAfterTheRetries) {
  const ConfigRecord stored = StrayBytesRecord();
  WriteFile("NORVANE.CFG", RecordBytes(stored));
  Load();
  TheConfig.SiteAddress = "2:250/9";

  // A child holds the file open denying everyone else, until told to go.
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  if (child == 0) {
    close(ready[0]);
    // The child must drop its copy of the write end, or its read below would never see the end of
    // the pipe and it would hold the file for good.
    close(release[1]);
    base::SharedFile held;
    const char opened = base::OpenShared(held, PathOf("NORVANE.CFG"), "R", 1, base::ShareReadWriteDenyAll) ? 1 : 0;
    if (write(ready[1], &opened, 1) != 1) _exit(2);
    char byte;
    while (read(release[0], &byte, 1) > 0) {
    }
    base::CloseShared(held);
    _exit(0);
  }
  close(ready[1]);
  close(release[0]);
  char opened = 0;
  // Waits until the child reports that it has the file, so the save cannot run before the file is
  // held.
  ASSERT_EQ(read(ready[0], &opened, 1), 1);
  ASSERT_EQ(opened, 1);

  EXPECT_EQ(Save(true), SaveOutcome::Failed);
  // The pauses are recorded by the test clock: 26 are made before the save gives up.
  EXPECT_EQ(clock_.Pauses().size(), 26u);
  EXPECT_EQ(ReadFile("NORVANE.CFG"), RecordBytes(stored));

  close(release[1]);
  int status = 0;
  // Waiting for the child to end makes sure the file is released before the next write.
  waitpid(child, &status, 0);
  close(ready[0]);
  EXPECT_TRUE(WriteConfiguration());
  EXPECT_EQ(ReadFile("NORVANE.CFG"), RecordBytes(TheConfig));
}

// Half a configuration would pass for the whole one, and the defaults for
// a file that is there: neither is built.
TEST_F(StoreTest, ATextThatCannotBeReadToItsEndIsNotReplaced) {
  // Reading the process's own memory file from its start fails with an
  // I/O error after a successful open.
  ConfigDirectory = "/proc/self/";
  // Found as the lower-case mem, since names match in any case. The system reports its size as 0,
  // not the record size, so it is read as text.
  ConfigFileName = "MEM";
  ASSERT_EQ(ConfigPath(), "/proc/self/mem");
  Load();
  // The text opens; the read after the open is what fails.
  ConfigRecord text_read{};
  EXPECT_EQ(ReadLegacyText(ConfigPath(), text_read).result, platform::kIoErrnoBase + EIO);
  EXPECT_FALSE(loaded_);
  // The creating notice comes first, as the file is not a record; the read error follows, and the
  // load fails with the record still zero and nothing to save.
  EXPECT_EQ(notices_, (std::vector<StoreEvent>{Creating("/proc/self/mem"),
                                               {Event::Unreadable, "/proc/self/mem", EIO}}));
  EXPECT_TRUE(SameRecord(TheConfig, ConfigRecord{}));
  EXPECT_EQ(Save(true), SaveOutcome::NothingToSave);
}

TEST(ResolveConfigPath, TakesTheFileNameFromTheConfigArgument) {
  struct Case { std::string argument, file_name; };
  // The first character may be anything and is skipped; the rest must be config= in any case. In
  // CONFIG=TEST.CFG the C is skipped and ONFIG= does not match, and //config leaves /config. A
  // value is put in capitals and cut to 80 characters, and an empty one gives an empty name, not
  // the default.
  const Case cases[] = {
      {"/config=test.cfg", "TEST.CFG"},
      {"-CONFIG=OTHER.CFG", "OTHER.CFG"},
      {"xConFig=My File.cfg", "MY FILE.CFG"},
      {"CONFIG=TEST.CFG", "NORVANE.CFG"},  // no prefix character: not the option
      {"//config=test.cfg", "NORVANE.CFG"},
      {"/config", "NORVANE.CFG"},
      {"/configs=a.cfg", "NORVANE.CFG"},
      {"", "NORVANE.CFG"},
      {"test.cfg", "NORVANE.CFG"},
      {"/config=", ""},
      {"/config=" + std::string(100, 'n'), std::string(80, 'N')},
  };
  for (const Case& c : cases) {
    ResolveConfigPath(c.argument);
    EXPECT_EQ(ConfigFileName, c.file_name) << c.argument;
    EXPECT_EQ(ConfigDirectory, base::ProgramDir()) << c.argument;
  }
  ResolveConfigPath("");
  EXPECT_EQ(ConfigDirectory.back(), '/');
}

// The whole value is checked, not only the 80 characters kept of it: a
// directory past them must not leave a file named after its first part.
TEST(ResolveConfigPath, ADirectoryAnywhereInTheValueIsRefused) {
  struct Case { std::string argument; bool plain; };
  // With 80 letters the slash is the 81st character, outside the part that is kept; with 79 it is
  // the last one kept. Both must be refused.
  const Case cases[] = {
      {"/config=" + std::string(100, 'n'), true},
      {"/config=" + std::string(80, 'A') + "/x", false},
      {"/config=" + std::string(90, 'A') + "\\x", false},
      {"/config=" + std::string(79, 'A') + "/", false},
      {"/config=sub/test.cfg", false},
  };
  for (const Case& c : cases) {
    ResolveConfigPath(c.argument);
    EXPECT_EQ(ConfigFileNameIsPlain(), c.plain) << c.argument;
  }
  ResolveConfigPath("");
}

TEST(ResolveConfigPath, TheNameIsPlacedInTheProgramDirectory) {
  ResolveConfigPath("/config=no-such-file.cfg");
  EXPECT_EQ(ConfigPath(), base::ProgramDir() + "NO-SUCH-FILE.CFG");
}

TEST(ResolveConfigPath, TheNameIsPlacedInTheGatewayDirectoryGiven) {
  ResolveConfigPath("/config=no-such-file.cfg", "/srv/boards/b1/");
  EXPECT_EQ(ConfigDirectory, "/srv/boards/b1/");
  EXPECT_EQ(ConfigPath(), "/srv/boards/b1/NO-SUCH-FILE.CFG");
  // The backup takes the configuration's name with its extension replaced, in the same directory.
  EXPECT_EQ(BackupPath(), "/srv/boards/b1/NO-SUCH-FILE.BAK");
  ResolveConfigPath("", "/srv/boards/b1/");
  EXPECT_EQ(ConfigPath(), "/srv/boards/b1/NORVANE.CFG");
  ResolveConfigPath("");
}

}  // namespace
}  // namespace config
