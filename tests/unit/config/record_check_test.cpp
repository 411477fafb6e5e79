// The problems --check finds: each kind on a crafted record, none on the
// records the editor makes, and the file read as the editor would read it.
#include "config/record_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/address.h"
#include "config/defaults.h"
#include "config/legacy_import.h"
#include "config/table.h"
#include "store_fixture.h"
#include "support.h"

namespace config {

// Checks what CheckRecord reports for records in memory and what CheckFile makes of files on disk.
// Most cases start from a default record known to have no problem, spoil one thing and expect
// exactly one RecordProblem, so a missing, extra or repeated report fails. The file tests write a
// record, a shortened record or a keyword text through the store fixture and look at the kind,
// problems and notes that come back. This printer lies in the namespace of RecordProblem, outside
// the unnamed one, so that GoogleTest finds it and shows readable fields on a failure.
void PrintTo(const RecordProblem& p, std::ostream* os) {
  *os << "{" << static_cast<int>(p.what) << ", " << p.where << ", " << p.value << ", " << p.limit << ", \""
      << p.text << "\"}";
}

namespace {

// The editor's new record, as the defaults build it in /srv/norvane/.
ConfigRecord BuiltDefaults() {
  ConfigRecord r{};
  ApplyDefaults(r, "/srv/norvane/");
  CorrectHandleLengths(r);
  // Counted after the defaults have filled the tables; a count that differs from the entries in
  // use would itself be reported as CountNotInUse.
  RecountTables(r);
  r.RecordRevision = kCurrentRevision;
  return r;
}

// The same once the log file is the gateway's DOS path, as the sysop sets it.
ConfigRecord Defaults() {
  ConfigRecord r = BuiltDefaults();
  // Without this each crafted record would show a second problem, the HostPath of the default log
  // file.
  r.LogFile = "C:\\NORVANE\\NORVANE.LOG";
  return r;
}

TEST(CheckRecord, TheDefaultsWithADosLogFileAndAnEmptyRecordHaveNoProblem) {
  EXPECT_EQ(CheckRecord(Defaults()), std::vector<RecordProblem>{});
  ConfigRecord empty{};
  // The zeroed lengths would be out of range: 1 is already reported below, while 2 passes. Equal
  // minimum and maximum pass as well.
  empty.MinHandleLength = 2, empty.MaxHandleLength = 2;
  EXPECT_EQ(CheckRecord(empty), std::vector<RecordProblem>{});
}

TEST(CheckRecord, TheDefaultLogFileIsAPathOfThisMachine) {
  // The text is in capitals although the directory was given in small letters, and the path is
  // reported once, as a HostPath and not also as StoredOtherwise.
  EXPECT_EQ(CheckRecord(BuiltDefaults()),
            (std::vector<RecordProblem>{{Problem::HostPath, "paths.log_file", 0, 0, "/SRV/NORVANE/NORVANE.LOG"}}));
}

struct ProblemCase {
  // Becomes the end of the test's name, so it must be unique among the cases and hold only letters
  // and digits.
  const char* name;
  // Changes a fresh default record in place. It must also keep the counts in step with the entries
  // it fills, or CountNotInUse joins the expected problem.
  std::function<void(ConfigRecord&)> craft;
  RecordProblem problem;
};

// Prints the name in place of the raw bytes GoogleTest would otherwise show for a struct that
// holds a function.
void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.name; }

class CraftedRecord : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(CraftedRecord, ShowsItsOneProblem) {
  // Built anew for each case, so no change carries over to the next.
  ConfigRecord r = Defaults();
  GetParam().craft(r);
  EXPECT_EQ(CheckRecord(r), std::vector<RecordProblem>{GetParam().problem});
}

// The fields are kind, place, value, limit and text, and those left out are zero or empty. Places
// count from 1 where arrays count from 0: MailboxRemaps[1] is mailbox_remap.2. What value and
// limit hold depends on the kind. For ControlByte they are the byte and its position from 1, so
// the tab in "mail\tdaemon" gives 9 and 5. For NotAFlag they are group and mask. For NotAnAddress
// the value is the fault, and the limit is 1 where the text offers a changed address, 0 where it
// repeats the input.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CraftedRecord,
    ::testing::Values(
        ProblemCase{"CountAboveCapacity", [](ConfigRecord& r) { r.RestrictedSiteCount = 60; },
                    {Problem::CountAboveCapacity, "restricted_site", 60, 50}},
        ProblemCase{"CountNotInUse", [](ConfigRecord& r) { r.UpdateSemaphoreCount = 1; },
                    {Problem::CountNotInUse, "paths.update_semaphores", 1, 2}},
        ProblemCase{"AGapHidesEntriesFromTheListScreen",
                    [](ConfigRecord& r) {
                      // The defaults fill six entries. Emptying the third leaves 2 before the gap
                      // and 3 behind it, so the problem names place 3 and the value 3.
                      r.RestrictedSites[2].Site.length = 0;
                      // Set to the 2 + 3 entries still in use, so that only the gap is reported
                      // and not the count.
                      r.RestrictedSiteCount = 5;
                    },
                    {Problem::HiddenEntries, "restricted_site.3", 3}},
        ProblemCase{"TextTooLong", [](ConfigRecord& r) { r.Domain.length = 60; },
                    {Problem::TextTooLong, "general.domain", 60, 43}},
        ProblemCase{"TextTooLongInAnEntry", [](ConfigRecord& r) { r.MailboxRemaps[1].To.length = 36; },
                    {Problem::TextTooLong, "mailbox_remap.2.to", 36, 35}},
        ProblemCase{"ControlByte", [](ConfigRecord& r) { r.ServerName = "mail\tdaemon"; },
                    {Problem::ControlByte, "general.server_name", 9, 5}},
        ProblemCase{"ControlByteInAList", [](ConfigRecord& r) { r.BadHandles[24] = "X\x7F"; r.BadHandleCount = 3; },
                    {Problem::ControlByte, "userid.bad_handles.25", 127, 2}},
        ProblemCase{"UseridLengthOutside", [](ConfigRecord& r) { r.MaxHandleLength = 30; },
                    {Problem::UseridLength, "userid.max_length", 30, 20}},
        ProblemCase{"UseridLengthBelow", [](ConfigRecord& r) { r.MinHandleLength = 1; },
                    {Problem::UseridLength, "userid.min_length", 1, 20}},
        ProblemCase{"UseridMinAboveMax", [](ConfigRecord& r) { r.MinHandleLength = 15; },
                    {Problem::UseridMinAboveMax, "userid", 15, 12}},
        ProblemCase{"NotAFlag", [](ConfigRecord& r) { r.RestrictedSites[0].FlagGroup = 2, r.RestrictedSites[0].FlagMask = 3; },
                    {Problem::NotAFlag, "restricted_site.1.flag_override", 2, 3}},
        ProblemCase{"AMaskWithoutAGroupIsNoFlag", [](ConfigRecord& r) { r.HandleFlagMask = 4; },
                    {Problem::NotAFlag, "userid.selected_flag", 0, 4}},
        ProblemCase{"NotAChoice", [](ConfigRecord& r) { r.UserBaseType = 200; },
                    {Problem::NotAChoice, "paths.user_base_type", 200, 0, "RA|Text|None"}},
        ProblemCase{"TheInfobotsOff",
                    [](ConfigRecord& r) {
                      r.InfobotResponses[0].Trigger = "HELP";
                      // The four choices are numbered 0 to 3, so 4 is the first value outside
                      // them.
                      r.InfobotResponses[0].Action = 4;
                      // The trigger above puts one entry in use, and the count has to agree with
                      // it.
                      r.InfobotResponseCount = 1;
                    },
                    {Problem::NotAChoice, "infobot_response.1.type", 4, 0, "Return|Reply and forward|Run|Delay run"}},
        ProblemCase{"NotYesNo", [](ConfigRecord& r) { r.SetDirect = 2; }, {Problem::NotYesNo, "options.set_direct", 2}},
        ProblemCase{"IncompleteAddress", [](ConfigRecord& r) { r.UucpSecondary = "5"; },
                    {Problem::NotAnAddress, "general.uucp_secondary", long(AddressFault::NoZone), 1, "2:250/5"}},
        ProblemCase{"AddressWithAWord", [](ConfigRecord& r) { r.SiteAkas[1] = "2:250/7 hub"; r.SiteAkaCount = 2; },
                    {Problem::NotAnAddress, "general.site_akas.2", long(AddressFault::OtherCharacter), 1, "2:250/7"}},
        ProblemCase{"TheSiteAddressCompletesItself", [](ConfigRecord& r) { r.SiteAddress = "5"; r.SiteAkas[0] = "1:1/5"; },
                    {Problem::NotAnAddress, "general.site_address", long(AddressFault::NoZone), 1, "1:1/5"}},
        ProblemCase{"NoNet", [](ConfigRecord& r) { r.UucpAddress = "2:/4713"; },
                    {Problem::NotAnAddress, "general.uucp_address", long(AddressFault::NoNet), 0, "2:/4713"}},
        // What the screen makes of 2:280 typed; left on the screen once
        // more, the second colon goes.
        ProblemCase{"AColonTwice", [](ConfigRecord& r) { r.AddressRemaps[0].From = "2:280/2:280"; r.AddressRemaps[0].To = "2:280/1"; r.AddressRemapCount = 1; },
                    {Problem::NotAnAddress, "address_remap.1.from", long(AddressFault::Repeated), 1, "2:280/2280"}},
        ProblemCase{"AWholeAddressItsScreenShortens", [](ConfigRecord& r) { r.UucpAddress = "2:250/100.0"; },
                    {Problem::StoredOtherwise, "general.uucp_address", 0, 0, "2:250/100"}},
        ProblemCase{"ADomainInCapitals", [](ConfigRecord& r) { r.Domain = "FIDO.Example.NET"; },
                    {Problem::StoredOtherwise, "general.domain", 0, 0, "fido.example.net"}},
        ProblemCase{"ANetmailPathWithoutCapitalsOrItsBackslash", [](ConfigRecord& r) { r.NetmailPath = "m:\\fd\\netmail"; },
                    {Problem::StoredOtherwise, "paths.netmail_path", 0, 0, "M:\\FD\\NETMAIL\\"}},
        ProblemCase{"AUserBaseWithOptions", [](ConfigRecord& r) { r.UserBasePath = "c:\\ra\\users.bbs /Q"; },
                    {Problem::StoredOtherwise, "paths.user_base", 0, 0, "C:\\RA\\USERS.BBS /Q"}},
        ProblemCase{"AHostPathAsUserBase", [](ConfigRecord& r) { r.UserBasePath = "/srv/ra/USERS.BBS"; },
                    {Problem::HostPath, "paths.user_base", 0, 0, "/SRV/RA/USERS.BBS"}},
        ProblemCase{"ATriggerWithItsSite", [](ConfigRecord& r) { r.InfobotResponses[0].Trigger = "HELP@BOARD"; r.InfobotResponseCount = 1; },
                    {Problem::StoredOtherwise, "infobot_response.1.trigger", 0, 0, "HELP"}},
        ProblemCase{"ALowerCaseName", [](ConfigRecord& r) { r.BadHandles[3] = "root"; r.BadHandleCount = 3; },
                    {Problem::StoredOtherwise, "userid.bad_handles.4", 0, 0, "ROOT"}},
        ProblemCase{"TheFirstAkaIsNotTheSiteAddress", [](ConfigRecord& r) { r.SiteAkas[0] = "2:250/200"; },
                    {Problem::FirstAkaNotSite, "general.site_akas.1", 0, 0, "2:250/100"}}),
    [](const ::testing::TestParamInfo<ProblemCase>& info) { return std::string(info.param.name); });

TEST(CheckRecord, EntriesBehindTheCountAreCheckedAsTheDocumentHoldsThem) {
  ConfigRecord r = Defaults();
  // The sixth entry is the only one in use, so the gap starts at entry 1 and hides one entry. The
  // count expected is 1, the number of entries in use, not 6, the place of the last.
  r.Tables[5].Name = "T";
  r.Tables[5].Action = 9;
  r.TableCount = 0;
  // The document carries the entry, and a save counts it.
  EXPECT_EQ(CheckRecord(r), (std::vector<RecordProblem>{{Problem::CountNotInUse, "table_definition", 0, 1},
                                                        {Problem::HiddenEntries, "table_definition.1", 1},
                                                        {Problem::NotAChoice, "table_definition.6.type", 9, 0,
                                                         "Return|Reply and forward|Run"}}));
  // Empty entries behind the last in use and the count are not.
  r.Tables[5].Name.length = 0;
  // Setting the length to 0 is enough to empty the entry: its Action is still 9, yet it is no
  // longer reported.
  EXPECT_EQ(CheckRecord(r), std::vector<RecordProblem>{});
}

using CheckFileTest = testing::StoreTest;

TEST_F(CheckFileTest, ARecordIsCheckedAsARecord) {
  ConfigRecord r = Defaults();
  r.SetDirect = 3;
  // Written as the bytes of a whole record, so the file must give the same problem list that
  // CheckRecord gives for the record in memory.
  WriteFile("NORVANE.CFG", testing::RecordBytes(r));
  const FileCheck check = CheckFile(PathOf("NORVANE.CFG"));
  EXPECT_EQ(check.kind, FileCheck::Kind::Record);
  EXPECT_EQ(check.problems, (std::vector<RecordProblem>{{Problem::NotYesNo, "options.set_direct", 3}}));
  EXPECT_FALSE(check.Clean());
}

TEST_F(CheckFileTest, BinaryBytesOfAnotherSizeAreARecordOfTheWrongSize) {
  // The front part of a valid record: its size alone is wrong, and CheckFile gives that size back
  // instead of reading the bytes as keywords.
  WriteFile("NORVANE.CFG", testing::RecordBytes(Defaults()).substr(0, 24000));
  const FileCheck check = CheckFile(PathOf("NORVANE.CFG"));
  EXPECT_EQ(check.kind, FileCheck::Kind::WrongSize);
  EXPECT_EQ(check.size, 24000);
  EXPECT_FALSE(check.Clean());
}

TEST_F(CheckFileTest, AnyOtherFileIsAKeywordText) {
  WriteFile("OLD.CFG", "SITE_ADDRESS 2:250/100\nMAX_HANDLE_LENGTH 12\n");
  EXPECT_TRUE(CheckFile(PathOf("OLD.CFG")).Clean());
  WriteFile("OLD.CFG", "SITE_ADDRESS 2:250/100\nFOO\n");
  const FileCheck check = CheckFile(PathOf("OLD.CFG"));
  EXPECT_EQ(check.kind, FileCheck::Kind::KeywordText);
  // Stops the test here if there is no note, since the next line indexes the first.
  ASSERT_EQ(check.notes.size(), 1u);
  EXPECT_EQ(check.notes[0].line, 2);
}

TEST_F(CheckFileTest, AFileThatCannotBeReadSaysWhy) {
  const FileCheck missing = CheckFile(PathOf("NONE.CFG"));
  EXPECT_EQ(missing.kind, FileCheck::Kind::Unreadable);
  // The result of the failed open is kept beside the kind, so a caller can tell why nothing was
  // read.
  EXPECT_EQ(missing.open_result, platform::kIoFileNotFound);
  // The name exists this time but is a directory, which has to end as Unreadable too and not as an
  // empty keyword text.
  std::filesystem::create_directory(PathOf("DIR.CFG"));
  EXPECT_EQ(CheckFile(PathOf("DIR.CFG")).kind, FileCheck::Kind::Unreadable);
}

}  // namespace
}  // namespace config
