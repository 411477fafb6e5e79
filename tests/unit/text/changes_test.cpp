// The lines --diff and --dry-run print: one per change, of each kind, with
// the keys --get takes and the values as the document writes them.
#include "config/text/changes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/text/text_fixture.h"

namespace config::text::testing {
namespace {

using Lines = std::vector<std::string>;

class Changes : public ::testing::Test {
 protected:
  Lines From(const ConfigRecord& to) const { return ChangeLines(from, to); }

  // Entries A to E of a list of five, as the defaults leave room for.
  static void FiveSites(ConfigRecord& r) {
    const char* sites[] = {"A", "B", "C", "D", "E", "", ""};
    for (int i = 0; i < 7; ++i) r.RestrictedSites[i].Site = sites[i];
    RecountTables(r);
  }

  ConfigRecord from = Defaults();
};

TEST_F(Changes, NoneBetweenARecordAndItself) {
  EXPECT_EQ(From(from), Lines{});
  // Bytes the document does not show change nothing it shows.
  ConfigRecord to = from;
  to.Reserved4[5] = 7;
  to.Domain = "yoursite.example.and.more";
  to.Domain.length = from.Domain.length;
  EXPECT_EQ(From(to), Lines{});
}

TEST_F(Changes, AValueOfAFormIsOneLineInTheDocumentsNotation) {
  ConfigRecord to = from;
  to.Domain = "new.example";
  to.SetDirect = 1;
  to.UserBaseType = 1;
  to.HandleFlagGroup = 2, to.HandleFlagMask = 4;
  to.PostingLimitPosts = 5;
  to.LogMode = 9;  // a byte without a word
  to.RecordRevision = 2600;
  to.NetmailPath = "C:\\It's\\";
  EXPECT_EQ(From(to), (Lines{
                          "revision: 2510 -> 2600",
                          "general.domain: 'yoursite.example' -> 'new.example'",
                          "paths.netmail_path: 'M:\\FD\\NETMAIL\\' -> \"C:\\\\It's\\\\\"",
                          "paths.user_base_type: 'RA' -> 'Text'",
                          "paths.log_file_type: 'Norm' -> 9",
                          "options.set_direct: false -> true",
                          "userid.selected_flag: 'No' -> 'B3'",
                          "posting_limits.posts: 0 -> 5",
                      }));
}

TEST_F(Changes, AListScreensEntryAddedOrDeletedIsOneLine) {
  ConfigRecord to = from;
  to.RestrictedSites[6].Site = "FOO";
  to.RestrictedSites[6].FlagGroup = 2, to.RestrictedSites[6].FlagMask = 4;
  RecountTables(to);
  EXPECT_EQ(From(to), Lines{"restricted_site.7: added {site = 'FOO', flag_override = 'B3'}"});

  // Del of entry 2: the later entries move up, and nothing else shows.
  to = from;
  RemoveEntry(ViewOf(to.RestrictedSites), 2, 6);
  RecountTables(to);
  EXPECT_EQ(From(to), Lines{"restricted_site.2: deleted {site = 'GOPHER', flag_override = 'No'}"});
  EXPECT_EQ(ChangeLines(to, from), Lines{"restricted_site.2: added {site = 'GOPHER', flag_override = 'No'}"});
}

TEST_F(Changes, AnEntryChangedInItsPlaceIsALinePerValue) {
  ConfigRecord to = from;
  to.RestrictedSites[2].Site = "WAIS";
  to.RestrictedSites[2].FlagGroup = 1, to.RestrictedSites[2].FlagMask = 1;
  to.RestrictedSites[4].FlagGroup = 4, to.RestrictedSites[4].FlagMask = 128;
  EXPECT_EQ(From(to), (Lines{
                          "restricted_site.3.site: 'ARCHIE' -> 'WAIS'",
                          "restricted_site.3.flag_override: 'No' -> 'A1'",
                          "restricted_site.5.flag_override: 'No' -> 'D8'",
                      }));
}

TEST_F(Changes, DeletedAddedAndChangedEntriesOfOneListEachInTheirPlace) {
  FiveSites(from);
  ConfigRecord to = from;
  // A B C D E -> B X D E F: A deleted, C changed to X where it stood (now
  // entry 2), F added at the end.
  const char* sites[] = {"B", "X", "D", "E", "F"};
  for (int i = 0; i < 5; ++i) to.RestrictedSites[i].Site = sites[i];
  RecountTables(to);
  EXPECT_EQ(From(to), (Lines{
                          "restricted_site.1: deleted {site = 'A', flag_override = 'No'}",
                          "restricted_site.3: deleted {site = 'C', flag_override = 'No'}",
                          "restricted_site.2: added {site = 'X', flag_override = 'No'}",
                          "restricted_site.5: added {site = 'F', flag_override = 'No'}",
                      }));
  // The same changes every time: the lines are for scripts.
  EXPECT_EQ(From(to), From(to));
}

TEST_F(Changes, TwoEntriesSwappedAreADeletionAndAnAddition) {
  FiveSites(from);
  ConfigRecord to = from;
  to.RestrictedSites[0].Site = "B";
  to.RestrictedSites[1].Site = "A";
  EXPECT_EQ(From(to), (Lines{
                          "restricted_site.1: deleted {site = 'A', flag_override = 'No'}",
                          "restricted_site.2: added {site = 'A', flag_override = 'No'}",
                      }));
}

TEST_F(Changes, AFormsSlotsChangeInTheirPlaces) {
  ConfigRecord to = from;
  // Mailbox remapping is a form of 15 slots: a slot changed, one added.
  to.MailboxRemaps[0].To = "JOE";
  to.MailboxRemaps[2].From = "ABUSE";
  to.MailboxRemaps[2].To = "SYSOP";
  to.BadHandles[0] = "ROOT";
  to.SiteAkas[1] = "2:250/200";
  RecountTables(to);
  EXPECT_EQ(From(to), (Lines{
                          "general.site_akas.2: added '2:250/200'",
                          "userid.bad_handles.1: 'MAIL-DAEMON' -> 'ROOT'",
                          "mailbox_remap.1.to: 'SYSOP' -> 'JOE'",
                          "mailbox_remap.3: added {from = 'ABUSE', to = 'SYSOP'}",
                      }));
  // A slot deleted from the form moves nothing: each slot says its change.
  to = from;
  RemoveEntry(ViewOf(to.MailboxRemaps), 1, 2);
  RecountTables(to);
  EXPECT_EQ(From(to), (Lines{
                          "mailbox_remap.1.from: 'ROOT' -> 'POSTMASTER'",
                          "mailbox_remap.2: deleted {from = 'POSTMASTER', to = 'SYSOP'}",
                      }));
}

TEST_F(Changes, ListsOfBareNamesAndTextsThatNeedEscapes) {
  ConfigRecord to = from;
  to.IgnoredAccounts[0] = "JOE";
  to.UpdateSemaphores[1] = "C:\\A\x01";
  RecountTables(to);
  EXPECT_EQ(From(to), (Lines{
                          "paths.update_semaphores.2: 'M:\\FD\\FMRESCAN.NOW' -> \"C:\\\\A\\u0001\"",
                          "ignored_account.1: added {name = 'JOE'}",
                      }));
}

TEST_F(Changes, ImportingADocumentShowsWhatItChanges) {
  ConfigRecord to = from;
  ASSERT_TRUE(ImportDocument("[general]\ndomain = 'new.example'\n"
                             "[[restricted_site]]\nsite = 'LISTSERV'\n[[restricted_site]]\nsite = 'ARCHIE'\n",
                             to)
                  .empty());
  RecountTables(to);
  EXPECT_EQ(From(to), (Lines{
                          "general.domain: 'yoursite.example' -> 'new.example'",
                          "restricted_site.2: deleted {site = 'GOPHER', flag_override = 'No'}",
                          "restricted_site.4: deleted {site = 'MAJORDOMO', flag_override = 'No'}",
                          "restricted_site.5: deleted {site = 'FTP', flag_override = 'No'}",
                          "restricted_site.6: deleted {site = 'FILESERV', flag_override = 'No'}",
                      }));
}

}  // namespace
}  // namespace config::text::testing
