// One entry of a list by name: the keys that name an entry or a value of
// one, the nearest key to one that is not known, and an entry read, set,
// added and deleted by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/entry_rules.h"
#include "tests/unit/text/text_fixture.h"

namespace config::text::testing {
namespace {

// One row of the table below: a name and the place it must resolve to. For a row with valid false,
// only the absence of a place is checked, so its other columns are never compared.
struct PlaceCase {
  std::string_view name;
  std::string_view section;  // empty: the revision, or no place at all
  std::string_view key;      // empty: no key
  int entry;                 // 0: none
  bool valid = true;
};

TEST(PlaceNamed, NamesAnEntryOrAValueOfOneInBothNotations) {
  // A place may be well formed without the entry existing: entry 0 and a huge number both resolve,
  // and the huge one comes back as 1000000 instead of overflowing. Whether the list has such an
  // entry is decided later, when the key is read. A sign, an empty part or an unclosed bracket
  // yields no place at all.
  const PlaceCase cases[] = {
      {"revision", "", "revision", 0},
      {"general.domain", "general", "domain", 0},
      {"restricted_site", "restricted_site", "", 0},
      {"restricted_site.3", "restricted_site", "", 3},
      {"restricted_site.3.site", "restricted_site", "site", 3},
      {"restricted_site[3].site", "restricted_site", "site", 3},
      {"restricted_site[3]", "restricted_site", "", 3},
      {"userid.bad_handles.4", "userid", "bad_handles", 4},
      {"userid.bad_handles[25]", "userid", "bad_handles", 25},
      {"general.site_akas.2", "general", "site_akas", 2},
      {"ignored_account.1.name", "ignored_account", "name", 1},
      {"restricted_site.0", "restricted_site", "", 0 /* entry 0, asked for */},
      {"restricted_site.99999999999999", "restricted_site", "", 1000000},
      // Shapes that name nothing.
      {"restricted_site.site", "", "", 0, false},
      {"restricted_site.3.nope", "", "", 0, false},
      {"restricted_site.3.site.4", "", "", 0, false},
      {"restricted_site.3.4", "", "", 0, false},
      {"general.domain.3", "", "", 0, false},
      {"general.3", "", "", 0, false},
      {"general.3.domain", "", "", 0, false},
      {"userid.bad_handles.4.x", "", "", 0, false},
      {"3", "", "", 0, false},
      {"revision.1", "", "", 0, false},
      {"restricted_site.-1", "", "", 0, false},
      {"restricted_site.+1", "", "", 0, false},
      {"restricted_site.", "", "", 0, false},
      {"restricted_site..site", "", "", 0, false},
      {"restricted_site[x].site", "", "", 0, false},
      {"restricted_site[3", "", "", 0, false},
      {"[3].site", "", "", 0, false},
      {"", "", "", 0, false},
  };
  for (const PlaceCase& c : cases) {
    const std::optional<DocumentPlace> place = PlaceNamed(c.name);
    // This stops the test at the first mismatch, because the checks below dereference the place.
    ASSERT_EQ(place.has_value(), c.valid) << c.name;
    if (!place) continue;
    // Section and key are pointers that may be null. The revision has no section and a whole entry
    // has no key, and both cases are compared as empty text.
    EXPECT_EQ(place->section ? place->section->name : "", c.section) << c.name;
    EXPECT_EQ(place->key ? place->key->key : "", c.key) << c.name;
    // A 0 in the entry column normally means that no entry was named. This one name really asks
    // for entry 0, so it is told apart by its text and must carry an entry whose value is 0.
    const bool asks_entry_zero = c.name == "restricted_site.0";
    EXPECT_EQ(place->entry.has_value(), c.entry != 0 || asks_entry_zero) << c.name;
    if (place->entry) {
      EXPECT_EQ(*place->entry, c.entry) << c.name;
    }
  }
}

TEST(NearestName, IsTheKnownKeyOneSlipAwayWrittenAsGiven) {
  // Each pair is the name given and the suggestion expected. The entry number and its notation are
  // carried over unchanged, so restricted_site[3].stie gives restricted_site[3].site and not the
  // dotted form. An empty suggestion stands both for nothing near and for a beginning that fits
  // several keys.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"general.domian", "general.domain"},
      {"genral.domain", "general.domain"},
      {"general.site_adress", "general.site_address"},
      {"optoins.set_direct", "options.set_direct"},
      {"restricted_sites", "restricted_site"},
      {"revison", "revision"},
      {"restricted_site.3.stie", "restricted_site.3.site"},
      {"restricted_site[3].stie", "restricted_site[3].site"},
      {"restricted_sit.12", "restricted_site.12"},
      {"userid.bad_handle.4", "userid.bad_handles.4"},
      {"mailbox_remap.1.too", "mailbox_remap.1.to"},
      // A key of a form under another form: its own.
      {"general.netmail_path", "paths.netmail_path"},
      // Nothing near.
      {"general.x", ""},
      {"something.else.entirely", ""},
      // The start of a key: the key.
      {"restricted_site.3.flag", "restricted_site.3.flag_override"},
      {"options.set", ""},  // the start of more than one
      {"", ""},
  };
  for (const auto& [name, nearest] : cases) EXPECT_EQ(NearestName(name), nearest) << name;
}

// The defaults: six restricted sites, two mailbox remaps, 25 bad handles.
class Entries : public ::testing::Test {
 protected:
  // Every test gets its own fixture, so each starts from fresh defaults and may change the record
  // freely.
  ConfigRecord r = Defaults();
};

TEST_F(Entries, GetPrintsAnEntryAsAnInlineTableAndAValueAsItself) {
  EXPECT_EQ(ExportKey(r, "restricted_site.2"), "{site = 'GOPHER', flag_override = 'No'}");
  EXPECT_EQ(ExportKey(r, "restricted_site[2]"), "{site = 'GOPHER', flag_override = 'No'}");
  EXPECT_EQ(ExportKey(r, "restricted_site.6.site"), "FILESERV");
  EXPECT_EQ(ExportKey(r, "mailbox_remap.2.from"), "POSTMASTER");
  EXPECT_EQ(ExportKey(r, "userid.bad_handles.1"), "MAIL-DAEMON");
  // An unused slot of this list still reads as empty text rather than being refused; the refusal
  // starts at 26.
  EXPECT_EQ(ExportKey(r, "userid.bad_handles.25"), "") << "all 25 are entries";
  // The expected text is taken from the record itself, so the test does not depend on what the
  // default address is.
  EXPECT_EQ(ExportKey(r, "general.site_akas.1"), std::string(r.SiteAddress.View()));
  // Entry numbers count from 1 and array indexes from 0, so entry 2 is index 1. Group 2 prints as
  // the second letter, B, and mask 4, the third bit, prints as 3, which gives B3.
  r.RestrictedSites[1].FlagGroup = 2, r.RestrictedSites[1].FlagMask = 4;
  EXPECT_EQ(ExportKey(r, "restricted_site.2.flag_override"), "B3");
}

TEST_F(Entries, AnEntryPastTheListIsRefusedWithHowManyThereAre) {
  // The number beside each key is the count the refusal must report. An empty list reports 0, and
  // entry 0 is refused just like one past the end.
  const std::pair<std::string_view, int> cases[] = {
      {"restricted_site.7", 6}, {"restricted_site.0", 6}, {"restricted_site.70.site", 6},
      {"mailbox_remap.3.to", 2}, {"infobot_response.1", 0}, {"userid.bad_handles.26", 25},
  };
  for (const auto& [key, entries] : cases) {
    // It starts out with a reason none of these keys should produce, so a call that fails without
    // filling it in is caught.
    Refused refused{Refusal::NotToml};
    EXPECT_EQ(ExportKey(r, key, &refused), std::nullopt) << key;
    EXPECT_EQ(refused.what, Refusal::NoSuchEntry) << key;
    EXPECT_EQ(refused.key, key);
    EXPECT_EQ(refused.limit, entries) << key;
  }
  Refused unknown{Refusal::NotToml};
  // A misspelt key is refused as unknown even though entry 3 exists, and the detail carries the
  // nearest key with the entry number kept.
  EXPECT_EQ(ExportKey(r, "restricted_site.3.stie", &unknown), std::nullopt);
  EXPECT_EQ(unknown.what, Refusal::UnknownKey);
  EXPECT_EQ(unknown.detail, "restricted_site.3.site");
}

// Given in either notation, an entry is named in messages as --get takes
// it: its number after a dot.
TEST_F(Entries, MessagesNameAnEntryAsGetTakesItWhateverTheNotationGiven) {
  Refused past{Refusal::NotToml};
  EXPECT_EQ(ExportKey(r, "restricted_site[70].site", &past), std::nullopt);
  EXPECT_EQ(past.key, "restricted_site.70.site");
  EXPECT_EQ(DeleteEntry("userid.bad_handles[26]", r)[0].key, "userid.bad_handles.26");
  // Collects the values that were accepted but stored differently from the way they were given.
  // The assignments succeed, so these are notices and not refusals.
  std::vector<StoredOtherwise> told;
  ASSERT_TRUE(SetValues(std::vector<std::string>{"userid.bad_handles[2]=root", "restricted_site[3].site=wais",
                                                 "general.domain=X"},
                        r, &told)
                  .empty());
  // The size is asserted before the elements are indexed.
  ASSERT_EQ(told.size(), 3u);
  EXPECT_EQ(told[0].key, "userid.bad_handles.2");
  EXPECT_EQ(told[1].key, "restricted_site.3.site");
  EXPECT_EQ(told[2].key, "general.domain") << "in the order of the assignments";
  // The fault lies inside the inline table, so the refusal names the value,
  // restricted_site.3.site, and not the entry that was assigned.
  const auto refused = SetValues(std::vector<std::string>{"restricted_site[3]={site = 1}"}, r);
  ASSERT_EQ(refused.size(), 1u) << Described(refused);
  EXPECT_EQ(refused[0].key, "restricted_site.3.site");
  // An imported document gives its entries no numbers, so they are counted by position: the first
  // table of the list is entry 1.
  const auto unknown = ImportDocument("[[restricted_site]]\nstie = 'A'\n", r);
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_EQ(unknown[0].key, "restricted_site.1.stie");
}

TEST_F(Entries, SetChangesOneValueOfOneEntryAndNothingElse) {
  // A copy taken before the change. The same edits are made on it by hand, and comparing whole
  // records then shows that no other field moved.
  ConfigRecord expected = r;
  const std::vector<std::string> set = {"restricted_site.2.flag_override=B3", "mailbox_remap.1.to=JOE",
                                        "userid.bad_handles.3=NOBODY", "general.site_akas[1]=2:250/200"};
  // The text after the check is evaluated only when the check fails, so on success the assignments
  // run once.
  ASSERT_TRUE(SetValues(set, r).empty()) << Described(SetValues(set, r));
  expected.RestrictedSites[1].FlagGroup = 2, expected.RestrictedSites[1].FlagMask = 4;
  expected.MailboxRemaps[0].To = "JOE";
  expected.BadHandles[2] = "NOBODY";
  expected.SiteAkas[0] = "2:250/200";
  EXPECT_TRUE(SameRecord(r, expected));
}

TEST_F(Entries, SetOfAWholeEntryTakesAnInlineTableAndEmptiesWhatItLeavesOut) {
  // Gives the flags nonzero values first; otherwise the zeros expected below would prove nothing.
  r.RestrictedSites[2].FlagGroup = 1, r.RestrictedSites[2].FlagMask = 1;
  ASSERT_TRUE(SetValues(std::vector<std::string>{"restricted_site.3={site = 'WAIS'}"}, r).empty());
  EXPECT_EQ(r.RestrictedSites[2].Site.View(), "WAIS");
  EXPECT_EQ(r.RestrictedSites[2].FlagGroup, 0);
  EXPECT_EQ(r.RestrictedSites[2].FlagMask, 0);
  // What --get prints, --set takes back.
  ConfigRecord other = Defaults();
  // The exported entry is assigned to a record still at its defaults. Entry 3 is the only thing
  // changed in r, so the two records must then match completely.
  const std::vector<std::string> back = {"restricted_site.3=" + *ExportKey(r, "restricted_site.3")};
  ASSERT_TRUE(SetValues(back, other).empty());
  EXPECT_TRUE(SameRecord(other, r));

  const ConfigRecord before = r;
  // Both assignments are wrong, and both are reported in the order given: the first refusal does
  // not end the checking. The record stays as it was.
  const auto refused = SetValues(std::vector<std::string>{"restricted_site.3={stie = 'X'}", "restricted_site.4=5"}, r);
  ASSERT_EQ(refused.size(), 2u) << Described(refused);
  EXPECT_EQ(refused[0].what, Refusal::UnknownKey);
  EXPECT_EQ(refused[0].key, "restricted_site.3.stie");
  EXPECT_EQ(refused[0].detail, "restricted_site.3.site");
  EXPECT_EQ(refused[1].what, Refusal::WrongType);
  EXPECT_TRUE(SameRecord(r, before));
}

TEST_F(Entries, AValueSetIsClosedAsItsEditWindowClosesIt) {
  // The blanks around the value are dropped when it is stored.
  ASSERT_TRUE(SetValues(std::vector<std::string>{"restricted_site.1.site=  WAIS  "}, r).empty());
  EXPECT_EQ(r.RestrictedSites[0].Site.View(), "WAIS");
  // An entry in use stays in use: only Del frees it.
  ASSERT_TRUE(SetValues(std::vector<std::string>{"restricted_site.1.site=''"}, r).empty());
  EXPECT_EQ(r.RestrictedSites[0].Site.View(), "Empty");
}

TEST_F(Entries, AddFillsTheNextFreeEntryAsIns) {
  ConfigRecord expected = r;
  ASSERT_TRUE(AddEntry("restricted_site", std::vector<std::string>{"site=FOO", "flag_override=B3"}, r).empty());
  // Six sites are in use by default, so the new one becomes entry 7, at index 6.
  expected.RestrictedSites[6].Site = "FOO";
  expected.RestrictedSites[6].FlagGroup = 2, expected.RestrictedSites[6].FlagMask = 4;
  EXPECT_TRUE(SameRecord(r, expected));

  // A gap is the next free entry, whatever stands behind it.
  r.RestrictedSites[1].Site.length = 0;
  ASSERT_TRUE(AddEntry("restricted_site", std::vector<std::string>{"site=BAR"}, r).empty());
  EXPECT_EQ(r.RestrictedSites[1].Site.View(), "BAR");
  // The slot held a default entry whose text alone was emptied above, so its flags must not leak
  // into the new entry.
  EXPECT_EQ(r.RestrictedSites[1].FlagGroup, 0) << "cleared whole";
  EXPECT_EQ(r.RestrictedSites[2].Site.View(), "ARCHIE");

  // A list of bare texts takes its one value.
  ASSERT_TRUE(AddEntry("userid.bad_handles", std::vector<std::string>{"ROOT"}, r).empty());
  // Adding takes the first empty slot, here the third, although reading treats all 25 slots as
  // entries.
  EXPECT_EQ(r.BadHandles[2].View(), "ROOT");
  // This list also holds plain texts in the record, but its entries have a key, so the value must
  // be given as name=.
  ASSERT_TRUE(AddEntry("ignored_account", std::vector<std::string>{"name=JOE USER"}, r).empty());
  EXPECT_EQ(r.IgnoredAccounts[0].View(), "JOE USER");
}

TEST_F(Entries, AddFinishesTheEntryAsItsEditWindowDoes) {
  ASSERT_TRUE(AddEntry("list_merger", std::vector<std::string>{"trigger= LIST-L ", "on=From"}, r).empty());
  EXPECT_EQ(r.ListMergers[0].Trigger.View(), "LIST-L");
  // The value given was From, but closing the entry without a base name switches it off. The call
  // still succeeds.
  EXPECT_EQ(r.ListMergers[0].MatchOn, kMergerDisabled) << "no base name";
  std::vector<StoredOtherwise> told;
  ASSERT_TRUE(AddEntry("infobot_response", std::vector<std::string>{"trigger=HELP", "type=Run"}, r, &told).empty());
  // As with the merger above, the entry is added, but the type given does not survive because no
  // file came with it.
  EXPECT_EQ(r.InfobotResponses[0].Action, kReturnAction) << "no file";
  ASSERT_EQ(told.size(), 1u) << "what the closing changed is told";
  EXPECT_EQ(told[0].key, "infobot_response.1.type");
  EXPECT_EQ(told[0].given, "Run");
  EXPECT_EQ(told[0].stored, "Return");
  ASSERT_TRUE(AddEntry("table_definition", std::vector<std::string>{"table=LIST", "type=Run", "file=LIST.EXE"}, r)
                  .empty());
  // With a file given, the Run type is kept, in contrast to the infobot response above.
  EXPECT_EQ(r.Tables[0].Action, 2);
}

TEST_F(Entries, AddRefusesWhatInsWouldNotAddAndChangesNothing) {
  const ConfigRecord before = r;
  struct Case {
    std::string_view list;
    std::vector<std::string> values;
    Refusal refusal;
  };
  // Each row must yield exactly one refusal. With stie=FOO the first field is missing too, yet
  // only the unknown key is reported. The last rows name a single value, a section, an entry and a
  // list of bare texts that was given two values.
  const Case cases[] = {
      {"restricted_site", {"flag_override=B3"}, Refusal::EmptyFirstField},
      {"restricted_site", {"site=   "}, Refusal::EmptyFirstField},
      {"restricted_site", {}, Refusal::EmptyFirstField},
      {"ignored_account", {"name="}, Refusal::EmptyFirstField},
      {"restricted_site", {"stie=FOO"}, Refusal::UnknownKey},
      {"restricted_site", {"FOO"}, Refusal::NotAnAssignment},
      {"infobot_response", {"trigger=HELP", "type=Sometimes"}, Refusal::NotAChoice},
      {"restricted_sites", {"site=FOO"}, Refusal::UnknownKey},
      {"general.domain", {"x"}, Refusal::NotAList},
      {"general", {"domain=x"}, Refusal::NotAList},
      {"restricted_site.2", {"site=FOO"}, Refusal::NotAList},
      {"userid.bad_handles", {"A", "B"}, Refusal::OneValueOnly},
  };
  for (const Case& c : cases) {
    const std::vector<Refused> refused = AddEntry(c.list, c.values, r);
    ASSERT_EQ(refused.size(), 1u) << c.list << Described(refused);
    EXPECT_EQ(refused[0].what, c.refusal) << c.list << Described(refused);
    // All rows share one record, so checking it after each keeps a row from affecting the next.
    EXPECT_TRUE(SameRecord(r, before)) << c.list;
  }
  // The refusal uses the number the new entry would have had: six are in use, so 7.
  EXPECT_EQ(AddEntry("restricted_site", std::vector<std::string>{"stie=FOO"}, r)[0].detail,
            "restricted_site.7.site");
}

TEST_F(Entries, AddToAFullListNamesItsCapacity) {
  // Entries 7 to 50 fill the 44 slots the defaults leave free, each named after its number.
  for (int i = 7; i <= 50; ++i)
    ASSERT_TRUE(AddEntry("restricted_site", std::vector<std::string>{"site=S" + std::to_string(i)}, r).empty());
  EXPECT_EQ(r.RestrictedSites[49].Site.View(), "S50");
  const ConfigRecord full = r;
  const std::vector<Refused> refused = AddEntry("restricted_site", std::vector<std::string>{"site=ONE MORE"}, r);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].what, Refusal::ListFull);
  // Here the limit is the capacity of the list, whereas for an entry that does not exist it is the
  // number of entries in use.
  EXPECT_EQ(refused[0].limit, 50);
  EXPECT_TRUE(SameRecord(r, full));
}

TEST_F(Entries, DeleteMovesTheLaterEntriesUpAsDel) {
  ConfigRecord expected = r;
  TableView view = ViewOf(expected.RestrictedSites);
  // The expected record is made by removing entry 2 of 6 directly through a view of its table, so
  // deleting by name must give the same result.
  RemoveEntry(view, 2, 6);
  ASSERT_TRUE(DeleteEntry("restricted_site.2", r).empty());
  EXPECT_TRUE(SameRecord(r, expected));
  // This comes after the comparison because the expected record is not recounted.
  RecountTables(r);  // as the save does
  // ARCHIE was entry 3 and has moved up to 2, which leaves the sixth slot empty.
  EXPECT_EQ(r.RestrictedSites[1].Site.View(), "ARCHIE");
  EXPECT_EQ(r.RestrictedSites[5].Site.Length(), 0u);

  ASSERT_TRUE(DeleteEntry("userid.bad_handles.1", r).empty());
  EXPECT_EQ(r.BadHandles[0].View(), "POSTMASTER");

  const ConfigRecord before = r;
  // Five sites remain after the deletion above, so entry 6 no longer exists. A list, a value of an
  // entry and a plain value are not entries, and a misspelt list is unknown.
  const std::pair<std::string_view, Refusal> refused[] = {
      {"restricted_site.6", Refusal::NoSuchEntry},  {"restricted_site", Refusal::NotAnEntry},
      {"restricted_site.1.site", Refusal::NotAnEntry}, {"general.domain", Refusal::NotAnEntry},
      {"restricted_sit.1", Refusal::UnknownKey},
  };
  for (const auto& [key, refusal] : refused) {
    const std::vector<Refused> got = DeleteEntry(key, r);
    ASSERT_EQ(got.size(), 1u) << key;
    EXPECT_EQ(got[0].what, refusal) << key;
    EXPECT_EQ(got[0].key, key);
  }
  EXPECT_EQ(DeleteEntry("restricted_site.6", r)[0].limit, 5);
  EXPECT_TRUE(SameRecord(r, before));
}

}  // namespace
}  // namespace config::text::testing
