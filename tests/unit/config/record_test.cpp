#include "config/record.h"

#include <vector>

#include "config/record_fields.h"

#include <gtest/gtest.h>

#include "support.h"

namespace config {
namespace {

TEST(RecountTables, CountsEntriesInUseWhereverTheyLie) {
  ConfigRecord r{};
  // Stale counts that the recount must replace.
  r.UpdateSemaphoreCount = 4;
  r.TableCount = 50;
  r.SiteAkaCount = 0;

  r.UpdateSemaphores[4] = "LAST.NOW";
  r.SiteAkas[0] = "2:250/100";
  r.SiteAkas[9] = "2:250/109";
  r.InfobotResponses[49].Trigger = "HELP";
  r.InfobotResponses[0].Subject = "subject only: a free entry";
  r.RestrictedSites[10].Site = "FTP";
  r.RestrictedSites[11].FlagGroup = 1;  // free: no site
  r.IgnoredAccounts[24] = "X";
  r.EncodedFilePermissions[0] = "A";
  r.EncodedFilePermissions[1] = "B";
  r.EncodedFilePermissions[2] = "C";
  r.AddressRemaps[3].From = "1:2/3";
  r.AddressRemaps[4].To = "4:5/6";  // free: no From
  r.BadHandles[12] = "ROOT";
  r.ListMergers[7].Trigger = "LIST";
  r.ListMergers[8].Basename = "BASE";  // free: no trigger
  r.MailboxRemaps[14].From = "ROOT";
  r.MailboxRemaps[13].To = "SYSOP";  // free: no From
  r.Tables[25].Name = "T";
  r.Tables[26].File = "F";  // free: no name

  RecountTables(r);
  EXPECT_EQ(r.UpdateSemaphoreCount, 1);
  EXPECT_EQ(r.SiteAkaCount, 2);
  EXPECT_EQ(r.InfobotResponseCount, 1);
  EXPECT_EQ(r.RestrictedSiteCount, 1);
  EXPECT_EQ(r.IgnoredAccountCount, 1);
  EXPECT_EQ(r.EncodedFilePermissionCount, 3);
  EXPECT_EQ(r.AddressRemapCount, 1);
  EXPECT_EQ(r.BadHandleCount, 1);
  EXPECT_EQ(r.ListMergerCount, 1);
  EXPECT_EQ(r.MailboxRemapCount, 1);
  EXPECT_EQ(r.TableCount, 1);
}

TEST(RecountTables, FullTablesCountToTheirCapacity) {
  ConfigRecord r;
  std::memset(&r, 0x41, sizeof r);  // every length byte 65, above every capacity
  RecountTables(r);
  EXPECT_EQ(r.UpdateSemaphoreCount, 5);
  EXPECT_EQ(r.SiteAkaCount, 10);
  EXPECT_EQ(r.InfobotResponseCount, 50);
  EXPECT_EQ(r.RestrictedSiteCount, 50);
  EXPECT_EQ(r.IgnoredAccountCount, 25);
  EXPECT_EQ(r.EncodedFilePermissionCount, 10);
  EXPECT_EQ(r.AddressRemapCount, 10);
  EXPECT_EQ(r.BadHandleCount, 25);
  EXPECT_EQ(r.ListMergerCount, 50);
  EXPECT_EQ(r.MailboxRemapCount, 15);
  EXPECT_EQ(r.TableCount, 50);
}

TEST(RecountTables, ChangesNothingButTheCountBytes) {
  ConfigRecord r;
  for (std::size_t i = 0; i < kRecordSize; ++i) testing::BytesOf(r)[i] = static_cast<std::uint8_t>(i * 7 + 3);
  ConfigRecord expected = r;
  RecountTables(r);
  const std::size_t count_offsets[] = {
      offsetof(ConfigRecord, UpdateSemaphoreCount),  offsetof(ConfigRecord, SiteAkaCount),
      offsetof(ConfigRecord, InfobotResponseCount),  offsetof(ConfigRecord, RestrictedSiteCount),
      offsetof(ConfigRecord, IgnoredAccountCount),   offsetof(ConfigRecord, EncodedFilePermissionCount),
      offsetof(ConfigRecord, AddressRemapCount),     offsetof(ConfigRecord, BadHandleCount),
      offsetof(ConfigRecord, ListMergerCount),       offsetof(ConfigRecord, MailboxRemapCount),
      offsetof(ConfigRecord, TableCount),
  };
  for (std::size_t offset : count_offsets) testing::BytesOf(expected)[offset] = testing::BytesOf(r)[offset];
  EXPECT_TRUE(testing::SameRecord(r, expected));
}

TEST(ShortStrInRecord, ALengthByteAboveTheCapacityReadsAsTheFullField) {
  ConfigRecord r;
  std::memset(&r, 0xFF, sizeof r);
  EXPECT_EQ(r.SiteAddress.View().size(), 23u);
  EXPECT_EQ(r.Tables[49].Name.View().size(), 8u);
  EXPECT_EQ(r.LogFile.Str(), std::string(80, '\xFF'));
  // The view stays inside the field, not in the next one.
  EXPECT_EQ(static_cast<const void*>(r.SiteAddress.View().data() + r.SiteAddress.View().size()),
            static_cast<const void*>(&r.Domain));
}

TEST(ShortStrInRecord, AShorterValueKeepsTheBytesBehindIt) {
  ConfigRecord r{};
  r.Domain = "example.org";
  r.Domain = "ab";
  EXPECT_EQ(r.Domain.length, 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Domain.chars), 11), "abample.org");
}

// The field table names every byte of the record exactly once, so that a
// field left out of it (and so out of the check that every edited field has
// a screen) fails here.
TEST(RecordFields, CoverEveryByteOfTheRecordOnce) {
  std::vector<int> owner(kRecordSize, -1);
  const auto fields = RecordFields();
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const RecordField& field = fields[f];
    ASSERT_GE(field.entries, 1) << field.name;
    EXPECT_TRUE(field.first_entry >= 1 && field.first_entry <= field.last_entry &&
                field.last_entry <= field.entries)
        << field.name;
    if (field.entries > 1) {
      EXPECT_GE(field.stride, field.size) << field.name;
    }
    for (int entry = 0; entry < field.entries; ++entry) {
      for (std::size_t b = 0; b < field.size; ++b) {
        const std::size_t at = field.offset + entry * field.stride + b;
        ASSERT_LT(at, kRecordSize) << field.name;
        EXPECT_EQ(owner[at], -1) << field.name << " overlaps " << fields[owner[at]].name;
        owner[at] = static_cast<int>(f);
      }
    }
  }
  for (std::size_t at = 0; at < kRecordSize; ++at) EXPECT_NE(owner[at], -1) << "byte " << at;
}

}  // namespace
}  // namespace config
