/*
 * Pins down the fixed-layout configuration record and the field table that describes it. The first
 * tests fill a record, by entry or by raw byte pattern, run the recount over it, and compare the
 * count bytes and then the rest of the record. The next ones look at short strings in place, where
 * the length byte and the characters behind it can disagree. The last group walks the field and
 * table descriptions and checks them against the record size, against each other and against a
 * fixed list of choice words.
 */
#include "config/record.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "config/record_fields.h"
#include "config/table.h"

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

  // The entries sit at the ends and in the middle of their tables with free ones before them, so a
  // recount that stopped at the first free entry would find none here. SiteAkas, filled at 0 and
  // 9, must give 2, not the 10 that the last used position would suggest.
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
  // The fill also puts 65 in each count byte, so the capacities expected below can only come from
  // the recount.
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
  // The pattern starts 3, 10, 17 and wraps at 256 (byte 36 is 255, byte 37 is 6). Since 7 is odd,
  // a value returns only after 256 bytes, so neighbouring bytes differ and a shifted or stray
  // write shows up.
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
  // The counts are taken over as the recount left them, so the comparison speaks only for the
  // other bytes; the two tests above check the count values.
  for (std::size_t offset : count_offsets) testing::BytesOf(expected)[offset] = testing::BytesOf(r)[offset];
  EXPECT_TRUE(testing::SameRecord(r, expected));
}

TEST(ShortStrInRecord, ALengthByteAboveTheCapacityReadsAsTheFullField) {
  ConfigRecord r;
  // Each length byte now claims 255 characters, and a read must cut that down to the field's
  // capacity: 23, 8 and 80 below. The pointer comparison at the end also relies on Domain directly
  // following SiteAddress.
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
  // Reads all 11 characters past the length of 2. Only the first two of "example.org" were
  // overwritten, so "ample.org" still stands behind "ab".
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Domain.chars), 11), "abample.org");
}

// The field table names every byte of the record exactly once, so that a
// field left out of it (and so out of the check that every edited field has
// a screen, and out of the text form) fails here.
TEST(RecordFields, CoverEveryByteOfTheRecordOnce) {
  // For each byte, the index of the field that claimed it, or -1 while unclaimed.
  std::vector<int> owner(kRecordSize, -1);
  const auto fields = RecordFields();
  for (std::size_t f = 0; f < fields.size(); ++f) {
    const RecordField& field = fields[f];
    // A field outside any table counts as a single entry with stride 0, so the same loops serve
    // both kinds.
    const int entries = field.table ? field.table->capacity : 1;
    const std::size_t stride = field.table ? field.table->stride : 0;
    for (int entry = 0; entry < entries; ++entry) {
      for (std::size_t b = 0; b < field.size; ++b) {
        // A table field's offset is that of its first entry. With offset 100 and stride 10, byte 1
        // of entry 2 lands at 100 + 20 + 1 = 121.
        const std::size_t at = field.offset + entry * stride + b;
        // Has to be an ASSERT: the lines below index owner with this value.
        ASSERT_LT(at, kRecordSize) << field.name;
        // The message is evaluated only on failure, when owner[at] is a real field index; for an
        // unclaimed byte it would index with -1.
        EXPECT_EQ(owner[at], -1) << field.name << " overlaps " << fields[owner[at]].name;
        owner[at] = static_cast<int>(f);
      }
    }
  }
  // Overlaps were caught above; this finds the gaps.
  for (std::size_t at = 0; at < kRecordSize; ++at) EXPECT_NE(owner[at], -1) << "byte " << at;
}

// Finds the field that starts exactly at offset, or null if none does; an offset inside a field
// does not match. The returned pointer outlives the loop, so RecordFields must hand out elements
// in lasting storage, not a fresh container. For table fields only the first entry's offset can be
// found.
const RecordField* FieldAt(std::size_t offset) {
  for (const RecordField& field : RecordFields())
    if (field.offset == offset) return &field;
  return nullptr;
}

// Every table is counted by one count byte of its own, which lies outside
// it, and each of its entries begins with the text that marks it in use.
TEST(RecordFields, EveryTableHasItsOwnCountAndEntriesThatBeginWithTheirMark) {
  // Being a set, it ends up smaller than the number of tables if two of them share a count byte,
  // which the size comparison after the loop detects.
  std::set<std::size_t> count_offsets;
  for (const RecordTable* table : RecordTables()) {
    SCOPED_TRACE(std::string(table->name));
    const RecordField* count = FieldAt(table->count_offset);
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->kind, ValueKind::Count) << count->name;
    EXPECT_EQ(count->table, nullptr) << "a count lies outside its table";
    count_offsets.insert(table->count_offset);
    const RecordField* mark = FieldAt(table->offset);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->table, table);
    EXPECT_TRUE(mark->kind == ValueKind::Text || mark->kind == ValueKind::Address) << mark->name;
    for (const RecordField& field : RecordFields()) {
      if (field.table == table) {
        // Both sides refer to the first entry. A field that ends within one stride there stays
        // within its own entry in the later ones too.
        EXPECT_LE(field.offset + field.size, table->offset + table->stride) << field.name;
      }
    }
  }
  EXPECT_EQ(count_offsets.size(), RecordTables().size());
  // The reverse direction: no count field without a table that uses it, and no field pointing to a
  // table missing from the list. Tables are matched by address, so an equal copy would not pass.
  for (const RecordField& field : RecordFields()) {
    if (field.kind == ValueKind::Count) {
      EXPECT_EQ(count_offsets.count(field.offset), 1u) << field.name;
    }
    if (field.table) {
      const auto tables = RecordTables();
      EXPECT_NE(std::find(tables.begin(), tables.end(), field.table), tables.end()) << field.name;
    }
  }
}

TEST(RecordFields, NamesAreUniqueAndSizesFitTheirKinds) {
  std::set<std::string_view> names;
  for (const RecordField& field : RecordFields()) {
    SCOPED_TRACE(std::string(field.name));
    // insert reports false in second when the name is already in the set.
    EXPECT_TRUE(names.insert(field.name).second) << "named twice";
    switch (field.kind) {
      case ValueKind::Byte:
      case ValueKind::YesNo:
      case ValueKind::Choice:
      case ValueKind::Count:
        EXPECT_EQ(field.size, 1u);
        break;
      case ValueKind::Word:
      case ValueKind::FlagPair:
        EXPECT_EQ(field.size, 2u);
        break;
      case ValueKind::Text:
      case ValueKind::Address:
        // A text is a length byte followed by its characters, so two bytes is the least that can
        // hold one character.
        EXPECT_GE(field.size, 2u);
        break;
      case ValueKind::Reserved:
        break;
    }
    // Works both ways: a choice field without words fails, and so does a field of another kind
    // that carries some.
    EXPECT_EQ(field.choices.empty(), field.kind != ValueKind::Choice);
  }
}

// The words are those the screens offer, in the order of the values.
TEST(RecordFields, ChoicesCarryTheWordsOfTheirScreens) {
  // Words are separated by bars, and their order matters as much as their spelling. The two Action
  // lists differ: only the one for InfobotResponses ends in "Delay run".
  const std::map<std::string_view, std::string_view> expected = {
      {"MessageBaseType", "JAM"},
      {"UserBaseType", "RA|Text|None"},
      {"LogMode", "Norm|Full"},
      {"InfobotResponses.Action", "Return|Reply and forward|Run|Delay run"},
      {"Tables.Action", "Return|Reply and forward|Run"},
      {"ListMergers.MatchOn", "To|From|Disable"},
      {"ListMergers.Outbound", "Allow|Restrict"},
  };
  std::map<std::string_view, std::string_view> found;
  for (const RecordField& field : RecordFields())
    if (field.kind == ValueKind::Choice) found[field.name] = field.choices;
  // Comparing whole maps means that a choice field added, dropped or renamed fails as well as one
  // with changed words, so a new choice field needs an entry above.
  EXPECT_EQ(found, expected);
}

}  // namespace
}  // namespace config
