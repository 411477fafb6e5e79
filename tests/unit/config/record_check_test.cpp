// The problems --check finds: each kind on a crafted record, none on the
// records the editor makes, and the file read as the editor would read it.
#include "config/record_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/defaults.h"
#include "config/legacy_import.h"
#include "config/table.h"
#include "store_fixture.h"
#include "support.h"

namespace config {

void PrintTo(const RecordProblem& p, std::ostream* os) {
  *os << "{" << static_cast<int>(p.what) << ", " << p.where << ", " << p.value << ", " << p.limit << ", \""
      << p.text << "\"}";
}

namespace {

ConfigRecord Defaults() {
  ConfigRecord r{};
  ApplyDefaults(r, "/srv/norvane/");
  CorrectHandleLengths(r);
  RecountTables(r);
  r.RecordRevision = kCurrentRevision;
  return r;
}

TEST(CheckRecord, TheDefaultsAndAnEmptyRecordHaveNoProblem) {
  EXPECT_EQ(CheckRecord(Defaults()), std::vector<RecordProblem>{});
  ConfigRecord empty{};
  empty.MinHandleLength = 2, empty.MaxHandleLength = 2;
  EXPECT_EQ(CheckRecord(empty), std::vector<RecordProblem>{});
}

struct ProblemCase {
  const char* name;
  std::function<void(ConfigRecord&)> craft;
  RecordProblem problem;
};

void PrintTo(const ProblemCase& c, std::ostream* os) { *os << c.name; }

class CraftedRecord : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(CraftedRecord, ShowsItsOneProblem) {
  ConfigRecord r = Defaults();
  GetParam().craft(r);
  EXPECT_EQ(CheckRecord(r), std::vector<RecordProblem>{GetParam().problem});
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CraftedRecord,
    ::testing::Values(
        ProblemCase{"CountAboveCapacity", [](ConfigRecord& r) { r.RestrictedSiteCount = 60; },
                    {Problem::CountAboveCapacity, "restricted_site", 60, 50}},
        ProblemCase{"CountNotInUse", [](ConfigRecord& r) { r.UpdateSemaphoreCount = 1; },
                    {Problem::CountNotInUse, "paths.update_semaphores", 1, 2}},
        ProblemCase{"AGapHidesEntriesFromTheListScreen",
                    [](ConfigRecord& r) {
                      r.RestrictedSites[2].Site.length = 0;
                      r.RestrictedSiteCount = 5;
                    },
                    {Problem::HiddenEntries, "restricted_site[3]", 3}},
        ProblemCase{"TextTooLong", [](ConfigRecord& r) { r.Domain.length = 60; },
                    {Problem::TextTooLong, "general.domain", 60, 43}},
        ProblemCase{"TextTooLongInAnEntry", [](ConfigRecord& r) { r.MailboxRemaps[1].To.length = 36; },
                    {Problem::TextTooLong, "mailbox_remap[2].to", 36, 35}},
        ProblemCase{"ControlByte", [](ConfigRecord& r) { r.ServerName = "mail\tdaemon"; },
                    {Problem::ControlByte, "general.server_name", 9, 5}},
        ProblemCase{"ControlByteInAList", [](ConfigRecord& r) { r.BadHandles[24] = "X\x7F"; r.BadHandleCount = 3; },
                    {Problem::ControlByte, "userid.bad_handles[25]", 127, 2}},
        ProblemCase{"UseridLengthOutside", [](ConfigRecord& r) { r.MaxHandleLength = 30; },
                    {Problem::UseridLength, "userid.max_length", 30, 20}},
        ProblemCase{"UseridLengthBelow", [](ConfigRecord& r) { r.MinHandleLength = 1; },
                    {Problem::UseridLength, "userid.min_length", 1, 20}},
        ProblemCase{"UseridMinAboveMax", [](ConfigRecord& r) { r.MinHandleLength = 15; },
                    {Problem::UseridMinAboveMax, "userid", 15, 12}},
        ProblemCase{"NotAFlag", [](ConfigRecord& r) { r.RestrictedSites[0].FlagGroup = 2, r.RestrictedSites[0].FlagMask = 3; },
                    {Problem::NotAFlag, "restricted_site[1].flag_override", 2, 3}},
        ProblemCase{"AMaskWithoutAGroupIsNoFlag", [](ConfigRecord& r) { r.HandleFlagMask = 4; },
                    {Problem::NotAFlag, "userid.selected_flag", 0, 4}},
        ProblemCase{"NotAChoice", [](ConfigRecord& r) { r.UserBaseType = 200; },
                    {Problem::NotAChoice, "paths.user_base_type", 200, 0, "RA|Text|None"}},
        ProblemCase{"TheInfobotsOff",
                    [](ConfigRecord& r) {
                      r.InfobotResponses[0].Trigger = "HELP";
                      r.InfobotResponses[0].Action = 4;
                      r.InfobotResponseCount = 1;
                    },
                    {Problem::NotAChoice, "infobot_response[1].type", 4, 0, "Return|Reply and forward|Run|Delay run"}},
        ProblemCase{"NotYesNo", [](ConfigRecord& r) { r.SetDirect = 2; }, {Problem::NotYesNo, "options.set_direct", 2}},
        ProblemCase{"IncompleteAddress", [](ConfigRecord& r) { r.UucpSecondary = "5"; },
                    {Problem::NotAnAddress, "general.uucp_secondary", 0, 0, "2:250/5"}},
        ProblemCase{"AddressWithAWord", [](ConfigRecord& r) { r.SiteAkas[1] = "2:250/7 hub"; r.SiteAkaCount = 2; },
                    {Problem::NotAnAddress, "general.site_akas[2]", 0, 0, "2:250/7"}},
        ProblemCase{"TheSiteAddressCompletesItself", [](ConfigRecord& r) { r.SiteAddress = "5"; r.SiteAkas[0] = "1:1/5"; },
                    {Problem::NotAnAddress, "general.site_address", 0, 0, "1:1/5"}}),
    [](const ::testing::TestParamInfo<ProblemCase>& info) { return std::string(info.param.name); });

TEST(CheckRecord, EntriesBehindTheCountAreNotChecked) {
  ConfigRecord r = Defaults();
  r.Tables[5].Name = "T";
  r.Tables[5].Action = 9;
  r.TableCount = 0;
  // Only the count that leaves the entry out is told.
  EXPECT_EQ(CheckRecord(r), (std::vector<RecordProblem>{{Problem::CountNotInUse, "table_definition", 0, 1},
                                                        {Problem::HiddenEntries, "table_definition[1]", 1}}));
}

using CheckFileTest = testing::StoreTest;

TEST_F(CheckFileTest, ARecordIsCheckedAsARecord) {
  ConfigRecord r = Defaults();
  r.SetDirect = 3;
  WriteFile("NORVANE.CFG", testing::RecordBytes(r));
  const FileCheck check = CheckFile(PathOf("NORVANE.CFG"));
  EXPECT_EQ(check.kind, FileCheck::Kind::Record);
  EXPECT_EQ(check.problems, (std::vector<RecordProblem>{{Problem::NotYesNo, "options.set_direct", 3}}));
  EXPECT_FALSE(check.Clean());
}

TEST_F(CheckFileTest, BinaryBytesOfAnotherSizeAreARecordOfTheWrongSize) {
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
  ASSERT_EQ(check.notes.size(), 1u);
  EXPECT_EQ(check.notes[0].line, 2);
}

TEST_F(CheckFileTest, AFileThatCannotBeReadSaysWhy) {
  const FileCheck missing = CheckFile(PathOf("NONE.CFG"));
  EXPECT_EQ(missing.kind, FileCheck::Kind::Unreadable);
  EXPECT_EQ(missing.open_result, platform::kIoFileNotFound);
  std::filesystem::create_directory(PathOf("DIR.CFG"));
  EXPECT_EQ(CheckFile(PathOf("DIR.CFG")).kind, FileCheck::Kind::Unreadable);
}

}  // namespace
}  // namespace config
