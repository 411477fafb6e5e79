// Records and keyword texts of arbitrary bytes: nothing may crash, read or
// write outside its field, or leave a count that does not match its table.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <type_traits>

#include "config/legacy_import.h"
#include "config/store.h"
#include "config/table.h"
#include "store_fixture.h"
#include "support.h"

namespace config {
namespace {

using testing::BytesOf;
using testing::RecordBytes;
using testing::StoreTest;

// Calls f with every short string of the record.
template <typename F>
void ForEachText(const ConfigRecord& r, F&& f) {
  // A braced list deduces a single element type, so only fields of one and the same string type
  // can share a loop. The callback is instantiated anew for each string type it meets, so it has
  // to be generic.
  for (const auto* s : {&r.UucpAddress, &r.UucpSecondary, &r.SiteAddress}) f(*s);
  f(r.Domain);
  f(r.ServerName);
  for (const auto* s : {&r.NetmailPath, &r.MessageBasePath, &r.LogFile, &r.UserBasePath}) f(*s);
  for (const auto& s : r.UpdateSemaphores) f(s);
  for (const auto& s : r.SiteAkas) f(s);
  for (const auto& e : r.InfobotResponses) {
    f(e.Trigger);
    f(e.Subject);
    f(e.File);
  }
  for (const auto& e : r.RestrictedSites) f(e.Site);
  for (const auto& s : r.IgnoredAccounts) f(s);
  for (const auto& s : r.EncodedFilePermissions) f(s);
  for (const auto& e : r.AddressRemaps) {
    f(e.From);
    f(e.To);
  }
  for (const auto& s : r.BadHandles) f(s);
  for (const auto& e : r.ListMergers) {
    f(e.Trigger);
    f(e.Basename);
  }
  for (const auto& e : r.MailboxRemaps) {
    f(e.From);
    f(e.To);
  }
  for (const auto& e : r.Tables) {
    f(e.Name);
    f(e.File);
  }
}

// Every text read from the record stays inside its own field.
::testing::AssertionResult TextsStayInTheirFields(const ConfigRecord& r) {
  // Misplaced texts are counted instead of ending the walk, because ForEachText ignores what its
  // callback does and cannot be stopped early.
  std::size_t outside = 0;
  ForEachText(r, [&](const auto& s) {
    // The capacity belongs to the string's type, and s is a const reference here, so the reference
    // and const must come off before Capacity can be named.
    constexpr std::size_t capacity = std::remove_cvref_t<decltype(s)>::Capacity;
    const std::string_view view = s.View();
    const auto* begin = reinterpret_cast<const char*>(s.chars);
    // A record of random bytes can hold a length byte larger than its field. A stored length of
    // 200 in a field of 80 must give a view of 80 characters, a stored 12 a view of 12, and both
    // must start at the field's own first character.
    if (view.size() > capacity || view.data() != begin || view.size() != std::min<std::size_t>(s.length, capacity))
      ++outside;
  });
  if (outside == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << outside << " texts reach outside their fields";
}

// Ties the offset of a table's count byte to the number of entries the table holds and to a
// function that counts the entries really in use. The lambdas capture nothing and so convert to
// plain function pointers, which lets tables of different entry types stand in one array.
struct TableCount {
  std::size_t count_offset;
  std::size_t capacity;
  std::uint8_t (*in_use)(const ConfigRecord&);
};
// RandomRecord and CountsAreExact both walk this list, as does the save test when it takes over
// the counts. A table without a row here gets no edge counts and no check, and its recounted byte
// would show up as a difference after a save.
const TableCount kTableCounts[] = {
    {offsetof(ConfigRecord, UpdateSemaphoreCount), 5, [](const ConfigRecord& r) { return CountInUse(r.UpdateSemaphores); }},
    {offsetof(ConfigRecord, SiteAkaCount), 10, [](const ConfigRecord& r) { return CountInUse(r.SiteAkas); }},
    {offsetof(ConfigRecord, InfobotResponseCount), 50, [](const ConfigRecord& r) { return CountInUse(r.InfobotResponses); }},
    {offsetof(ConfigRecord, RestrictedSiteCount), 50, [](const ConfigRecord& r) { return CountInUse(r.RestrictedSites); }},
    {offsetof(ConfigRecord, IgnoredAccountCount), 25, [](const ConfigRecord& r) { return CountInUse(r.IgnoredAccounts); }},
    {offsetof(ConfigRecord, EncodedFilePermissionCount), 10,
     [](const ConfigRecord& r) { return CountInUse(r.EncodedFilePermissions); }},
    {offsetof(ConfigRecord, AddressRemapCount), 10, [](const ConfigRecord& r) { return CountInUse(r.AddressRemaps); }},
    {offsetof(ConfigRecord, BadHandleCount), 25, [](const ConfigRecord& r) { return CountInUse(r.BadHandles); }},
    {offsetof(ConfigRecord, ListMergerCount), 50, [](const ConfigRecord& r) { return CountInUse(r.ListMergers); }},
    {offsetof(ConfigRecord, MailboxRemapCount), 15, [](const ConfigRecord& r) { return CountInUse(r.MailboxRemaps); }},
    {offsetof(ConfigRecord, TableCount), 50, [](const ConfigRecord& r) { return CountInUse(r.Tables); }},
};

::testing::AssertionResult CountsAreExact(const ConfigRecord& r) {
  // The stored byte is read by its offset and compared with a fresh count of the entries. Both
  // conditions matter: the count must fit the table and must also match what is in it. The first
  // table that fails ends the check and is named by its offset.
  for (const TableCount& t : kTableCounts) {
    const std::uint8_t count = BytesOf(r)[t.count_offset];
    if (count > t.capacity || count != t.in_use(r))
      return ::testing::AssertionFailure() << "count at " << t.count_offset << " is " << int(count) << ", "
                                           << int(t.in_use(r)) << " entries in use";
  }
  return ::testing::AssertionSuccess();
}

// Gives a record in which every byte is random, so length bytes, counts and flags take values no
// editor would write. About half of the records then get counts near the table ends: for a table
// of 5 entries the value is 0 to 7, so 6 and 7 lie beyond the last entry.
ConfigRecord RandomRecord(std::mt19937& rng) {
  ConfigRecord r;
  for (std::size_t i = 0; i < kRecordSize; ++i) BytesOf(r)[i] = static_cast<std::uint8_t>(rng());
  // Counts around the capacities, where the edges of the tables are.
  if (rng() % 2)
    for (const TableCount& t : kTableCounts) BytesOf(r)[t.count_offset] = static_cast<std::uint8_t>(rng() % (t.capacity + 3));
  return r;
}

// Keyword text built of pieces that reach every path of the import, and of
// noise: NUL bytes, tabs, lone CRs, bytes above 127, very long lines.
std::string RandomText(std::mt19937& rng, std::size_t max_pieces = 400, std::size_t max_run = 3000) {
  // Keywords, separators, addresses and numbers are mixed without regard to grammar. Some pieces
  // aim at limits, such as 99999999999, which does not fit in 32 bits, and the lone carriage
  // return, which ends a line differently from the usual pair.
  static const char* const kPieces[] = {
      "TABLE", "LIMIT", "PROCESS", "NETMAIL", "REMAP", "UPDATE", "XADDRESS", "RESPOND", "IGNORE", "USERS",
      "UUCP_ADDRESS", "UUCP_REGATE", "SITE_ADDRESS", "SITE_NAME", "SITE_BASE", "SITE_SERVERNAME", "LOG",
      "MAX_HANDLE_LENGTH", "MIN_HANDLE_LENGTH", "SET_HANDLE_FLAG", "BAD_HANDLE", "RESTRICT", "ALLOW_UUENCODED",
      "MERGE", "OPTION", "CACHE_TABLES", "DOT_RETRY", "NOSCAN", "RA2", "ASCII", "JAM", "*", "?", "/", " ",
      "  ", "\t", "\r\n", "\n", "\r", "A1", "d8", "2:250/100", "c:\\path\\", "-1", "$FF", "99999999999",
  };
  std::string text;
  // The count runs from 0 to max_pieces - 1, so an empty text is among the results.
  const std::size_t pieces = rng() % max_pieces;
  for (std::size_t i = 0; i < pieces; ++i) {
    // Two of the eight values give noise and the other six a piece from the list, so about three
    // quarters of the pieces are meaningful and keywords still turn up often enough to be
    // recognised.
    switch (rng() % 8) {
      case 0:
        text.push_back(static_cast<char>(rng()));  // any byte, NUL and Ctrl-Z included
        break;
      case 1:
        text.append(rng() % max_run, static_cast<char>('A' + rng() % 26));  // a very long run
        break;
      default:
        text += kPieces[rng() % std::size(kPieces)];
    }
  }
  return text;
}

// Each round writes a random record, loads it, checks it in memory, saves it and compares the
// file. The generator has a fixed seed, so the round number in a failure message leads back to the
// same record.
TEST_F(StoreTest, RandomRecordsLoadAndSaveBackWithOnlyCountsAndRevisionChanged) {
  std::mt19937 rng(20251);
  for (int round = 0; round < 30; ++round) {
    ConfigRecord stored = RandomRecord(rng);
    WriteFile("NORVANE.CFG", RecordBytes(stored));
    Load();
    ASSERT_TRUE(notices_.empty());
    ASSERT_TRUE(TextsStayInTheirFields(TheConfig));
    // Loading raises an older revision to the current one and leaves an equal or higher one alone,
    // so the expected record is adjusted in the same way. The comparison that follows also shows
    // that loading leaves wrong counts as they were stored.
    if (stored.RecordRevision.Get() < kCurrentRevision) stored.RecordRevision = kCurrentRevision;
    ASSERT_TRUE(testing::SameRecord(TheConfig, stored)) << "round " << round;

    // Nothing was edited since the load, and a save without changes may report NothingToSave.
    // Forcing the prompt makes sure the record is written.
    ForceSavePrompt();
    ASSERT_EQ(Save(true), SaveOutcome::Written);
    const std::string file = ReadFile("NORVANE.CFG");
    ASSERT_EQ(file, RecordBytes(TheConfig));
    EXPECT_TRUE(CountsAreExact(TheConfig));
    // Saving recounts the tables, so the random counts in the expected record are out of date.
    // They are taken from TheConfig only after CountsAreExact has checked them there; every other
    // byte must still equal what was first stored.
    for (const TableCount& t : kTableCounts) BytesOf(stored)[t.count_offset] = BytesOf(TheConfig)[t.count_offset];
    EXPECT_EQ(file, RecordBytes(stored)) << "round " << round;
  }
}

TEST_F(StoreTest, RandomTextsImportWithExactCounts) {
  std::mt19937 rng(7);
  for (int round = 0; round < 150; ++round) {
    std::string text = RandomText(rng);
    // A file of exactly kRecordSize bytes would be loaded as a binary record and not imported as
    // text, so one more byte keeps it on the import path.
    if (text.size() == kRecordSize) text.push_back('\n');
    WriteFile("NORVANE.CFG", text);
    Load();
    ASSERT_FALSE(notices_.empty());
    EXPECT_EQ(notices_[0], Creating());
    // Then, for lines the import ignored, how many.
    ASSERT_LE(notices_.size(), 2u);
    // The second notice is optional, because a random text may happen to contain no line that
    // counts as ignored.
    if (notices_.size() == 2) {
      EXPECT_EQ(notices_[1].what, Event::IgnoredLines);
    }
    ASSERT_TRUE(CountsAreExact(TheConfig)) << "round " << round;
    EXPECT_LE(TheConfig.MaxHandleLength, 20);
    EXPECT_GE(TheConfig.MinHandleLength, 1);
    // A minimum above the maximum is accepted only when the maximum is 0: a minimum of 4 with a
    // maximum of 0 passes, with a maximum of 3 it fails.
    EXPECT_TRUE(TheConfig.MinHandleLength <= TheConfig.MaxHandleLength || TheConfig.MaxHandleLength == 0);
    EXPECT_EQ(TheConfig.RecordRevision.Get(), kCurrentRevision);
    ASSERT_TRUE(TextsStayInTheirFields(TheConfig));
  }
}

// What each keyword may change: its field, or its table with the count
// byte right behind it.
struct Reach {
  // Applied as a single line, with arguments chosen to suit the keyword.
  const char* line;
  std::size_t begin, size;
};
// Each row allows one unbroken range, and the + 1 takes in the count byte after a table. LIMIT and
// SET_HANDLE_FLAG have literal sizes, 4 and 2 bytes, counted from the first field they set. A
// keyword that wrote to two separate places would not fit in one row.
const Reach kReaches[] = {
    {"TABLE N *F", offsetof(ConfigRecord, Tables), sizeof(ConfigRecord::Tables) + 1},
    {"LIMIT 1 2", offsetof(ConfigRecord, PostingLimitLevel), 4},
    {"PROCESS 1:2/3", offsetof(ConfigRecord, SiteAkas), sizeof(ConfigRecord::SiteAkas) + 1},
    {"NETMAIL C:\\X", offsetof(ConfigRecord, NetmailPath), sizeof(ConfigRecord::NetmailPath)},
    {"REMAP A/B", offsetof(ConfigRecord, MailboxRemaps), sizeof(ConfigRecord::MailboxRemaps) + 1},
    {"UPDATE X", offsetof(ConfigRecord, UpdateSemaphores), sizeof(ConfigRecord::UpdateSemaphores) + 1},
    {"XADDRESS A B", offsetof(ConfigRecord, AddressRemaps), sizeof(ConfigRecord::AddressRemaps) + 1},
    {"RESPOND T ?F S", offsetof(ConfigRecord, InfobotResponses), sizeof(ConfigRecord::InfobotResponses) + 1},
    {"IGNORE X", offsetof(ConfigRecord, IgnoredAccounts), sizeof(ConfigRecord::IgnoredAccounts) + 1},
    {"USERS RA2 C:\\RA", offsetof(ConfigRecord, UserBasePath), sizeof(ConfigRecord::UserBasePath)},
    {"UUCP_ADDRESS A", offsetof(ConfigRecord, UucpAddress), sizeof(ConfigRecord::UucpAddress)},
    {"UUCP_REGATE A", offsetof(ConfigRecord, UucpSecondary), sizeof(ConfigRecord::UucpSecondary)},
    {"SITE_ADDRESS A", offsetof(ConfigRecord, SiteAddress), sizeof(ConfigRecord::SiteAddress)},
    {"SITE_NAME A", offsetof(ConfigRecord, Domain), sizeof(ConfigRecord::Domain)},
    {"SITE_BASE JAM X", offsetof(ConfigRecord, MessageBasePath), sizeof(ConfigRecord::MessageBasePath)},
    {"SITE_SERVERNAME A", offsetof(ConfigRecord, ServerName), sizeof(ConfigRecord::ServerName)},
    {"LOG X", offsetof(ConfigRecord, LogFile), sizeof(ConfigRecord::LogFile)},
    {"MAX_HANDLE_LENGTH 5", offsetof(ConfigRecord, MaxHandleLength), 1},
    {"MIN_HANDLE_LENGTH 5", offsetof(ConfigRecord, MinHandleLength), 1},
    {"SET_HANDLE_FLAG A1", offsetof(ConfigRecord, HandleFlagGroup), 2},
    {"BAD_HANDLE X", offsetof(ConfigRecord, BadHandles), sizeof(ConfigRecord::BadHandles) + 1},
    {"RESTRICT X A1", offsetof(ConfigRecord, RestrictedSites), sizeof(ConfigRecord::RestrictedSites) + 1},
    {"ALLOW_UUENCODED X", offsetof(ConfigRecord, EncodedFilePermissions),
     sizeof(ConfigRecord::EncodedFilePermissions) + 1},
    {"MERGE T X Y Z NOSCAN", offsetof(ConfigRecord, ListMergers), sizeof(ConfigRecord::ListMergers) + 1},
    {"OPTION CACHE_TABLES", offsetof(ConfigRecord, CacheTables), 1},
};

// The records agree everywhere but in [begin, end).
::testing::AssertionResult SameOutside(const ConfigRecord& a, const ConfigRecord& b, std::size_t begin,
                                       std::size_t end) {
  // The ranges are half open, so the byte at end is already compared. The quick comparison settles
  // the usual case, and the loop over single bytes runs only to find the offset to report.
  const std::size_t parts[][2] = {{0, begin}, {end, kRecordSize}};
  for (const auto& part : parts) {
    if (std::memcmp(BytesOf(a) + part[0], BytesOf(b) + part[0], part[1] - part[0]) == 0) continue;
    for (std::size_t i = part[0]; i < part[1]; ++i)
      if (BytesOf(a)[i] != BytesOf(b)[i]) return ::testing::AssertionFailure() << "changed at offset " << i;
  }
  return ::testing::AssertionSuccess();
}

// Every keyword starts from a fresh copy of the same random record, so one line's writes cannot
// hide another's. The count bytes may be far too large, and a line that used such a count as an
// index would write beyond its table and be caught. A line that changes nothing passes too.
TEST(ApplyLegacyLineOnAnyRecord, WritesStayInsideTheirFieldOrTable) {
  std::mt19937 rng(99);
  for (int round = 0; round < 100; ++round) {
    const ConfigRecord before = RandomRecord(rng);
    for (const Reach& reach : kReaches) {
      ConfigRecord after = before;
      ApplyLegacyLine(after, reach.line);
      ASSERT_TRUE(SameOutside(after, before, reach.begin, reach.begin + reach.size))
          << reach.line << ", round " << round;
    }
  }
}

// One record takes all 20000 lines, so its tables can fill up and later lines meet full ones. Line
// breaks and NUL bytes inside a text reach ApplyLegacyLine unsplit, as part of one line.
TEST(ApplyLegacyLineOnAnyRecord, RandomLinesKeepCountsExact) {
  std::mt19937 rng(3);
  ConfigRecord r{};
  for (int line = 0; line < 20000; ++line) {
    ApplyLegacyLine(r, RandomText(rng, 12, 200));
  }
  EXPECT_TRUE(CountsAreExact(r));
  EXPECT_TRUE(TextsStayInTheirFields(r));
}

}  // namespace
}  // namespace config
