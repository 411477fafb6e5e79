/*
 * Feeds single keyword lines to ApplyLegacyLine and checks which bytes of a ConfigRecord they
 * change. Most tests pass through CheckLines, whose whole-record comparison also catches a write
 * to a field nobody expected. Tests about counts, repeated keywords and full tables keep one
 * record across several calls, because each line builds on what the earlier ones stored. The
 * closing tests run CorrectHandleLengths, a separate step that repairs the two handle lengths
 * after the lines have been applied.
 */
#include "config/legacy_import.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support.h"

namespace config {
namespace {

using testing::Byte;
using testing::Put;
using testing::SameRecord;
using testing::Stored;
using testing::Word;

// Gives the byte offset of a field within a table entry, with index counted from 0. The sum is
// constexpr, so the offsets below are fixed at compile time and follow the record layout when it
// changes.
constexpr std::size_t At(std::size_t record_offset, std::size_t entry_size = 0, std::size_t index = 0,
                         std::size_t field_offset = 0) {
  return record_offset + entry_size * index + field_offset;
}

constexpr std::size_t kTable1Name = At(offsetof(ConfigRecord, Tables), sizeof(TableDef), 0, offsetof(TableDef, Name));
constexpr std::size_t kTable1File = At(offsetof(ConfigRecord, Tables), sizeof(TableDef), 0, offsetof(TableDef, File));
constexpr std::size_t kTable1Action =
    At(offsetof(ConfigRecord, Tables), sizeof(TableDef), 0, offsetof(TableDef, Action));
constexpr std::size_t kTableCount = offsetof(ConfigRecord, TableCount);
// A table's own offset is also that of its first entry, so tests reach a field of entry 0 by
// adding the field's offsetof to constants like this one.
constexpr std::size_t kResponse1 = offsetof(ConfigRecord, InfobotResponses);
constexpr std::size_t kResponseCount = offsetof(ConfigRecord, InfobotResponseCount);
constexpr std::size_t kMerger1 = offsetof(ConfigRecord, ListMergers);
constexpr std::size_t kMergerCount = offsetof(ConfigRecord, ListMergerCount);
constexpr std::size_t kRemap1 = offsetof(ConfigRecord, MailboxRemaps);
constexpr std::size_t kRemapCount = offsetof(ConfigRecord, MailboxRemapCount);
constexpr std::size_t kSite1 = offsetof(ConfigRecord, RestrictedSites);
constexpr std::size_t kSiteCount = offsetof(ConfigRecord, RestrictedSiteCount);
constexpr std::size_t kAddress1 = offsetof(ConfigRecord, AddressRemaps);
constexpr std::size_t kUserBase = offsetof(ConfigRecord, UserBasePath);

// Raw bytes expected at an absolute record offset. One item may span neighbouring fields: Byte(3)
// + Byte(8) at HandleFlagGroup covers the group and the mask behind it, so such cases rely on the
// two fields being adjacent.
struct Bytes {
  std::size_t offset;
  std::string bytes;
};
// An empty expected list is a real check: the line must leave the entire record at zero.
struct LineCase {
  std::string line;
  std::vector<Bytes> expected;  // everything else stays 0
};

// Applies each line to a zeroed record and compares all 24891 bytes with a
// zeroed record that holds only the expected bytes.
void CheckLines(const std::vector<LineCase>& cases) {
  // Both records are new for each line, so a case sees empty tables and its entry lands at index 0
  // whatever came before it.
  for (const LineCase& c : cases) {
    ConfigRecord actual{};
    ConfigRecord expected{};
    for (const Bytes& b : c.expected) Put(expected, b.offset, b.bytes);
    ApplyLegacyLine(actual, c.line);
    EXPECT_TRUE(SameRecord(actual, expected)) << "line: " << c.line;
  }
}

// Text values are stored in upper case, except the site name and server name, which are lowered.
// Most keywords take one word and drop the rest, while SITE_BASE keeps blanks inside its path.
// NETMAIL appends a backslash unless one is there, so even a missing value is stored as a single
// backslash.
TEST(ApplyLegacyLine, SingleValueKeywords) {
  // Numbers are cut to the width of their field instead of being refused. For LIMIT, 70000 is
  // stored as 70000 - 65536 = 4464 and -1 as 65535; a handle length of 300 becomes 300 - 256 = 44.
  // A leading $ means hexadecimal, so $10 is 16, and reading stops at the first character that is
  // no digit, so 12abc is 12. The two LIMIT words are adjacent and are compared as one run of four
  // bytes.
  CheckLines({
      {"UUCP_ADDRESS 2:250/100.1", {{offsetof(ConfigRecord, UucpAddress), Stored("2:250/100.1")}}},
      {"UUCP_REGATE 2:250/101", {{offsetof(ConfigRecord, UucpSecondary), Stored("2:250/101")}}},
      {"SITE_ADDRESS 2:250/100", {{offsetof(ConfigRecord, SiteAddress), Stored("2:250/100")}}},
      {"SITE_ADDRESS 2:250/100 extra words", {{offsetof(ConfigRecord, SiteAddress), Stored("2:250/100")}}},
      {"SITE_NAME Mail.Example.ORG", {{offsetof(ConfigRecord, Domain), Stored("mail.example.org")}}},
      {"SITE_SERVERNAME Mail-Daemon", {{offsetof(ConfigRecord, ServerName), Stored("mail-daemon")}}},
      {"SITE_BASE JAM c:\\jam\\email", {{offsetof(ConfigRecord, MessageBasePath), Stored("C:\\JAM\\EMAIL")}}},
      {"SITE_BASE jam C:\\JAM\\MY BASE", {{offsetof(ConfigRecord, MessageBasePath), Stored("C:\\JAM\\MY BASE")}}},
      {"SITE_BASE SQUISH C:\\SQ\\EMAIL", {}},
      {"LOG c:\\logs\\norvane.log", {{offsetof(ConfigRecord, LogFile), Stored("C:\\LOGS\\NORVANE.LOG")}}},
      {"NETMAIL c:\\fd\\netmail", {{offsetof(ConfigRecord, NetmailPath), Stored("C:\\FD\\NETMAIL\\")}}},
      {"NETMAIL C:\\FD\\NETMAIL\\", {{offsetof(ConfigRecord, NetmailPath), Stored("C:\\FD\\NETMAIL\\")}}},
      {"NETMAIL", {{offsetof(ConfigRecord, NetmailPath), Stored("\\")}}},
      {"LIMIT 20 5", {{offsetof(ConfigRecord, PostingLimitLevel), Word(20) + Word(5)}}},
      {"LIMIT $10 12abc", {{offsetof(ConfigRecord, PostingLimitLevel), Word(16) + Word(12)}}},
      {"LIMIT 70000 -1", {{offsetof(ConfigRecord, PostingLimitLevel), Word(70000 & 0xFFFF) + Word(0xFFFF)}}},
      {"MAX_HANDLE_LENGTH 16", {{offsetof(ConfigRecord, MaxHandleLength), Byte(16)}}},
      {"MAX_HANDLE_LENGTH 300", {{offsetof(ConfigRecord, MaxHandleLength), Byte(300 & 0xFF)}}},
      {"MIN_HANDLE_LENGTH 3", {{offsetof(ConfigRecord, MinHandleLength), Byte(3)}}},
      {"SET_HANDLE_FLAG c4", {{offsetof(ConfigRecord, HandleFlagGroup), Byte(3) + Byte(8)}}},
      {"SET_HANDLE_FLAG E9", {}},
  });
}

// RA2 takes a directory and completes it with USERS.BBS, adding a backslash only where one is
// missing. ASCII stores its path with a backslash appended. An unknown or absent format writes
// nothing, and an accepted one changes no byte outside the path.
TEST(ApplyLegacyLine, UserBaseFormats) {
  CheckLines({
      {"USERS RA2 C:\\RA", {{kUserBase, Stored("C:\\RA\\USERS.BBS")}}},
      {"USERS RA2 C:\\RA\\", {{kUserBase, Stored("C:\\RA\\USERS.BBS")}}},
      {"users ascii c:\\bbs\\users.txt", {{kUserBase, Stored("C:\\BBS\\USERS.TXT\\")}}},
      {"USERS RA2", {{kUserBase, Stored("\\USERS.BBS")}}},
      {"USERS HUDSON C:\\HMB", {}},
      {"USERS", {}},
  });
}

// The first character of the file part selects the action and is not stored: * gives 2, ? gives 1,
// and neither leaves 0. The rest of the line, blanks included, is the file. Names are cut to 8
// characters and files to 72. A name alone is enough to take an entry and raise the count.
TEST(ApplyLegacyLine, TableDefinitions) {
  CheckLines({
      {"TABLE LIST *LIST.EXE ARGS",
       {{kTable1Name, Stored("LIST")}, {kTable1File, Stored("LIST.EXE ARGS")}, {kTable1Action, Byte(2)},
        {kTableCount, Byte(1)}}},
      {"table faq ?faq.txt",
       {{kTable1Name, Stored("FAQ")}, {kTable1File, Stored("FAQ.TXT")}, {kTable1Action, Byte(1)},
        {kTableCount, Byte(1)}}},
      {"TABLE NEWS NEWS.TXT", {{kTable1Name, Stored("NEWS")}, {kTable1File, Stored("NEWS.TXT")}, {kTableCount, Byte(1)}}},
      {"TABLE LONGNAME9 X", {{kTable1Name, Stored("LONGNAME")}, {kTable1File, Stored("X")}, {kTableCount, Byte(1)}}},
      {"TABLE EMPTY", {{kTable1Name, Stored("EMPTY")}, {kTableCount, Byte(1)}}},
      {"TABLE RUN *", {{kTable1Name, Stored("RUN")}, {kTable1Action, Byte(2)}, {kTableCount, Byte(1)}}},
      {"TABLE BIG " + std::string(100, 'F'),
       {{kTable1Name, Stored("BIG")}, {kTable1File, Stored(std::string(72, 'F'))}, {kTableCount, Byte(1)}}},
  });
}

// The words come as trigger, file, subject: the file is the second word, and everything behind it
// is the subject. Blanks around the subject are dropped but those inside it stay. Trigger and
// subject each hold 35 characters, so 40 are cut to 35 without losing the entry.
TEST(ApplyLegacyLine, InfobotResponses) {
  const std::size_t trigger = kResponse1 + offsetof(InfobotResponse, Trigger);
  const std::size_t subject = kResponse1 + offsetof(InfobotResponse, Subject);
  const std::size_t file = kResponse1 + offsetof(InfobotResponse, File);
  const std::size_t action = kResponse1 + offsetof(InfobotResponse, Action);
  CheckLines({
      {"RESPOND HELP ?HELP.TXT Help on the server",
       {{trigger, Stored("HELP")}, {subject, Stored("HELP ON THE SERVER")}, {file, Stored("HELP.TXT")},
        {action, Byte(1)}, {kResponseCount, Byte(1)}}},
      {"RESPOND INFO *INFO.BAT",
       {{trigger, Stored("INFO")}, {file, Stored("INFO.BAT")}, {action, Byte(2)}, {kResponseCount, Byte(1)}}},
      {"RESPOND FAQ FAQ.TXT   Frequently   asked  ",
       {{trigger, Stored("FAQ")}, {subject, Stored("FREQUENTLY   ASKED")}, {file, Stored("FAQ.TXT")},
        {kResponseCount, Byte(1)}}},
      {"RESPOND PING", {{trigger, Stored("PING")}, {kResponseCount, Byte(1)}}},
      {"RESPOND " + std::string(40, 'T') + " F " + std::string(40, 'S'),
       {{trigger, Stored(std::string(35, 'T'))}, {subject, Stored(std::string(35, 'S'))}, {file, Stored("F")},
        {kResponseCount, Byte(1)}}},
  });
}

// REMAP splits at the first slash and trims both sides, so A/B/C gives A and B/C. A line without a
// slash is ignored, while an empty right side still makes an entry. XADDRESS splits at the first
// blank after its first address and keeps all that follows, so a further word stays part of the
// second address.
TEST(ApplyLegacyLine, MailboxAndAddressRemaps) {
  const std::size_t from = kRemap1 + offsetof(MailboxRemap, From);
  const std::size_t to = kRemap1 + offsetof(MailboxRemap, To);
  const std::size_t address_from = kAddress1 + offsetof(AddressRemap, From);
  const std::size_t address_to = kAddress1 + offsetof(AddressRemap, To);
  CheckLines({
      {"REMAP root / sysop", {{from, Stored("ROOT")}, {to, Stored("SYSOP")}, {kRemapCount, Byte(1)}}},
      {"REMAP ROOT/SYSOP", {{from, Stored("ROOT")}, {to, Stored("SYSOP")}, {kRemapCount, Byte(1)}}},
      {"REMAP ROOT SYSOP", {}},
      {"REMAP  John Doe / Jane  Doe ", {{from, Stored("JOHN DOE")}, {to, Stored("JANE  DOE")}, {kRemapCount, Byte(1)}}},
      {"REMAP A/B/C", {{from, Stored("A")}, {to, Stored("B/C")}, {kRemapCount, Byte(1)}}},
      {"REMAP WEBMASTER/", {{from, Stored("WEBMASTER")}, {kRemapCount, Byte(1)}}},
      {"XADDRESS 1:2/3 4:5/6",
       {{address_from, Stored("1:2/3")}, {address_to, Stored("4:5/6")}, {offsetof(ConfigRecord, AddressRemapCount), Byte(1)}}},
      {"XADDRESS 1:2/3 4:5/6 7",
       {{address_from, Stored("1:2/3")}, {address_to, Stored("4:5/6 7")}, {offsetof(ConfigRecord, AddressRemapCount), Byte(1)}}},
  });
}

// IGNORE and ALLOW_UUENCODED take the rest of the line as one name, keeping inner blanks, whereas
// BAD_HANDLE takes a single word of at most 20 characters. RESTRICT reads an optional flag behind
// the site: b2 stores group 2 and mask 2, and A9 stores group 1 with no mask.
TEST(ApplyLegacyLine, SimpleLists) {
  CheckLines({
      {"PROCESS 2:250/100.5",
       {{offsetof(ConfigRecord, SiteAkas), Stored("2:250/100.5")}, {offsetof(ConfigRecord, SiteAkaCount), Byte(1)}}},
      {"UPDATE c:\\fd\\rescan.now",
       {{offsetof(ConfigRecord, UpdateSemaphores), Stored("C:\\FD\\RESCAN.NOW")},
        {offsetof(ConfigRecord, UpdateSemaphoreCount), Byte(1)}}},
      {"IGNORE  John   Doe  ",
       {{offsetof(ConfigRecord, IgnoredAccounts), Stored("JOHN   DOE")}, {offsetof(ConfigRecord, IgnoredAccountCount), Byte(1)}}},
      {"BAD_HANDLE webmaster other",
       {{offsetof(ConfigRecord, BadHandles), Stored("WEBMASTER")}, {offsetof(ConfigRecord, BadHandleCount), Byte(1)}}},
      {"BAD_HANDLE " + std::string(25, 'H'),
       {{offsetof(ConfigRecord, BadHandles), Stored(std::string(20, 'H'))}, {offsetof(ConfigRecord, BadHandleCount), Byte(1)}}},
      {"ALLOW_UUENCODED  Some Body ",
       {{offsetof(ConfigRecord, EncodedFilePermissions), Stored("SOME BODY")},
        {offsetof(ConfigRecord, EncodedFilePermissionCount), Byte(1)}}},
      {"RESTRICT ftp b2",
       {{kSite1, Stored("FTP")}, {kSite1 + offsetof(RestrictedSite, FlagGroup), Byte(2) + Byte(2)}, {kSiteCount, Byte(1)}}},
      {"RESTRICT GOPHER", {{kSite1, Stored("GOPHER")}, {kSiteCount, Byte(1)}}},
      {"RESTRICT ARCHIE A9", {{kSite1, Stored("ARCHIE")}, {kSite1 + offsetof(RestrictedSite, FlagGroup), Byte(1)}, {kSiteCount, Byte(1)}}},
  });
}

// The word before the trigger sets MatchOn: F or FROM gives 1, T gives 0, and Q gives 2. The word
// behind the trigger, X in these lines, is stored nowhere, and the next one is the base name.
// Outbound is set only if NOSCAN is all that remains apart from blanks, so NOSCAN MORE leaves it
// at 0.
TEST(ApplyLegacyLine, ListMergers) {
  const std::size_t trigger = kMerger1 + offsetof(ListMerger, Trigger);
  const std::size_t match_on = kMerger1 + offsetof(ListMerger, MatchOn);
  const std::size_t basename = kMerger1 + offsetof(ListMerger, Basename);
  const std::size_t outbound = kMerger1 + offsetof(ListMerger, Outbound);
  CheckLines({
      {"MERGE F LISTNAME X BASE NOSCAN",
       {{trigger, Stored("LISTNAME")}, {match_on, Byte(1)}, {basename, Stored("BASE")}, {outbound, Byte(1)},
        {kMergerCount, Byte(1)}}},
      {"MERGE T LISTNAME X BASE", {{trigger, Stored("LISTNAME")}, {basename, Stored("BASE")}, {kMergerCount, Byte(1)}}},
      {"merge from list x base noscan",
       {{trigger, Stored("LIST")}, {match_on, Byte(1)}, {basename, Stored("BASE")}, {outbound, Byte(1)},
        {kMergerCount, Byte(1)}}},
      {"MERGE Q LIST X BASE", {{trigger, Stored("LIST")}, {match_on, Byte(2)}, {basename, Stored("BASE")}, {kMergerCount, Byte(1)}}},
      {"MERGE T LIST X BASE NOSCAN MORE", {{trigger, Stored("LIST")}, {basename, Stored("BASE")}, {kMergerCount, Byte(1)}}},
      {"MERGE T LIST X BASE   NOSCAN  ",
       {{trigger, Stored("LIST")}, {basename, Stored("BASE")}, {outbound, Byte(1)}, {kMergerCount, Byte(1)}}},
      {"MERGE T LIST", {{trigger, Stored("LIST")}, {kMergerCount, Byte(1)}}},
  });
}

TEST(ApplyLegacyLine, MergeClearsTheReservedByteOfItsEntry) {
  ConfigRecord r{};
  // The byte starts with a value other than 0, because in a zeroed record a line that never
  // touched it would pass as well.
  r.ListMergers[0].Reserved = 0x5A;
  ApplyLegacyLine(r, "MERGE T LIST X BASE");
  EXPECT_EQ(r.ListMergers[0].Reserved, 0);
  EXPECT_EQ(r.ListMergers[0].Trigger.View(), "LIST");
}

// CACHE_TABLES is recognised by its start: CACHE_ alone sets the option, while CACHE without the
// underscore does not.
TEST(ApplyLegacyLine, EveryOptionName) {
  struct Case { const char* line; std::size_t offset; };
  const Case cases[] = {
      {"OPTION DOT_RETRY", offsetof(ConfigRecord, RetryUnderbars)},
      {"OPTION UUCP_HEADER", offsetof(ConfigRecord, ExportUucpHeader)},
      {"OPTION DUMB_ADDRESSES", offsetof(ConfigRecord, CheckDumbAddresses)},
      {"OPTION KEEP_SENT", offsetof(ConfigRecord, SetKeepSent)},
      {"OPTION ALL_FORWARD", offsetof(ConfigRecord, ImportAllAsPublic)},
      {"OPTION LOWER_CASE", offsetof(ConfigRecord, LowercaseOutbound)},
      {"OPTION CACHE_TABLES", offsetof(ConfigRecord, CacheTables)},
      {"OPTION CACHE_", offsetof(ConfigRecord, CacheTables)},
      {"option fix_bang", offsetof(ConfigRecord, ConvertBangPaths)},
      {"OPTION DIRECT", offsetof(ConfigRecord, SetDirect)},
      {"OPTION KILL_FIDO", offsetof(ConfigRecord, DeleteKludges)},
  };
  // Each option must set its own byte to 1 and leave the other options alone, which the
  // whole-record comparison confirms.
  for (const Case& c : cases) CheckLines({{c.line, {{c.offset, Byte(1)}}}});
  // A shortened name, a name with a letter in front and a missing name all set nothing.
  CheckLines({{"OPTION CACHE", {}}, {"OPTION DIREC", {}}, {"OPTION XCACHE_TABLES", {}}, {"OPTION", {}}});
}

// Only a blank ends a keyword. A tab or a zero byte stays part of the word, which then matches no
// keyword. The explicit length 13 in the last case keeps the zero byte behind the 12 letters of
// SITE_ADDRESS; without it the string would end there and become a valid line.
TEST(ApplyLegacyLine, LinesWithoutAKnownKeywordChangeNothing) {
  CheckLines({
      {"", {}},
      {"   ", {}},
      {"; SITE_ADDRESS 1:2/3", {}},
      {"# TABLE X Y", {}},
      {"SITE_ADDRESS\t1:2/3", {}},
      {"TABLE\tLIST *LIST.EXE", {}},
      {"SITE_ADDRESSES 1:2/3", {}},
      {"LOGFILE C:\\X.LOG", {}},
      {std::string("SITE_ADDRESS\0", 13) + " 1:2/3", {}},
  });
}

// A tab in front of the keyword is skipped, unlike a tab directly behind it, which spoils the
// keyword.
TEST(ApplyLegacyLine, KeywordMayHaveBlanksAroundIt) {
  CheckLines({
      {"   log    c:\\x.log   ", {{offsetof(ConfigRecord, LogFile), Stored("C:\\X.LOG")}}},
      {"\tLOG C:\\TAB.LOG", {{offsetof(ConfigRecord, LogFile), Stored("C:\\TAB.LOG")}}},
  });
}

// Each character maps to exactly one other, so the stored length stays that of the input. In the
// literals an escape such as \x84 ends at the g, which is no hexadecimal digit; a letter from a to
// f there would be swallowed by the escape.
TEST(ApplyLegacyLine, UpperCasesWithTheCodePage) {
  // a-umlaut becomes A-umlaut (CP437 132 -> 142), e-grave loses its accent.
  CheckLines({
      {"BAD_HANDLE j\x84ger\x8A", {{offsetof(ConfigRecord, BadHandles), Stored("J\x8EGERE")},
                                   {offsetof(ConfigRecord, BadHandleCount), Byte(1)}}},
  });
}

TEST(ApplyLegacyLine, TakesOnlyTheFirst128Characters) {
  // "NOSCAN" is looked for behind the base name: inside the first 128
  // characters it counts, behind them it is cut away.
  const std::string head = "MERGE F LIST X BASE ";
  // The head has 20 characters, so 102 blanks put the last letter of NOSCAN at position 128. One
  // blank more moves it to 129, and the cut leaves NOSCA, which is not the word looked for.
  const std::string inside = head + std::string(128 - head.size() - 6, ' ') + "NOSCAN";
  const std::string behind = head + std::string(128 - head.size() - 5, ' ') + "NOSCAN";
  // The boundary depends on this length, so a change to the head that upsets the sum stops the
  // test here.
  ASSERT_EQ(inside.size(), 128u);
  ConfigRecord r{};
  ApplyLegacyLine(r, inside);
  EXPECT_EQ(r.ListMergers[0].Outbound, 1);
  // The record already holds one merger, so this line fills entry 1. Checking its trigger shows
  // that the line was stored and only its last word was lost.
  ApplyLegacyLine(r, behind);
  EXPECT_EQ(r.ListMergers[1].Trigger.View(), "LIST");
  EXPECT_EQ(r.ListMergers[1].Outbound, 0);

  ConfigRecord limits{};
  // "LIMIT 7 " has 8 characters, so after 119 blanks the 9 is character 128 and still counts. With
  // 120 blanks it is cut off, and the missing second number is stored as 0, replacing the 9 from
  // the first call.
  ApplyLegacyLine(limits, "LIMIT 7 " + std::string(119, ' ') + "9");
  EXPECT_EQ(limits.PostingLimitPosts.Get(), 9);
  ApplyLegacyLine(limits, "LIMIT 7 " + std::string(120, ' ') + "9");
  EXPECT_EQ(limits.PostingLimitPosts.Get(), 0);
}

TEST(ApplyLegacyLine, TheLastValueWins) {
  ConfigRecord r{};
  // This address has seven characters and the next has six, so index 6 still holds the last
  // character of the first one. View() hides it because it stops at the stored length. A
  // comparison of whole records would see such leftover bytes.
  ApplyLegacyLine(r, "SITE_ADDRESS 1:111/1");
  ApplyLegacyLine(r, "SITE_ADDRESS 2:22/2");
  EXPECT_EQ(r.SiteAddress.View(), "2:22/2");
  // The shorter value changes only the length byte and its own characters.
  EXPECT_EQ(r.SiteAddress.chars[6], '1');
}

TEST(ApplyLegacyLine, AnOptionIsNeverClearedAgain) {
  ConfigRecord r{};
  ApplyLegacyLine(r, "OPTION DIRECT");
  // Neither an unknown option nor a missing name resets an option set by an earlier line.
  ApplyLegacyLine(r, "OPTION NOTHING");
  ApplyLegacyLine(r, "OPTION");
  EXPECT_EQ(r.SetDirect, 1);
}

TEST(ApplyLegacyLine, TableLinesFillEntriesInOrderAfterTheCount) {
  ConfigRecord r{};
  ApplyLegacyLine(r, "UPDATE A.NOW");
  ApplyLegacyLine(r, "UPDATE B.NOW");
  EXPECT_EQ(r.UpdateSemaphoreCount, 2);
  EXPECT_EQ(r.UpdateSemaphores[0].View(), "A.NOW");
  EXPECT_EQ(r.UpdateSemaphores[1].View(), "B.NOW");

  // The count byte says where the next entry goes.
  ConfigRecord counted{};
  // The first three entries are empty here, yet the line goes to index 3: the position comes from
  // the count alone, not from a search for a free entry.
  counted.BadHandleCount = 3;
  ApplyLegacyLine(counted, "BAD_HANDLE ROOT");
  EXPECT_EQ(counted.BadHandleCount, 4);
  EXPECT_EQ(counted.BadHandles[3].View(), "ROOT");
  EXPECT_TRUE(counted.BadHandles[0].Empty());
}

// For MERGE the deciding field is the trigger, so "MERGE T" adds nothing although a word follows
// the keyword. For REMAP it is the side left of the slash.
TEST(ApplyLegacyLine, ATableLineWithoutItsFirstFieldAddsNoEntry) {
  // An entry without its first field is free: taking it would leave a gap
  // before the entries of the later lines.
  CheckLines({{"PROCESS", {}}, {"TABLE", {}}, {"RESPOND", {}}, {"REMAP / SYSOP", {}}, {"IGNORE", {}},
              {"MERGE T", {}}, {"RESTRICT", {}}, {"XADDRESS", {}}, {"UPDATE", {}}, {"BAD_HANDLE", {}},
              {"ALLOW_UUENCODED", {}}});
  // A bare keyword followed by a complete line must leave one entry at index 0, not an empty entry
  // with the real one behind it.
  ConfigRecord r{};
  ApplyLegacyLine(r, "PROCESS");
  ApplyLegacyLine(r, "PROCESS 2:250/1");
  EXPECT_EQ(r.SiteAkaCount, 1);
  EXPECT_EQ(r.SiteAkas[0].View(), "2:250/1");
}

// The capacities are written out as numbers, so resizing a table has to be matched here. The count
// is read through its byte offset, which lets one loop serve tables of different entry types.
TEST(ApplyLegacyLine, FullTablesIgnoreFurtherLines) {
  struct Case { const char* keyword; std::size_t capacity; std::size_t count_offset; };
  const Case cases[] = {
      {"TABLE", 50, offsetof(ConfigRecord, TableCount)},
      {"PROCESS", 10, offsetof(ConfigRecord, SiteAkaCount)},
      {"REMAP", 15, offsetof(ConfigRecord, MailboxRemapCount)},
      {"UPDATE", 5, offsetof(ConfigRecord, UpdateSemaphoreCount)},
      {"XADDRESS", 10, offsetof(ConfigRecord, AddressRemapCount)},
      {"RESPOND", 50, offsetof(ConfigRecord, InfobotResponseCount)},
      {"IGNORE", 25, offsetof(ConfigRecord, IgnoredAccountCount)},
      {"BAD_HANDLE", 25, offsetof(ConfigRecord, BadHandleCount)},
      {"RESTRICT", 50, offsetof(ConfigRecord, RestrictedSiteCount)},
      {"ALLOW_UUENCODED", 10, offsetof(ConfigRecord, EncodedFilePermissionCount)},
      {"MERGE", 50, offsetof(ConfigRecord, ListMergerCount)},
  };
  for (const Case& c : cases) {
    // Every line makes an entry of its own: "E<n>/x" also suits REMAP.
    const auto line = [&](std::size_t n) {
      const std::string value = "E" + std::to_string(n);
      // The same tail suits every keyword. For MERGE, "E1 F X B" reads as match word E1, trigger
      // F, skipped word X and base name B; the other tables take E1 as the start of their first
      // field.
      return std::string(c.keyword) + " " + (std::string(c.keyword) == "REMAP" ? value + "/X" : value) + " F X B";
    };
    ConfigRecord r{};
    for (std::size_t n = 1; n <= c.capacity; ++n) ApplyLegacyLine(r, line(n));
    EXPECT_EQ(testing::BytesOf(r)[c.count_offset], c.capacity) << c.keyword;
    // The copy is taken with the table full, so the extra line may alter neither the count nor the
    // last entry.
    const ConfigRecord full = r;
    ApplyLegacyLine(r, line(c.capacity + 1));
    EXPECT_TRUE(SameRecord(r, full)) << c.keyword << " line " << c.capacity + 1;
  }
}

TEST(ApplyLegacyLine, TheLastTableEntryHoldsTheLastLineThatFits) {
  ConfigRecord r{};
  // Lines T1 to T50 fill indexes 0 to 49. T51 is dropped and does not overwrite the last entry.
  for (int n = 1; n <= 51; ++n) ApplyLegacyLine(r, "TABLE T" + std::to_string(n) + " F");
  EXPECT_EQ(r.TableCount, 50);
  EXPECT_EQ(r.Tables[49].Name.View(), "T50");
  for (int n = 1; n <= 6; ++n) ApplyLegacyLine(r, "UPDATE S" + std::to_string(n));
  EXPECT_EQ(r.UpdateSemaphoreCount, 5);
  EXPECT_EQ(r.UpdateSemaphores[4].View(), "S5");
}

TEST(ApplyLegacyLine, AnOverfullCountByteTakesNothing) {
  ConfigRecord r{};
  // The table has 10 entries, so using 200 as an index would write far outside it. The line is
  // dropped, and the count keeps its value instead of being corrected.
  r.SiteAkaCount = 200;
  const ConfigRecord before = r;
  ApplyLegacyLine(r, "PROCESS 1:2/3");
  EXPECT_TRUE(SameRecord(r, before));
}

// First the maximum becomes 12 if it is above 20 or below the minimum; then the minimum becomes 1
// if it is 0 or above the new maximum. The order matters: 5/6 gives 12/6, but checking the minimum
// first would give 5/1. With 0/15 both rules apply, giving 12/1. The maximum is not looked at
// again, so 0/0 ends as 0/1.
TEST(CorrectHandleLengths, AppliesBothRulesInOrder) {
  struct Case { std::uint8_t max, min, fixed_max, fixed_min; };
  const Case cases[] = {
      {0, 0, 0, 1},      {0, 15, 12, 1},   {30, 8, 12, 8},   {20, 20, 20, 20}, {21, 4, 12, 4},
      {5, 6, 12, 6},     {12, 4, 12, 4},   {255, 255, 12, 1}, {10, 0, 10, 1},  {20, 1, 20, 1},
      {255, 13, 12, 1},  {1, 1, 1, 1},
  };
  for (const Case& c : cases) {
    ConfigRecord r{};
    r.MaxHandleLength = c.max;
    r.MinHandleLength = c.min;
    CorrectHandleLengths(r);
    EXPECT_EQ(r.MaxHandleLength, c.fixed_max) << int(c.max) << "/" << int(c.min);
    EXPECT_EQ(r.MinHandleLength, c.fixed_min) << int(c.max) << "/" << int(c.min);
  }
}

// With only a minimum of 15 imported, the maximum is still 0 and becomes 12, which puts 15 above
// it and turns the minimum into 1. With both given, 30 is stored as it stands until the correction
// makes it 12, and 8 fits below that.
TEST(CorrectHandleLengths, AfterImportedLengths) {
  ConfigRecord only_min{};
  ApplyLegacyLine(only_min, "MIN_HANDLE_LENGTH 15");
  CorrectHandleLengths(only_min);
  EXPECT_EQ(only_min.MaxHandleLength, 12);
  EXPECT_EQ(only_min.MinHandleLength, 1);

  ConfigRecord both{};
  ApplyLegacyLine(both, "MAX_HANDLE_LENGTH 30");
  ApplyLegacyLine(both, "MIN_HANDLE_LENGTH 8");
  CorrectHandleLengths(both);
  EXPECT_EQ(both.MaxHandleLength, 12);
  EXPECT_EQ(both.MinHandleLength, 8);
}

}  // namespace
}  // namespace config
