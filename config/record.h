// The gateway's configuration record: 24891 bytes, identical in memory and
// in NORVANE.CFG. The gateway reads the same file, so every offset below is
// a contract; the static_asserts pin each one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/flags.h"
#include "base/short_str.h"

namespace config {

// A ShortStr of capacity N takes N + 1 bytes, which is the key to the sizes and offsets below: a
// ShortStr<23> fills 24.
inline constexpr std::size_t kRecordSize = 24891;

// Every entry type starts with the text that marks it in use: an entry whose
// first field is empty is free.

struct InfobotResponse {
  base::ShortStr<35> Trigger;
  base::ShortStr<35> Subject;
  base::ShortStr<72> File;
  // The text import yields only 0, 1 and 2 here: no prefix on the file word, "?" or "*".
  std::uint8_t Action;  // 0 Return, 1 Reply and forward, 2 Run, 3 Delay run

  // The import's Append asks this before it stores an entry, and asks a bare ShortStr entry the
  // same way, so the name must match in both.
  bool Empty() const { return Trigger.Empty(); }
};

struct RestrictedSite {
  base::ShortStr<35> Site;
  std::uint8_t FlagGroup;
  // "B3" is stored as group 2, mask 4. A bad digit after a good letter leaves the group set and
  // the mask 0.
  std::uint8_t FlagMask;

  bool Empty() const { return Site.Empty(); }
};

struct AddressRemap {
  base::ShortStr<23> From;
  base::ShortStr<23> To;

  bool Empty() const { return From.Empty(); }
};

struct ListMerger {
  base::ShortStr<35> Trigger;
  // From a MERGE line, a side that starts with T gives 0 and one with F gives 1; any other word
  // gives 2, so a mistyped side disables the entry.
  std::uint8_t MatchOn;  // 0 To, 1 From, 2 Disable
  base::ShortStr<80> Basename;
  std::uint8_t Reserved;
  // The import sets 1 only when the text left after the base name is exactly NOSCAN.
  std::uint8_t Outbound;  // 0 Allow, 1 Restrict

  bool Empty() const { return Trigger.Empty(); }
};

// The import splits a REMAP line at its first slash and trims both halves, so "a/b/c" gives From
// "A" and To "B/C", upper-cased like the rest of the line.
struct MailboxRemap {
  base::ShortStr<35> From;
  base::ShortStr<35> To;

  bool Empty() const { return From.Empty(); }
};

struct TableDef {
  base::ShortStr<8> Name;
  base::ShortStr<72> File;
  std::uint8_t Action;  // 0 Return, 1 Reply and forward, 2 Run

  bool Empty() const { return Name.Empty(); }
};

// Made of byte-aligned members only, so there is no padding and the struct can be zeroed with
// memset. Each table is followed by its count byte, and the entries in use are those below the
// count. A changed capacity moves everything after it; a new setting can only take reserved bytes,
// with the rest of that block kept at its length.
struct ConfigRecord {
  std::uint8_t Reserved1[52];
  base::ShortStr<23> UucpAddress;
  base::ShortStr<23> UucpSecondary;
  base::ShortStr<23> SiteAddress;
  // The import upper-cases the whole line first, then lower-cases this value and ServerName again.
  base::ShortStr<43> Domain;
  base::ShortStr<25> ServerName;
  base::ShortStr<80> NetmailPath;
  base::ShortStr<80> MessageBasePath;
  base::ShortStr<80> LogFile;
  // The import stores the directory with USERS.BBS appended for RA2, and the directory alone for
  // ASCII. The cut to 80 characters comes after that, so the file name counts towards it.
  base::ShortStr<80> UserBasePath;
  std::uint8_t MessageBaseType;  // 0 JAM
  std::uint8_t UserBaseType;     // 0 RA, 1 Text, 2 None
  // This and the nine bytes after it are the switches an OPTION line can set. Only the first six
  // characters of the name count, so CACHE_TABLES is matched as CACHE_. The import writes 1 and
  // has no way to clear one. It reaches them through pointers to std::uint8_t members, so their
  // type must stay the same.
  std::uint8_t CacheTables;
  std::uint8_t LowercaseOutbound;
  std::uint8_t ImportAllAsPublic;
  std::uint8_t SetKeepSent;
  std::uint8_t CheckDumbAddresses;
  std::uint8_t ExportUucpHeader;
  std::uint8_t RetryUnderbars;
  std::uint8_t ConvertBangPaths;
  std::uint8_t SetDirect;
  std::uint8_t DeleteKludges;
  // Five entries of 81 bytes take 405, which puts the count at 530 + 405 = 935.
  base::ShortStr<80> UpdateSemaphores[5];
  std::uint8_t UpdateSemaphoreCount;
  base::ShortStr<23> SiteAkas[10];
  std::uint8_t SiteAkaCount;
  InfobotResponse InfobotResponses[50];
  std::uint8_t InfobotResponseCount;
  RestrictedSite RestrictedSites[50];
  std::uint8_t RestrictedSiteCount;
  // IGNORE stores everything after the keyword, not just its first word, so names with blanks fit
  // here.
  base::ShortStr<35> IgnoredAccounts[25];
  std::uint8_t IgnoredAccountCount;
  base::ShortStr<35> EncodedFilePermissions[10];
  std::uint8_t EncodedFilePermissionCount;
  AddressRemap AddressRemaps[10];
  std::uint8_t AddressRemapCount;
  base::ShortStr<20> BadHandles[25];
  std::uint8_t BadHandleCount;
  ListMerger ListMergers[50];
  std::uint8_t ListMergerCount;
  MailboxRemap MailboxRemaps[15];
  std::uint8_t MailboxRemapCount;
  TableDef Tables[50];
  std::uint8_t TableCount;
  // A later SET_HANDLE_FLAG line replaces both bytes, and one that parses to no flag clears them.
  std::uint8_t HandleFlagGroup;
  std::uint8_t HandleFlagMask;
  // The import keeps the low eight bits of the number: 300 becomes 44, which CorrectHandleLengths
  // then turns into 12 because it is above 20.
  std::uint8_t MaxHandleLength;
  std::uint8_t MinHandleLength;
  std::uint8_t Reserved2[2];
  // A two-byte type with alignment 1, needed because this offset, 23887, is odd: a plain
  // std::uint16_t would bring in padding. A larger number keeps its low 16 bits, so 70000 is
  // stored as 4464.
  base::LeWord PostingLimitLevel;
  base::LeWord PostingLimitPosts;
  // No keyword of the text import reaches this byte, RecordRevision or LogMode, so a record newly
  // built from text has 0 in all three.
  std::uint8_t DeleteExported;
  base::LeWord RecordRevision;
  std::uint8_t Reserved3[3];
  std::uint8_t LogMode;  // 0 Norm, 1 Full
  // Fills the record up to its fixed size: 23898 + 993 = 24891.
  std::uint8_t Reserved4[993];
};

// 36 + 36 + 73 + 1 bytes. The entry sizes are pinned apart from the record, so a wrong entry fails
// here by name and not just as shifted offsets further down.
static_assert(sizeof(InfobotResponse) == 146);
static_assert(offsetof(InfobotResponse, Trigger) == 0);
static_assert(offsetof(InfobotResponse, Subject) == 36);
static_assert(offsetof(InfobotResponse, File) == 72);
static_assert(offsetof(InfobotResponse, Action) == 145);

static_assert(sizeof(RestrictedSite) == 38);
static_assert(offsetof(RestrictedSite, Site) == 0);
static_assert(offsetof(RestrictedSite, FlagGroup) == 36);
static_assert(offsetof(RestrictedSite, FlagMask) == 37);

static_assert(sizeof(AddressRemap) == 48);
static_assert(offsetof(AddressRemap, From) == 0);
static_assert(offsetof(AddressRemap, To) == 24);

static_assert(sizeof(ListMerger) == 120);
static_assert(offsetof(ListMerger, Trigger) == 0);
static_assert(offsetof(ListMerger, MatchOn) == 36);
static_assert(offsetof(ListMerger, Basename) == 37);
static_assert(offsetof(ListMerger, Reserved) == 118);
static_assert(offsetof(ListMerger, Outbound) == 119);

static_assert(sizeof(MailboxRemap) == 72);
static_assert(offsetof(MailboxRemap, From) == 0);
static_assert(offsetof(MailboxRemap, To) == 36);

static_assert(sizeof(TableDef) == 83);
static_assert(offsetof(TableDef, Name) == 0);
static_assert(offsetof(TableDef, File) == 9);
static_assert(offsetof(TableDef, Action) == 82);

static_assert(sizeof(ConfigRecord) == kRecordSize);
// Alignment 1 shows that no member asks for padding, now or when one is replaced by a wider type.
static_assert(alignof(ConfigRecord) == 1);
static_assert(offsetof(ConfigRecord, Reserved1) == 0);
static_assert(offsetof(ConfigRecord, UucpAddress) == 52);
static_assert(offsetof(ConfigRecord, UucpSecondary) == 76);
static_assert(offsetof(ConfigRecord, SiteAddress) == 100);
static_assert(offsetof(ConfigRecord, Domain) == 124);
static_assert(offsetof(ConfigRecord, ServerName) == 168);
static_assert(offsetof(ConfigRecord, NetmailPath) == 194);
static_assert(offsetof(ConfigRecord, MessageBasePath) == 275);
static_assert(offsetof(ConfigRecord, LogFile) == 356);
static_assert(offsetof(ConfigRecord, UserBasePath) == 437);
static_assert(offsetof(ConfigRecord, MessageBaseType) == 518);
static_assert(offsetof(ConfigRecord, UserBaseType) == 519);
static_assert(offsetof(ConfigRecord, CacheTables) == 520);
static_assert(offsetof(ConfigRecord, LowercaseOutbound) == 521);
static_assert(offsetof(ConfigRecord, ImportAllAsPublic) == 522);
static_assert(offsetof(ConfigRecord, SetKeepSent) == 523);
static_assert(offsetof(ConfigRecord, CheckDumbAddresses) == 524);
static_assert(offsetof(ConfigRecord, ExportUucpHeader) == 525);
static_assert(offsetof(ConfigRecord, RetryUnderbars) == 526);
static_assert(offsetof(ConfigRecord, ConvertBangPaths) == 527);
static_assert(offsetof(ConfigRecord, SetDirect) == 528);
static_assert(offsetof(ConfigRecord, DeleteKludges) == 529);
static_assert(offsetof(ConfigRecord, UpdateSemaphores) == 530);
static_assert(offsetof(ConfigRecord, UpdateSemaphoreCount) == 935);
static_assert(offsetof(ConfigRecord, SiteAkas) == 936);
static_assert(offsetof(ConfigRecord, SiteAkaCount) == 1176);
static_assert(offsetof(ConfigRecord, InfobotResponses) == 1177);
static_assert(offsetof(ConfigRecord, InfobotResponseCount) == 8477);
static_assert(offsetof(ConfigRecord, RestrictedSites) == 8478);
static_assert(offsetof(ConfigRecord, RestrictedSiteCount) == 10378);
static_assert(offsetof(ConfigRecord, IgnoredAccounts) == 10379);
static_assert(offsetof(ConfigRecord, IgnoredAccountCount) == 11279);
static_assert(offsetof(ConfigRecord, EncodedFilePermissions) == 11280);
static_assert(offsetof(ConfigRecord, EncodedFilePermissionCount) == 11640);
static_assert(offsetof(ConfigRecord, AddressRemaps) == 11641);
static_assert(offsetof(ConfigRecord, AddressRemapCount) == 12121);
static_assert(offsetof(ConfigRecord, BadHandles) == 12122);
static_assert(offsetof(ConfigRecord, BadHandleCount) == 12647);
static_assert(offsetof(ConfigRecord, ListMergers) == 12648);
static_assert(offsetof(ConfigRecord, ListMergerCount) == 18648);
static_assert(offsetof(ConfigRecord, MailboxRemaps) == 18649);
static_assert(offsetof(ConfigRecord, MailboxRemapCount) == 19729);
static_assert(offsetof(ConfigRecord, Tables) == 19730);
static_assert(offsetof(ConfigRecord, TableCount) == 23880);
static_assert(offsetof(ConfigRecord, HandleFlagGroup) == 23881);
static_assert(offsetof(ConfigRecord, HandleFlagMask) == 23882);
static_assert(offsetof(ConfigRecord, MaxHandleLength) == 23883);
static_assert(offsetof(ConfigRecord, MinHandleLength) == 23884);
static_assert(offsetof(ConfigRecord, Reserved2) == 23885);
static_assert(offsetof(ConfigRecord, PostingLimitLevel) == 23887);
static_assert(offsetof(ConfigRecord, PostingLimitPosts) == 23889);
static_assert(offsetof(ConfigRecord, DeleteExported) == 23891);
static_assert(offsetof(ConfigRecord, RecordRevision) == 23892);
static_assert(offsetof(ConfigRecord, Reserved3) == 23894);
static_assert(offsetof(ConfigRecord, LogMode) == 23897);
// Together with the size check this also pins the length of the last block, which has no following
// offset to do so.
static_assert(offsetof(ConfigRecord, Reserved4) == 23898);

}  // namespace config
