/*
 * Checks the record that ApplyDefaults builds against one assembled here from raw byte offsets, so
 * a field that moved or a byte set by mistake shows as a difference. The other tests cover the log
 * file's path, which is joined from the program directory and cut to its field, and the table
 * counts. ApplyDefaults leaves those counts at zero, and RecountTables has to run afterwards to
 * set them.
 */
#include "config/defaults.h"

#include <gtest/gtest.h>

#include "config/table.h"
#include "support.h"

namespace config {
namespace {

using testing::Byte;
using testing::Put;
using testing::SameRecord;
using testing::Stored;

// The defaults written out field by field, independently of the code.
ConfigRecord ExpectedDefaults(const std::string& log_file) {
  // Starts from zeroes, so whatever is not put in below is expected to stay zero, the table counts
  // included.
  ConfigRecord e{};
  Put(e, 52, Stored("2:250/100.1"));
  Put(e, 100, Stored("2:250/100"));
  Put(e, 936, Stored("2:250/100"));
  Put(e, 124, Stored("yoursite.example"));
  Put(e, 168, Stored("mail-daemon"));
  Put(e, 194, Stored("M:\\FD\\NETMAIL\\"));
  Put(e, 275, Stored("M:\\RA\\JAMBASE\\EMAIL"));
  Put(e, 356, Stored(log_file));
  Put(e, 437, Stored("M:\\RA\\MSGBASE\\USERS.BBS"));
  Put(e, 530, Stored("M:\\FD\\FDRESCAN.NOW"));
  Put(e, 530 + 81, Stored("M:\\FD\\FMRESCAN.NOW"));
  for (std::size_t option : {520, 522, 524, 527, 529}) Put(e, option, Byte(1));
  const char* sites[] = {"LISTSERV", "GOPHER", "ARCHIE", "MAJORDOMO", "FTP", "FILESERV"};
  // Entries are 38 bytes apart, so the second site lies at 8516 and the sixth at 8668.
  for (std::size_t i = 0; i < 6; ++i) Put(e, 8478 + 38 * i, Stored(sites[i]));
  // Names take 36 bytes and a pair 72: ROOT and SYSOP lie at 18649 and 18685, POSTMASTER and SYSOP
  // at 18721 and 18757.
  Put(e, 18649, Stored("ROOT"));
  Put(e, 18649 + 36, Stored("SYSOP"));
  Put(e, 18649 + 72, Stored("POSTMASTER"));
  Put(e, 18649 + 72 + 36, Stored("SYSOP"));
  Put(e, 12122, Stored("MAIL-DAEMON"));
  Put(e, 12122 + 21, Stored("POSTMASTER"));
  Put(e, 23883, Byte(12));
  Put(e, 23884, Byte(4));
  return e;
}

TEST(ApplyDefaults, FillsTheDocumentedFieldsAndNothingElse) {
  ConfigRecord r{};
  ApplyDefaults(r, "/opt/norvane/");
  EXPECT_TRUE(SameRecord(r, ExpectedDefaults("/opt/norvane/NORVANE.LOG")));
  EXPECT_EQ(r.SiteAkas[0].View(), r.SiteAddress.View());
}

TEST(ApplyDefaults, TheLogFileJoinsTheDirectoryWithTheHostSeparator) {
  ConfigRecord r{};
  ApplyDefaults(r, "/opt/norvane");
  EXPECT_EQ(r.LogFile.View(), "/opt/norvane/NORVANE.LOG");
}

// The directory alone has 92 characters, so the field keeps its first 80, a slash and 79 letters,
// and nothing of the file name.
TEST(ApplyDefaults, ALongProgramDirectoryIsCutToTheField) {
  const std::string dir = "/" + std::string(90, 'd') + "/";
  ConfigRecord r{};
  ApplyDefaults(r, dir);
  EXPECT_EQ(r.LogFile.View(), (dir + "NORVANE.LOG").substr(0, 80));
}

TEST(ApplyDefaults, TheRecountGivesTheCountsASaveWrites) {
  ConfigRecord r{};
  ApplyDefaults(r, "/x/");
  EXPECT_EQ(r.UpdateSemaphoreCount + r.SiteAkaCount + r.RestrictedSiteCount + r.MailboxRemapCount + r.BadHandleCount, 0);
  RecountTables(r);
  EXPECT_EQ(r.UpdateSemaphoreCount, 2);
  EXPECT_EQ(r.SiteAkaCount, 1);
  EXPECT_EQ(r.RestrictedSiteCount, 6);
  EXPECT_EQ(r.MailboxRemapCount, 2);
  EXPECT_EQ(r.BadHandleCount, 2);
  // Counts cannot be negative, so a sum of zero means that each of them is zero.
  EXPECT_EQ(r.InfobotResponseCount + r.IgnoredAccountCount + r.EncodedFilePermissionCount + r.AddressRemapCount +
                r.ListMergerCount + r.TableCount,
            0);
}

}  // namespace
}  // namespace config
