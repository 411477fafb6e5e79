#include "config/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "config/record.h"

namespace config {
namespace {

// The bytes of an entry, for comparing whole entries.
template <typename Entry>
std::string BytesOf(const Entry& entry) {
  return std::string(reinterpret_cast<const char*>(&entry), sizeof entry);
}

RestrictedSite Site(const char* name, std::uint8_t group, std::uint8_t mask) {
  RestrictedSite site;
  std::memset(&site, 0xA5, sizeof site);  // bytes behind the name that must travel along
  site.Site.Set(name);
  site.FlagGroup = group;
  site.FlagMask = mask;
  return site;
}

// A table seen through the field table is the same view as the table of
// the record itself: the same bytes, entries, capacity and kind of entry.
TEST(TableView, OfTheFieldTableIsTheViewOfTheRecordsOwnTable) {
  static ConfigRecord r;
  const auto same = [](const TableView& a, const TableView& b) {
    return a.first == b.first && a.entry_size == b.entry_size && a.capacity == b.capacity &&
           a.bare_names == b.bare_names;
  };
  const TableView views[] = {
      ViewOf(r.UpdateSemaphores), ViewOf(r.SiteAkas),       ViewOf(r.InfobotResponses),
      ViewOf(r.RestrictedSites),  ViewOf(r.IgnoredAccounts), ViewOf(r.EncodedFilePermissions),
      ViewOf(r.AddressRemaps),    ViewOf(r.BadHandles),      ViewOf(r.ListMergers),
      ViewOf(r.MailboxRemaps),    ViewOf(r.Tables),
  };
  ASSERT_EQ(RecordTables().size(), std::size(views));
  for (const RecordTable* table : RecordTables()) {
    const TableView view = ViewOf(r, *table);
    EXPECT_EQ(std::count_if(std::begin(views), std::end(views), [&](const TableView& v) { return same(v, view); }), 1)
        << table->name;
  }
}

TEST(TableView, CountsEveryEntryInUseWhereverItLies) {
  RestrictedSite sites[4]{};
  const TableView view = ViewOf(sites);
  EXPECT_EQ(CountInUse(view), 0);
  sites[1].Site.Set("B");
  sites[3].Site.Set("D");
  EXPECT_EQ(CountInUse(view), 2);
  EXPECT_EQ(CountInUse(view), CountInUse(sites));
  for (RestrictedSite& site : sites) site.Site.Set("X");
  EXPECT_EQ(CountInUse(view), 4);
}

TEST(TableView, LeadingEntriesInUseStopAtTheFirstFreeOneOrTheEnd) {
  RestrictedSite sites[4]{};
  const TableView view = ViewOf(sites);
  EXPECT_EQ(view.capacity, 4);
  EXPECT_EQ(view.entry_size, sizeof(RestrictedSite));
  EXPECT_EQ(LeadingInUse(view), 0);
  sites[0].Site.Set("A");
  sites[1].Site.Set("B");
  sites[3].Site.Set("D");  // after the gap: not counted
  EXPECT_EQ(LeadingInUse(view), 2);
  // Entries counted as listed, free or not, and the run in use after them.
  EXPECT_EQ(LeadingInUse(view, 1), 2);
  EXPECT_EQ(LeadingInUse(view, 3), 4);
  EXPECT_EQ(LeadingInUse(view, 4), 4);
  sites[2].Site.Set("C");
  EXPECT_EQ(LeadingInUse(view), 4);
  sites[0].Site.Set("");
  EXPECT_EQ(LeadingInUse(view, 1), 4);
  EXPECT_FALSE(view.bare_names);
  base::ShortStr<35> names[2]{};
  EXPECT_TRUE(ViewOf(names).bare_names);
}

TEST(TableView, InsClearsTheNextEntryWholeOrOnlyItsNameLength) {
  RestrictedSite sites[3] = {Site("A", 1, 1), Site("B", 2, 4), Site("C", 3, 8)};
  EXPECT_EQ(InsertEntry(ViewOf(sites), 1), 2);
  EXPECT_EQ(BytesOf(sites[1]), std::string(sizeof(RestrictedSite), '\0'));
  EXPECT_EQ(sites[0].Site.Str(), "A");
  EXPECT_EQ(sites[2].Site.Str(), "C") << "only the new entry is cleared";

  base::ShortStr<35> names[2]{};
  names[0].Set("FIRST");
  names[1].Set("OLD NAME");
  EXPECT_EQ(InsertEntry(ViewOf(names), 1), 2);
  EXPECT_EQ(names[1].length, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(names[1].chars), 8), "OLD NAME");
  EXPECT_EQ(names[0].Str(), "FIRST");
}

TEST(TableView, InsOnAFullTableChangesNothing) {
  RestrictedSite sites[2] = {Site("A", 1, 1), Site("B", 2, 4)};
  const std::string before = BytesOf(sites);
  EXPECT_EQ(InsertEntry(ViewOf(sites), 2), 0);
  EXPECT_EQ(BytesOf(sites), before);
}

TEST(TableView, RemovingEntryThreeOfFiveMovesTheLaterOnesUpWhole) {
  RestrictedSite sites[6] = {Site("ONE", 1, 1), Site("TWO", 1, 2), Site("THREE", 1, 4),
                             Site("FOUR", 2, 8), Site("FIVE", 3, 16), Site("SIX", 4, 128)};
  sites[5].Site.length = 0;  // a free entry after the five in use
  const std::string four = BytesOf(sites[3]), five = BytesOf(sites[4]), six = BytesOf(sites[5]);
  RemoveEntry(ViewOf(sites), 3, 5);
  EXPECT_EQ(BytesOf(sites[2]), four);
  EXPECT_EQ(BytesOf(sites[3]), five);
  std::string freed = five;
  freed[0] = 0;  // only the length of its site
  EXPECT_EQ(BytesOf(sites[4]), freed);
  EXPECT_EQ(BytesOf(sites[5]), six);
  EXPECT_EQ(sites[0].Site.Str(), "ONE");
  EXPECT_EQ(LeadingInUse(ViewOf(sites)), 4);
}

TEST(TableView, RemovingTheOnlyEntryFreesIt) {
  RestrictedSite sites[2] = {Site("ONLY", 2, 4), {}};
  std::string expected = BytesOf(sites[0]);
  expected[0] = 0;
  RemoveEntry(ViewOf(sites), 1, 1);
  EXPECT_EQ(BytesOf(sites[0]), expected);
  EXPECT_EQ(LeadingInUse(ViewOf(sites)), 0);
}

TEST(TableView, ANameMovedUpIsAssignedAndLeavesTheBytesBehindIt) {
  base::ShortStr<35> names[3];
  std::memset(names, '#', sizeof names);
  names[0].Set("A LONGER FIRST NAME");
  names[1].Set("BOB");
  names[2].length = 200;  // from a damaged file: never read past the entry
  RemoveEntry(ViewOf(names), 1, 3);
  EXPECT_EQ(names[0].Str(), "BOB");
  // The rest of the first name stays behind the new one, as an assignment leaves it.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(names[0].chars), 19), "BOBONGER FIRST NAME");
  EXPECT_EQ(names[1].length, 35);
  EXPECT_EQ(names[1].Str(), std::string(35, '#'));
  EXPECT_EQ(names[2].length, 0);
}

}  // namespace
}  // namespace config
