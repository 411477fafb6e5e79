// The document: every field of the record has its one key, values are
// written as the screens show them, texts come back byte for byte, and an
// import sets what it names and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "config/entry_rules.h"
#include "tests/unit/text/text_fixture.h"

namespace config::text::testing {
namespace {

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

TEST(Layout, EveryFieldOfTheRecordHasExactlyOneKey) {
  // Counts how many keys lead to each field, so a field with two keys shows as 2 and one without a
  // key as 0.
  std::map<std::string_view, int> keys;
  // The revision is written outside the sections, so the loop below would miss it.
  ++keys[kRevisionKey.field];
  for (const DocumentSection& section : DocumentSections())
    for (const DocumentKey& key : section.keys) {
      ++keys[FieldOf(key).name];
      if (section.list != nullptr) {
        // A key of a list section must name a field of that list's own table, or an entry would be
        // written into another table.
        EXPECT_EQ(FieldOf(key).table, section.list) << key.field;
      }
    }
  for (const RecordField& field : RecordFields()) {
    // Reserved bytes and counts have no key in the document. A new field of any other kind fails
    // here until some section gives it a key.
    const bool written = field.kind != ValueKind::Reserved && field.kind != ValueKind::Count;
    EXPECT_EQ(keys[field.name], written ? 1 : 0) << field.name;
  }
}

TEST(Export, ValuesAsTheScreensShowThemAndNumbersWhereThereIsNoWord) {
  ConfigRecord r = Defaults();
  r.UserBaseType = 1;
  r.LogMode = 7;           // no word
  r.SetDirect = 1;
  r.CacheTables = 0;
  r.DeleteKludges = 2;     // neither No nor Yes
  // Group 2 is the letter B, and mask 4 is bit 2, the third flag: 'B3'.
  r.HandleFlagGroup = 2, r.HandleFlagMask = 4;
  // A pair that is no flag is written as one hexadecimal number, group times 256 plus mask: 5 and
  // 1 give 0x501. The next entry, 0 and 4, gives 0x4.
  r.RestrictedSites[0].FlagGroup = 5, r.RestrictedSites[0].FlagMask = 1;  // no flag
  r.RestrictedSites[1].FlagGroup = 0, r.RestrictedSites[1].FlagMask = 4;  // no flag, though the screen says No
  r.RestrictedSiteCount = 3;
  r.InfobotResponses[0].Trigger = "HELP";
  r.InfobotResponses[0].File = "HELP.TXT";  // without a file, its window makes it Return
  r.InfobotResponses[0].Action = 1;
  r.InfobotResponses[1].Trigger = "OFF";
  r.InfobotResponses[1].File = "OFF.TXT";
  r.InfobotResponses[1].Action = 4;  // the list shows Off, the edit window has no word
  r.InfobotResponseCount = 2;
  // The largest value a 16-bit word holds, to show that it is written unsigned.
  r.PostingLimitLevel = 65535;
  const std::string document = Export(r);
  for (const char* line : {"user_base_type = 'Text'\n", "log_file_type = 7\n", "set_direct = true\n",
                           "cache_tables = false\n", "delete_kludges = 2\n", "selected_flag = 'B3'\n",
                           "flag_override = 0x501\n", "flag_override = 0x4\n", "flag_override = 'No'\n",
                           "type = 'Reply and forward'\n", "type = 4\n", "security_level = 65535\n",
                           "netmail_path = 'M:\\FD\\NETMAIL\\'\n", "revision = 2510\n"})
    EXPECT_TRUE(Contains(document, line)) << line << document;

  // Starts from the defaults, so each value set above has to travel through the document to get
  // here.
  ConfigRecord back = Defaults();
  ASSERT_TRUE(ImportDocument(document, back).empty());
  EXPECT_TRUE(SameMeaning(back, r));
}

// In TOML a key that follows a table header belongs to that table. An empty list, written as a
// plain key with [], therefore has to come before [general], or it would read back as
// general.infobot_response.
TEST(Export, BeginsWithItsHeadingAndKeepsTheOrderOfTheMenus) {
  const std::string document = ExportDocument(Defaults(), std::vector<std::string>{"one", "two"});
  // The 14 characters are two heading lines of 6 each, the blank line that ends the heading, and
  // the first letter of the first key.
  EXPECT_EQ(document.substr(0, 14), "# one\n# two\n\nr");
  std::size_t last = 0;
  for (const char* header : {"[general]", "[paths]", "[options]", "[userid]", "[posting_limits]",
                             "[[restricted_site]]", "[[mailbox_remap]]"}) {
    const std::size_t at = document.find(header);
    ASSERT_NE(at, std::string::npos) << header;
    // Each header has to start after the one before it, so finding them all in turn proves the
    // order.
    EXPECT_GT(at, last) << header;
    last = at;
  }
  // Lists without entries stand before the first table.
  EXPECT_LT(document.find("infobot_response = []\n"), document.find("[general]"));
  // Two exports of equal records must be the same text.
  EXPECT_EQ(Export(Defaults()), Export(Defaults()));
}

TEST(Export, EveryByteOfATextComesBackAsItself) {
  ConfigRecord r = Zeroed();
  // Four fields of 80 characters share the 256 byte values, 64 each: the first takes 0 to 63, the
  // second 64 to 127, and so on.
  base::ShortStr<80>* texts[] = {&r.NetmailPath, &r.MessageBasePath, &r.LogFile, &r.UserBasePath};
  for (int t = 0; t < 4; ++t) {
    std::string bytes;
    for (int c = t * 64; c < (t + 1) * 64; ++c) bytes.push_back(static_cast<char>(c));
    texts[t]->Set(bytes);
  }
  const std::string document = Export(r);
  EXPECT_TRUE(Contains(document, "\\u0000\\u0001")) << document;  // control bytes escaped
  EXPECT_TRUE(Contains(document, "\\t")) << document;
  // Byte 127 is the last of the second text, so the closing quote and the line end follow it
  // directly.
  EXPECT_TRUE(Contains(document, "~\\u007F\"\n")) << "byte 127 is DEL, not its glyph";
  // These are the glyphs of bytes 128 to 143 in code page 437, the start of the third text,
  // written as UTF-8.
  EXPECT_TRUE(Contains(document, "ÇüéâäàåçêëèïîìÄÅ")) << document;

  // Read back onto the record, each text is the one stored: a byte read
  // otherwise would be a value given anew, stored by its field's rules.
  ConfigRecord back = r;
  // Stays empty only if no value was stored otherwise than given, which would betray a byte read
  // back wrongly.
  std::vector<StoredOtherwise> told;
  ASSERT_TRUE(ImportDocument(document, back, &told).empty());
  EXPECT_TRUE(SameRecord(back, r));
  EXPECT_TRUE(told.empty());
  // And a text its screen takes whole, every byte but Backspace, Enter and
  // Esc typed, comes back whole onto any record.
  ConfigRecord other = Defaults();
  // Mixes a control byte, Tab, DEL, two bytes above 127, a blank and a tilde. The blank also ends
  // the \xFF escape.
  other.ServerName.Set("\x01\t\x7F\xB0\xFF ~");
  ASSERT_TRUE(ImportDocument(Export(other), r, &told).empty());
  EXPECT_EQ(r.ServerName.View(), other.ServerName.View());
}

TEST(Export, EntriesBehindAGapTravelToAnEmptyDirectory) {
  // Restricted sites AAA, BBB, an empty entry, then HIDDEN: the count of a
  // saved file is 3, and the list screen shows AAA and BBB until its next
  // Ins fills the gap.
  ConfigRecord r = Zeroed();
  r.RestrictedSites[0].Site = "AAA";
  r.RestrictedSites[1].Site = "BBB";
  // Index 2 stays empty, which makes the gap. HIDDEN is the fourth entry but only the third in
  // use.
  r.RestrictedSites[3].Site = "HIDDEN";
  r.RestrictedSites[3].FlagGroup = 2, r.RestrictedSites[3].FlagMask = 4;
  r.RestrictedSiteCount = 3;
  const std::string document = Export(r);
  EXPECT_TRUE(Contains(document, "site = ''\nflag_override = 'No'\n\n[[restricted_site]]\nsite = 'HIDDEN'\n"
                                 "flag_override = 'B3'\n"))
      << document;

  ConfigRecord empty_directory = Defaults();
  ASSERT_TRUE(ImportDocument(document, empty_directory).empty());
  // Makes the count follow the entries just imported, before it is compared.
  RecountTables(empty_directory);  // as the save writes it
  // The count is of entries in use, not the position of the last one: four places are filled from
  // the document and one is empty.
  EXPECT_EQ(empty_directory.RestrictedSiteCount, 3);
  const char* sites[] = {"AAA", "BBB", "", "HIDDEN"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(empty_directory.RestrictedSites[i].Site.View(), sites[i]) << i;
  EXPECT_EQ(empty_directory.RestrictedSites[3].FlagMask, 4);
  // The defaults had a fifth site here; were it not freed, it would turn up behind the imported
  // list.
  EXPECT_EQ(empty_directory.RestrictedSites[4].Site.length, 0) << "the defaults behind it are free";

  ConfigRecord onto_itself = r;
  ASSERT_TRUE(ImportDocument(document, onto_itself).empty());
  EXPECT_TRUE(SameRecord(onto_itself, r));

  // A count beyond the last entry in use keeps its empty entries: the
  // gateway reads them.
  r.RestrictedSiteCount = 6;
  // The document goes as far as the count or the last entry in use, whichever is further: here the
  // count of 6 beats position 4.
  EXPECT_EQ(EntriesInDocument(r, *SectionNamed("restricted_site")->list, Entries::UpToCount), 6);
  r.RestrictedSiteCount = 0;
  // With a count of 0 the fourth entry decides, so a count that is too low loses no entry.
  EXPECT_EQ(EntriesInDocument(r, *SectionNamed("restricted_site")->list, Entries::UpToCount), 4);
}

// ---- what an import changes -------------------------------------------------

TEST(Import, AKeyThatIsPresentSetsItsFieldAndTheOthersStay) {
  ConfigRecord r = Defaults();
  const ConfigRecord before = r;
  ASSERT_TRUE(ImportDocument("[general]\ndomain = 'example.org'\n[options]\nset_direct = true\n", r).empty());
  EXPECT_EQ(r.Domain.View(), "example.org");
  EXPECT_EQ(r.SetDirect, 1);
  // Built by hand from the copy, so that any other field the import touched shows up as a
  // difference.
  ConfigRecord expected = before;
  expected.Domain = "example.org";
  expected.SetDirect = 1;
  EXPECT_TRUE(SameRecord(r, expected));
}

TEST(Import, AShorterTextLeavesTheBytesBehindItsLength) {
  ConfigRecord r = Defaults();
  ASSERT_TRUE(ImportDocument("paths.netmail_path = 'C:\\'\n", r).empty());
  EXPECT_EQ(r.NetmailPath.View(), "C:\\");
  // The field held the 14 characters of 'M:\FD\NETMAIL\'. The import writes 3 characters and the
  // length, so reading 14 from the buffer shows the new start and the old rest.
  EXPECT_EQ(std::string_view(reinterpret_cast<const char*>(r.NetmailPath.chars), 14), "C:\\FD\\NETMAIL\\");
}

TEST(Import, AListReplacesItsTableAndFreesTheEntriesBehindIt) {
  ConfigRecord r = Defaults();  // six restricted sites
  const ConfigRecord before = r;
  ASSERT_TRUE(ImportDocument("[[restricted_site]]\nsite = 'FTPMAIL'\nflag_override = 'c2'\n"
                             "[[restricted_site]]\nsite = 'X'\n",
                             r)
                  .empty());
  EXPECT_EQ(r.RestrictedSiteCount, 2);
  EXPECT_EQ(r.RestrictedSites[0].Site.View(), "FTPMAIL");
  // Flags are read without regard to case: 'c2' is group 3, and the second flag is bit 1, mask 2.
  EXPECT_EQ(r.RestrictedSites[0].FlagGroup, 3);
  EXPECT_EQ(r.RestrictedSites[0].FlagMask, 2);
  // A key left out of an entry gives its empty value.
  EXPECT_EQ(r.RestrictedSites[1].Site.View(), "X");
  EXPECT_EQ(r.RestrictedSites[1].FlagGroup, 0);
  // Entries 3 to 6 keep their bytes, but their first byte is 0.
  for (int i = 2; i < 6; ++i) {
    // A length of 0 marks an entry as free; the import clears that byte alone and leaves the name
    // behind it, as the next check shows.
    EXPECT_EQ(r.RestrictedSites[i].Site.length, 0) << i;
    EXPECT_EQ(std::memcmp(r.RestrictedSites[i].Site.chars, before.RestrictedSites[i].Site.chars, 35), 0) << i;
  }
  // An empty list empties the table.
  ASSERT_TRUE(ImportDocument("mailbox_remap = []\n", r).empty());
  EXPECT_EQ(r.MailboxRemapCount, 0);
  EXPECT_EQ(r.MailboxRemaps[0].From.length, 0);
  // Freeing an entry touches its first field only, so the second still reads as before.
  EXPECT_EQ(r.MailboxRemaps[0].To.View(), "SYSOP");
}

TEST(Import, TheBadHandlesCountTheHandlesInUse) {
  ConfigRecord r = Defaults();
  ASSERT_TRUE(ImportDocument("userid.bad_handles = ['', 'ROOT', '', 'SYSOP']\n", r).empty());
  // Slots keep their positions, gaps included, but the count is of the filled ones: ROOT and SYSOP
  // make 2 although four slots are given.
  EXPECT_EQ(r.BadHandleCount, 2);
  EXPECT_EQ(r.BadHandles[0].length, 0);
  EXPECT_EQ(r.BadHandles[1].View(), "ROOT");
  EXPECT_EQ(r.BadHandles[3].View(), "SYSOP");
  // The array given has four elements, so the fifth slot is past its end and is emptied.
  EXPECT_EQ(r.BadHandles[4].length, 0);
}

TEST(Import, AListThatIsTheTableLeavesEvenAStaleCountAlone) {
  ConfigRecord r = Defaults();
  // Neither this count nor the length below is one the document can express. An import that wrote
  // equal values again would turn the length of 99 into 43.
  r.RestrictedSiteCount = 200;  // above the capacity: the document holds all 50
  r.Domain.length = 99;         // above the capacity: the document holds 43 characters
  const ConfigRecord before = r;
  ASSERT_TRUE(ImportDocument(Export(r), r).empty());
  EXPECT_TRUE(SameRecord(r, before));
}

TEST(Import, AMultiLineStringMayEndItsLineWithABackslashBeforeAnyCharacter) {
  // toml++ 3.3 would ask whether ¢ is a blank through a table that has no
  // answer for it (config/text/toml.h).
  ConfigRecord r = Defaults();
  // A backslash at the end of a line in a multi-line string removes the line break and the blanks
  // after it, so the value begins at ¢. In code page 437, ¢ is 0x9B and é is 0x82.
  ASSERT_TRUE(ImportDocument("general.domain = \"\"\"\\\n   ¢ café\"\"\"\n", r).empty());
  EXPECT_EQ(r.Domain.View(), "\x9B caf\x82");
  // Outside a string ¢ can't begin a bare key, so the whole text is refused as TOML.
  EXPECT_EQ(ImportDocument("general.domain = 'x'\n¢ = 1\n", r).at(0).what, Refusal::NotToml);
}

TEST(Import, ChoicesFlagsAndYesNoTakeTheirWordsOrTheirNumbers) {
  ConfigRecord r = Defaults();
  ASSERT_TRUE(ImportDocument("[paths]\nuser_base_type = 'none'\nlog_file_type = 9\n"
                             "[options]\nset_direct = 1\ncache_tables = false\n"
                             "[userid]\nselected_flag = 'no'\n"
                             "[[list_merger]]\ntrigger = 'L'\non = 'From'\noutbound = 'Restrict'\nbasename = 'B'\n"
                             "[[table_definition]]\ntable = 'T'\ntype = 3\nfile = 'T.TXT'\n"
                             "[[table_definition]]\ntable = 'U'\ntype = 'Run'\n",
                             r)
                  .empty());
  // The word is matched in lower case as well and stored as its number.
  EXPECT_EQ(r.UserBaseType, 2);
  // A number without a word is kept as it is, so an odd stored value can be exported and imported
  // again.
  EXPECT_EQ(r.LogMode, 9);
  EXPECT_EQ(r.SetDirect, 1);
  EXPECT_EQ(r.CacheTables, 0);
  EXPECT_EQ(r.HandleFlagGroup, 0);
  EXPECT_EQ(r.ListMergers[0].MatchOn, 1);
  // This merger was given a basename; without one, its closing rule would have disabled it.
  EXPECT_EQ(r.ListMergers[0].Outbound, 1);
  // Type 3 survives because the entry names a file; the second one, without a file, has its type
  // replaced.
  EXPECT_EQ(r.Tables[0].Action, 3);
  EXPECT_EQ(r.Tables[1].File.length, 0) << "a key left out is empty";
  EXPECT_EQ(r.Tables[1].Action, kReturnAction) << "without a file, as its edit window closes it";
}

// ---- values as their screens store them -------------------------------------

std::string Told(const std::vector<StoredOtherwise>& told) {
  // Renders each report as key, line:column, value given and value stored, one per line, so that a
  // test compares order and places in a single string.
  std::string text;
  for (const StoredOtherwise& t : told)
    text += t.key + " " + std::to_string(t.line) + ":" + std::to_string(t.column) + " '" + t.given + "' -> '" +
            t.stored + "'\n";
  return text;
}

TEST(Import, AValueThatChangesIsStoredAsItsScreenStoresItAndTold) {
  ConfigRecord r = Defaults();
  std::vector<StoredOtherwise> told;
  const std::vector<std::string> assignments = {"general.domain=FIDO.Example.NET", "paths.netmail_path=m:\\fd\\netmail",
                                                "general.site_address=2:280/777"};
  // The assignments carry no position, so their reports show 0:0. The site address is stored as
  // given and isn't reported.
  ASSERT_TRUE(SetValues(assignments, r, &told).empty());
  EXPECT_EQ(r.Domain.View(), "fido.example.net");
  EXPECT_EQ(r.NetmailPath.View(), "M:\\FD\\NETMAIL\\");
  EXPECT_EQ(r.SiteAddress.View(), "2:280/777");
  EXPECT_EQ(r.SiteAkas[0].View(), "2:280/777") << "as closing General information sets it";
  EXPECT_EQ(Told(told), "general.domain 0:0 'FIDO.Example.NET' -> 'fido.example.net'\n"
                        "paths.netmail_path 0:0 'm:\\fd\\netmail' -> 'M:\\FD\\NETMAIL\\'\n");
  // In a document each is told at its value.
  ConfigRecord d = Defaults();
  // The same vector goes in again, and the check below finds just the new report: an import starts
  // the list afresh.
  ASSERT_TRUE(ImportDocument("[general]\nserver_name = 'x'\ndomain = 'A.B'\n", d, &told).empty());
  EXPECT_EQ(Told(told), "general.domain 3:10 'A.B' -> 'a.b'\n");
}

TEST(Import, AValueAsTheExportWroteItStaysByteForByte) {
  ConfigRecord r = Defaults();
  // Sets up values the screens would not leave behind, to show that a value equal to the one
  // already held skips its screen's rules.
  r.Domain = "UPPER.EXAMPLE";           // its screen would lower it
  r.UucpSecondary = "2:/4713";          // no net
  r.BadHandles[4] = "lower";            // its screen would raise it
  r.BadHandleCount = 3;
  const ConfigRecord before = r;
  std::string document = Export(r);
  std::vector<StoredOtherwise> told;
  // Importing onto a copy keeps r as it was for the second import, made with one value edited.
  ConfigRecord onto_itself = r;
  ASSERT_TRUE(ImportDocument(document, onto_itself, &told).empty());
  EXPECT_TRUE(SameRecord(onto_itself, before));
  EXPECT_EQ(Told(told), "");
  // The same document with one value changed changes that value alone.
  document.replace(document.find("set_direct = false"), 18, "set_direct = true");
  ASSERT_TRUE(ImportDocument(document, r, &told).empty());
  ConfigRecord expected = before;
  expected.SetDirect = 1;
  EXPECT_TRUE(SameRecord(r, expected));
  // The odd values were given again unchanged, and false to true is stored as given, so there is
  // nothing to report.
  EXPECT_EQ(Told(told), "");
}

TEST(Import, AddressesAreCompletedFromTheSiteAddressTheDocumentGives) {
  // The short addresses come before the site address, after it, and in a list ahead of it. The
  // result must be the same, so completion has to use the document's site address wherever that
  // stands, not the record's old one.
  for (const char* document : {"[general]\nuucp_secondary = '5'\nsite_address = '2:280/777'\n",
                               "[general]\nsite_address = '2:280/777'\nuucp_secondary = '5'\n",
                               "address_remap = [{from = '.1', to = '7/3'}]\ngeneral.site_address = '2:280/777'\n"}) {
    SCOPED_TRACE(document);
    ConfigRecord r = Defaults();
    std::vector<StoredOtherwise> told;
    ASSERT_TRUE(ImportDocument(document, r, &told).empty());
    EXPECT_EQ(r.SiteAkas[0].View(), "2:280/777");
    // Only the third document fills the remap table, so its count tells which values to check.
    if (r.AddressRemapCount == 0) {
      EXPECT_EQ(r.UucpSecondary.View(), "2:280/5");
    } else {
      // A point alone takes the whole site address: '.1' becomes 2:280/777.1. A net and node take
      // just the zone: '7/3' becomes 2:7/3.
      EXPECT_EQ(r.AddressRemaps[0].From.View(), "2:280/777.1");
      EXPECT_EQ(r.AddressRemaps[0].To.View(), "2:7/3");
    }
  }
}

TEST(Import, TheFirstSiteAddressFollowsASiteAddressThatChanges) {
  std::vector<StoredOtherwise> told;
  // Unchanged, the site address leaves the first site address as given.
  ConfigRecord r = Defaults();
  ASSERT_TRUE(ImportDocument("[general]\nsite_address = '2:250/100'\nsite_akas = ['2:250/9', '2:250/8']\n", r, &told)
                  .empty());
  // The site address given equals the one held, so the rule that copies it to the first slot does
  // not run.
  EXPECT_EQ(r.SiteAkas[0].View(), "2:250/9");
  EXPECT_EQ(Told(told), "");
  // Changed, it sets it, and a first site address given otherwise is told.
  ASSERT_TRUE(ImportDocument("[general]\nsite_address = '2:250/7'\nsite_akas = ['2:250/9', '2:250/8']\n", r, &told)
                  .empty());
  // The copy wins over the '2:250/9' the document gives for this slot; the second slot keeps what
  // was given.
  EXPECT_EQ(r.SiteAkas[0].View(), "2:250/7");
  EXPECT_EQ(r.SiteAkas[1].View(), "2:250/8");
  EXPECT_EQ(Told(told), "general.site_akas.1 3:14 '2:250/9' -> '2:250/7'\n");
  // Cleared, it clears it.
  ASSERT_TRUE(ImportDocument("general.site_address = ''\n", r, &told).empty());
  EXPECT_EQ(r.SiteAkas[0].View(), "");
  // Clearing reaches the first slot only; this one still holds the value of the import before.
  EXPECT_EQ(r.SiteAkas[1].View(), "2:250/8");
}

TEST(Import, AFlagIsTakenAsItsFieldTakesIt) {
  struct Case {
    const char* given;
    // The letters A to D are groups 1 to 4 and the digit picks the bit, so D8 is group 4, mask
    // 128. No flag is 0 and 0.
    std::uint8_t group, mask;
    const char* told;  // "" when stored as given
  };
  // What its screen makes No is No, and told: a flag meant is not dropped
  // unseen.
  const Case cases[] = {{"B3", 2, 4, ""},    {"b3", 2, 4, "B3"}, {"D8 and more", 4, 128, "D8"},
                        {"No", 0, 0, ""},    {"no", 0, 0, "No"}, {"E9", 0, 0, "No"},
                        {"A9", 0, 0, "No"},  {"A", 0, 0, "No"},  {"''", 0, 0, "No"},
                        {"é3", 0, 0, "No"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    ConfigRecord r = Defaults();
    // Starts from A1, so a case that expects No fails if the import leaves the field untouched.
    r.HandleFlagGroup = 1, r.HandleFlagMask = 1;
    std::vector<StoredOtherwise> told;
    const std::vector<std::string> assignment = {std::string("userid.selected_flag=") + c.given};
    ASSERT_TRUE(SetValues(assignment, r, &told).empty());
    EXPECT_EQ(r.HandleFlagGroup, c.group);
    EXPECT_EQ(r.HandleFlagMask, c.mask);
    // An empty expectation means no report at all; any other means exactly one, whose stored text
    // is compared next.
    ASSERT_EQ(told.size(), *c.told == '\0' ? 0u : 1u);
    EXPECT_EQ(told.empty() ? "" : told[0].stored, c.told);
  }
}

TEST(Import, ATextLongerThanItsFieldIsStoredAsItsEditKeepsItAndTold) {
  ConfigRecord r = Defaults();
  std::vector<StoredOtherwise> told;
  // The texts exceed their fields by one character, by some, and by far: 26 for 25, 93 for 80, and
  // 300 for 80, which is also more than a length byte can count.
  const std::string document = "[general]\nserver_name = '" + std::string(26, 'x') +
                               "'\n[paths]\nnetmail_path = 'c:\\" + std::string(90, 'n') +
                               "'\nupdate_semaphores = ['" + std::string(300, 's') + "']\n";
  ASSERT_TRUE(ImportDocument(document, r, &told).empty());
  EXPECT_EQ(r.ServerName.View(), std::string(25, 'x'));
  // Edit kind 10 raises what the edit takes; the closing "\" finds no room.
  EXPECT_EQ(r.NetmailPath.View(), "C:\\" + std::string(77, 'N'));
  EXPECT_EQ(r.UpdateSemaphores[0].View(), std::string(80, 'S'));
  EXPECT_EQ(Told(told), "general.server_name 2:15 '" + std::string(26, 'x') + "' -> '" + std::string(25, 'x') +
                            "'\n"
                            "paths.netmail_path 4:16 'c:\\" + std::string(90, 'n') + "' -> 'C:\\" +
                            std::string(77, 'N') + "'\n"
                            "paths.update_semaphores.1 5:22 '" + std::string(300, 's') + "' -> '" +
                            std::string(80, 'S') + "'\n");

  // Given to --set; an assignment has no line.
  const std::vector<std::string> too_long = {"general.domain=" + std::string(44, 'A')};
  ASSERT_TRUE(SetValues(too_long, r, &told).empty());
  // The cut to 43 and the lower case both apply, and the report gives the whole 44 characters as
  // they came.
  EXPECT_EQ(r.Domain.View(), std::string(43, 'a'));
  EXPECT_EQ(Told(told), "general.domain 0:0 '" + std::string(44, 'A') + "' -> '" + std::string(43, 'a') + "'\n");
}

// An entry of a list the document gives otherwise than the record holds
// it is closed as its edit window closes a new one, and what the closing
// changes is told; an entry the document leaves free stays free, and an
// entry it gives as the record holds it keeps every byte.
TEST(Import, AnEntryTheDocumentChangesIsClosedAsItsEditWindowClosesIt) {
  ConfigRecord r = Defaults();
  r.InfobotResponses[0].Trigger = "KEPT";
  // With the same values in the document, this entry shows that the closing rules are left out
  // where nothing changes.
  r.InfobotResponses[0].Action = 2;  // Run without a file: no window left it so
  r.InfobotResponseCount = 1;
  std::vector<StoredOtherwise> told;
  ASSERT_TRUE(ImportDocument("[[infobot_response]]\ntrigger = 'KEPT'\ntype = 'Run'\nfile = ''\nsubject = ''\n"
                             "[[infobot_response]]\ntrigger = 'HELP'\ntype = 'Run'\nfile = ''\nsubject = ' Hi '\n"
                             "[[list_merger]]\ntrigger = 'L'\non = 'From'\n"
                             "[[restricted_site]]\nsite = '  WAIS  '\n"
                             "[[restricted_site]]\nsite = ''\nflag_override = 'B3'\n"
                             "[[restricted_site]]\nsite = 'GOPHER'\n",
                             r, &told)
                  .empty());
  EXPECT_EQ(r.InfobotResponses[0].Action, 2) << "as the record held it";
  // The closing turns Run into Return because the file is empty, though the document asked for
  // Run.
  EXPECT_EQ(r.InfobotResponses[1].Action, kReturnAction) << "no file";
  EXPECT_EQ(r.InfobotResponses[1].Subject.View(), "Hi");
  // The outbound key was left out too, but it is the missing basename that disables the merger.
  EXPECT_EQ(r.ListMergers[0].MatchOn, kMergerDisabled) << "no base name";
  EXPECT_EQ(r.RestrictedSites[0].Site.View(), "WAIS");
  EXPECT_EQ(r.RestrictedSites[1].Site.length, 0) << "a gap, as the export writes one";
  // A free entry isn't closed, so its flag is taken although it has no name.
  EXPECT_EQ(r.RestrictedSites[1].FlagGroup, 2);
  EXPECT_EQ(r.RestrictedSites[2].Site.View(), "GOPHER");
  // Four values were altered in closing, and each is reported at its own place. The held entry and
  // the gap add no line.
  EXPECT_EQ(Told(told), "infobot_response.2.type 8:8 'Run' -> 'Return'\n"
                        "infobot_response.2.subject 10:11 ' Hi ' -> 'Hi'\n"
                        "list_merger.1.on 13:6 'From' -> 'Disable'\n"
                        "restricted_site.1.site 15:8 '  WAIS  ' -> 'WAIS'\n");
}

TEST(CheckDocument, TellsEveryValueItsScreenStoresOtherwiseWhateverTheRecordHolds) {
  ConfigRecord r = Defaults();
  // Already in the record as the document gives it, which is where the check and the import
  // differ.
  r.Domain = "UPPER.EXAMPLE";
  const DocumentCheck check = CheckDocument(
      "[general]\ndomain = 'UPPER.EXAMPLE'\nuucp_secondary = '5'\n[[infobot_response]]\ntrigger = 'help@x'\n"
      "file = 'HELP.TXT'\n",
      r);
  EXPECT_TRUE(check.refusals.empty()) << Described(check.refusals);
  // The check reports the domain although the import would leave it alone. The trigger loses
  // everything from the @ on and is raised.
  EXPECT_EQ(Told(check.stored_otherwise), "general.domain 2:10 'UPPER.EXAMPLE' -> 'upper.example'\n"
                                          "general.uucp_secondary 3:18 '5' -> '2:250/5'\n"
                                          "infobot_response.1.trigger 5:11 'help@x' -> 'HELP'\n");
  // The import keeps the domain that the record holds already.
  EXPECT_EQ(check.imported.Domain.View(), "UPPER.EXAMPLE");
  // The document gives no site address, so '5' is completed from the one in the record.
  EXPECT_EQ(check.imported.UucpSecondary.View(), "2:250/5");
  EXPECT_EQ(r.UucpSecondary.View(), "") << "the record is not changed";
  std::vector<std::string> places = check.places;
  // Sorted because this test is about which places are listed, not about their order. The list
  // itself is named as well as the keys given in its entry.
  std::sort(places.begin(), places.end());
  EXPECT_EQ(places, (std::vector<std::string>{"general.domain", "general.uucp_secondary", "infobot_response",
                                              "infobot_response.1.file", "infobot_response.1.trigger"}));
  EXPECT_EQ(CheckDocument("[general\n", r).refusals.at(0).what, Refusal::NotToml);
}

TEST(CheckDocument, TellsATextPastItsFieldAndAFlagThatIsNoneAsStoredNotRefused) {
  ConfigRecord r = Defaults();
  // B3 beforehand, so that the zeros checked below must come from the document's 'E9'.
  r.HandleFlagGroup = 2, r.HandleFlagMask = 4;
  const DocumentCheck check =
      CheckDocument("[general]\ndomain = '" + std::string(50, 'd') + "'\n[userid]\nselected_flag = 'E9'\n", r);
  EXPECT_TRUE(check.refusals.empty()) << Described(check.refusals);
  EXPECT_EQ(Told(check.stored_otherwise), "general.domain 2:10 '" + std::string(50, 'd') + "' -> '" +
                                              std::string(43, 'd') + "'\n"
                                              "userid.selected_flag 4:17 'E9' -> 'No'\n");
  EXPECT_EQ(check.imported.Domain.View(), std::string(43, 'd'));
  EXPECT_EQ(check.imported.HandleFlagGroup, 0);
  EXPECT_EQ(check.imported.HandleFlagMask, 0);
}

TEST(IsDocument, TomlWithAKeyIsAndAKeywordTextIsNot) {
  EXPECT_TRUE(IsDocument("general.domain = 'x'\n"));
  EXPECT_TRUE(IsDocument(Export(Defaults())));
  EXPECT_FALSE(IsDocument("SITE_ADDRESS 2:250/100\nSITE_NAME board.example\n"));
  EXPECT_FALSE(IsDocument(""));
  EXPECT_FALSE(IsDocument("# only a comment\n"));
  // Bytes that form neither a key nor a comment must give false too.
  EXPECT_FALSE(IsDocument(std::string(100, '\0')));
}

// ---- what is refused ----------------------------------------------------------

struct RefusalCase {
  // Becomes the last part of the test's name, so it may hold only letters, digits and underscores
  // and must be unique.
  const char* name;
  std::string document;
  Refusal what;
  // The dotted path with entries counted from 1, as in restricted_site.1.flag. It is empty when
  // the text isn't TOML, for then no key is known.
  const char* key;
  // Both count from 1. A bad value is placed where the value begins, an unknown key where the key
  // begins.
  int line, column;
};

// GoogleTest finds this by argument lookup and prints the name where it would otherwise dump the
// bytes of the struct.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class Refusals : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusals, NameThePlaceAndChangeNothing) {
  const RefusalCase& c = GetParam();
  ConfigRecord r = Defaults();
  const ConfigRecord before = r;
  const std::vector<Refused> refused = ImportDocument(c.document, r);
  // Each document holds a single fault, so a second refusal would mean that one fault was told
  // twice.
  ASSERT_EQ(refused.size(), 1u) << Described(refused);
  EXPECT_EQ(refused[0].what, c.what) << Described(refused);
  EXPECT_EQ(refused[0].key, c.key);
  EXPECT_EQ(refused[0].line, c.line);
  EXPECT_EQ(refused[0].column, c.column);
  EXPECT_TRUE(SameRecord(r, before)) << "nothing is taken from a refused document";
}

std::string Permissions(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "[[encoded_file_permission]]\nname = 'N" + std::to_string(i) + "'\n";
  return text;
}

// The euro sign has no place in code page 437. The smiley is the glyph of a control byte there and
// is refused as well, since control bytes are written as escapes. 256 and 65536 are each one past
// their field, and the unclosed string is found at the end of its line, column 12.
INSTANTIATE_TEST_SUITE_P(
    Document, Refusals,
    ::testing::Values(
        RefusalCase{"NotToml", "[general]\ndomain = 'x\n", Refusal::NotToml, "", 2, 12},
        RefusalCase{"UnknownKey", "[general]\ndomian = 'x'\n", Refusal::UnknownKey, "general.domian", 2, 1},
        RefusalCase{"UnknownTable", "\n[genral]\n", Refusal::UnknownKey, "genral", 2, 2},
        RefusalCase{"UnknownEntryKey", "[[restricted_site]]\nsite = 'A'\nflag = 'B3'\n", Refusal::UnknownKey,
                    "restricted_site.1.flag", 3, 1},
        RefusalCase{"NoCodePage437", "[general]\ndomain = 'a€'\n", Refusal::NoCodePage437, "general.domain", 2, 10},
        RefusalCase{"PcGlyphIsNoControlByte", "[general]\ndomain = 'a☺'\n", Refusal::NoCodePage437,
                    "general.domain", 2, 10},
        RefusalCase{"ByteOutOfRange", "[userid]\nmin_length = 256\n", Refusal::OutOfRange, "userid.min_length", 2, 14},
        RefusalCase{"WordOutOfRange", "[posting_limits]\nposts = 65536\n", Refusal::OutOfRange,
                    "posting_limits.posts", 2, 9},
        RefusalCase{"NegativeNumber", "revision = -1\n", Refusal::OutOfRange, "revision", 1, 12},
        RefusalCase{"NotAChoice", "[paths]\nuser_base_type = 'Txt'\n", Refusal::NotAChoice, "paths.user_base_type",
                    2, 18},
        RefusalCase{"FlagPairOutOfRange", "[userid]\nselected_flag = 0x10000\n", Refusal::OutOfRange,
                    "userid.selected_flag", 2, 17},
        RefusalCase{"FlagOfAnotherType", "[userid]\nselected_flag = true\n", Refusal::WrongType,
                    "userid.selected_flag", 2, 17},
        RefusalCase{"WrongType", "[options]\nset_direct = 'yes'\n", Refusal::WrongType, "options.set_direct", 2, 14},
        RefusalCase{"ListOfATable", "[[general]]\n", Refusal::WrongType, "general", 1, 1},
        RefusalCase{"TooManyEntries", Permissions(11), Refusal::TooManyEntries, "encoded_file_permission",
                    21, 1}),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return std::string(info.param.name); });

TEST(Refusals, EveryOneIsToldInTheOrderOfTheDocument) {
  ConfigRecord r = Defaults();
  // The tables stand in the opposite order to the export's, so refusals listed in the order of the
  // sections would fail here.
  const std::vector<Refused> refused =
      ImportDocument("[paths]\nuser_base_type = 'X'\n[general]\ndomain = 1\nnope = 2\n", r);
  ASSERT_EQ(refused.size(), 3u) << Described(refused);
  EXPECT_EQ(refused[0].key, "paths.user_base_type");
  EXPECT_EQ(refused[1].key, "general.domain");
  // The refusal also says which type the key takes, since a number was given for a text.
  EXPECT_EQ(refused[1].wants, Wants::Text);
  EXPECT_EQ(refused[2].key, "general.nope");
}

// ---- --set and --get ------------------------------------------------------------

TEST(SetValues, TakeValuesAsTheDocumentWritesThemAndBareTexts) {
  ConfigRecord r = Defaults();
  const std::vector<std::string> assignments = {
      "general.domain=example.org", "general.server_name='x = y'", "general.uucp_secondary=123",
      "options.set_direct=true",    "paths.user_base_type=Text",   "userid.selected_flag=D8",
      "userid.max_length=30",       "paths.update_semaphores=['A:\\X', 'B']",
      "ignored_account=[{name = 'SPAM'}]"};
  const std::vector<Refused> refused = SetValues(assignments, r);
  ASSERT_TRUE(refused.empty()) << Described(refused);
  EXPECT_EQ(r.Domain.View(), "example.org");
  // The assignment is split at its first '='; the one inside the quotes belongs to the value.
  EXPECT_EQ(r.ServerName.View(), "x = y");
  // 123 would read as a TOML number, but the key's field is a text, so the characters are taken as
  // they are.
  EXPECT_EQ(r.UucpSecondary.View(), "2:250/123") << "a bare text, completed from the site address";
  EXPECT_EQ(r.SetDirect, 1);
  EXPECT_EQ(r.UserBaseType, 1);
  EXPECT_EQ(r.HandleFlagGroup, 4);
  EXPECT_EQ(r.HandleFlagMask, 128);
  EXPECT_EQ(r.MaxHandleLength, 30) << "what the record holds, the screens' range or not";
  EXPECT_EQ(r.UpdateSemaphoreCount, 2);
  EXPECT_EQ(r.UpdateSemaphores[0].View(), "A:\\X");
  EXPECT_EQ(r.IgnoredAccountCount, 1);
  EXPECT_EQ(r.IgnoredAccounts[0].View(), "SPAM");
}

TEST(SetValues, RefusalsNameTheKeyAndChangeNothing) {
  ConfigRecord r = Defaults();
  const ConfigRecord before = r;
  const std::vector<std::string> assignments = {"general.domain", "general.nope=1", "options.set_direct=maybe",
                                                "restricted_site.60.site=X", "restricted_site.1.site=X"};
  const std::vector<Refused> refused = SetValues(assignments, r);
  // Four of the five fail, each with its own refusal; the last one is good.
  ASSERT_EQ(refused.size(), 4u) << Described(refused);
  EXPECT_EQ(refused[0].what, Refusal::NotAnAssignment);
  EXPECT_EQ(refused[1].what, Refusal::UnknownKey);
  EXPECT_EQ(refused[1].key, "general.nope");
  // The key takes no text, so a bare word isn't accepted as one and fails as a TOML value.
  EXPECT_EQ(refused[2].what, Refusal::NotToml);
  // Entry 60 is beyond the 50 the table has room for.
  EXPECT_EQ(refused[3].what, Refusal::NoSuchEntry);
  EXPECT_EQ(refused[3].key, "restricted_site.60.site");
  EXPECT_TRUE(SameRecord(r, before)) << "the one good assignment is not made either";
}

// A list is set whole or by its entries, a table whole or by its keys:
// never both, in either order. The second assignment is refused, naming
// what was set whole and by parts.
TEST(SetValues, AListOrATableIsSetWholeOrByItsPartsNeverBoth) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"restricted_site=[]", "restricted_site.1.site=X"}, "restricted_site"},
      {{"restricted_site.1.site=X", "restricted_site=[]"}, "restricted_site"},
      {{"userid.bad_handles=[]", "userid.bad_handles.2=X"}, "userid.bad_handles"},
      {{"userid={min_length = 4}", "userid.bad_handles.2=X"}, "userid"},
      {{"general=1", "general.domain=x"}, "general"},
      {{"posting_limits=[]", "posting_limits.posts=2"}, "posting_limits"},
      {{"posting_limits={security_level = 1}", "posting_limits.posts=2"}, "posting_limits"},
      {{"general.domain=x", "general={domain = 'y'}"}, "general"},
  };
  for (const auto& [assignments, whole] : cases) {
    SCOPED_TRACE(assignments[0] + " " + assignments[1]);
    ConfigRecord r = Defaults();
    const ConfigRecord before = r;
    const std::vector<Refused> refused = SetValues(assignments, r);
    // One refusal only, even for general=1, whose value would be wrong by itself: the clash is
    // what gets told.
    ASSERT_EQ(refused.size(), 1u) << Described(refused);
    EXPECT_EQ(refused[0].what, Refusal::WholeAndKeys);
    // The key is what stands left of '=' in the second assignment, while the detail names the list
    // or table set in both ways. In the third case these are userid.bad_handles.2 and
    // userid.bad_handles.
    EXPECT_EQ(refused[0].key, assignments[1].substr(0, assignments[1].find('=')));
    EXPECT_EQ(refused[0].detail, whole);
    EXPECT_TRUE(SameRecord(r, before));
  }
  // Two entries of one list, or an entry and another key, go together.
  ConfigRecord r = Defaults();
  EXPECT_TRUE(SetValues(std::vector<std::string>{"restricted_site.1.site=X", "restricted_site.2.site=Y",
                                                 "userid.bad_handles.2=Z", "userid.min_length=5"},
                        r)
                  .empty());
  // A key set twice, or a table set twice, keeps the last.
  r = Defaults();
  // Repeating the same key isn't a mix of whole and parts, so it is no clash.
  const std::vector<std::string> twice = {"general.domain=x", "general.domain=y", "posting_limits={posts = 1}",
                                          "posting_limits={posts = 2}"};
  ASSERT_TRUE(SetValues(twice, r).empty());
  EXPECT_EQ(r.Domain.View(), "y");
  EXPECT_EQ(r.PostingLimitPosts.Get(), 2);
}

TEST(ExportKey, PrintsATextBareAndEverythingElseAsTheDocumentWritesIt) {
  ConfigRecord r = Defaults();
  r.HandleFlagGroup = 2, r.HandleFlagMask = 4;
  const std::pair<std::string_view, std::string_view> values[] = {
      {"general.domain", "yoursite.example"},
      {"userid.selected_flag", "B3"},
      {"options.cache_tables", "true"},
      {"userid.max_length", "12"},
      {"revision", "2510"},
      {"paths.update_semaphores", "[\n  'M:\\FD\\FDRESCAN.NOW',\n  'M:\\FD\\FMRESCAN.NOW',\n]"},
  };
  // The domain comes without quotes, ready for a script, while the texts inside an array keep
  // theirs.
  for (const auto& [key, value] : values) EXPECT_EQ(ExportKey(r, key), value) << key;
  // Frees the other five default sites, so the list printed has a single entry.
  for (int i = 1; i < 6; ++i) r.RestrictedSites[i].Site.length = 0;  // LISTSERV alone
  r.RestrictedSiteCount = 1;
  EXPECT_EQ(ExportKey(r, "restricted_site"), "[\n  {site = 'LISTSERV', flag_override = 'No'},\n]");
  EXPECT_TRUE(Contains(*ExportKey(r, "posting_limits"), "security_level = 0\nposts = 0"));
  // An unknown key gives no value, which a caller can tell from an empty text.
  EXPECT_EQ(ExportKey(r, "general.nope"), std::nullopt);
  // A key of a list's entry needs the entry's number in between, as in restricted_site.1.site.
  EXPECT_EQ(ExportKey(r, "restricted_site.site"), std::nullopt);

  // What --get prints of a list, --set takes back.
  ConfigRecord other = Defaults();
  // The printed value spans several lines and ends in a comma; TOML allows both in an array, so it
  // goes back in unedited.
  const std::vector<std::string> assignment = {"restricted_site=" + *ExportKey(r, "restricted_site")};
  ASSERT_TRUE(SetValues(assignment, other).empty());
  // The other record had six sites: the list replaces the table rather than adding to it.
  EXPECT_EQ(other.RestrictedSiteCount, 1);
}

}  // namespace
}  // namespace config::text::testing
