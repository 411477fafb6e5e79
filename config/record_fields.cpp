#include "config/record_fields.h"

#include <type_traits>

#include "config/record.h"

namespace config {
namespace {

using R = ConfigRecord;

#define TABLE(table, count)                                                                        \
  constexpr RecordTable k##table {                                                                 \
    #table, offsetof(R, table), static_cast<int>(std::extent_v<decltype(R::table)>),               \
        sizeof(R::table[0]), offsetof(R, count)                                                    \
  }

TABLE(UpdateSemaphores, UpdateSemaphoreCount);
TABLE(SiteAkas, SiteAkaCount);
TABLE(InfobotResponses, InfobotResponseCount);
TABLE(RestrictedSites, RestrictedSiteCount);
TABLE(IgnoredAccounts, IgnoredAccountCount);
TABLE(EncodedFilePermissions, EncodedFilePermissionCount);
TABLE(AddressRemaps, AddressRemapCount);
TABLE(BadHandles, BadHandleCount);
TABLE(ListMergers, ListMergerCount);
TABLE(MailboxRemaps, MailboxRemapCount);
TABLE(Tables, TableCount);

#undef TABLE

// In the order of the record.
constexpr const RecordTable* kRecordTables[] = {
    &kUpdateSemaphores,
    &kSiteAkas,
    &kInfobotResponses,
    &kRestrictedSites,
    &kIgnoredAccounts,
    &kEncodedFilePermissions,
    &kAddressRemaps,
    &kBadHandles,
    &kListMergers,
    &kMailboxRemaps,
    &kTables,
};

// A field of the record; one whose kind has words; the two bytes of a flag
// pair, given one name.
#define FIELD(member, kind)                                                                        \
  RecordField { #member, offsetof(R, member), sizeof(R::member), ValueKind::kind }
#define CHOICE(member, words)                                                                      \
  RecordField { #member, offsetof(R, member), sizeof(R::member), ValueKind::Choice, words }
#define FLAG_PAIR(name, group, mask)                                                               \
  RecordField {                                                                                    \
    #name, offsetof(R, group), offsetof(R, mask) + sizeof(R::mask) - offsetof(R, group),           \
        ValueKind::FlagPair                                                                        \
  }
// A table whose entries are bare texts: the entry is the field.
#define TEXTS(table, kind)                                                                         \
  RecordField { #table, k##table.offset, k##table.stride, ValueKind::kind, {}, &k##table }
// The same three for a field of a table's entry type.
#define ENTRY(table, Entry, member, kind)                                                          \
  RecordField {                                                                                    \
    #table "." #member, k##table.offset + offsetof(Entry, member),                                 \
        sizeof(Entry::member), ValueKind::kind, {}, &k##table                                      \
  }
#define ENTRY_CHOICE(table, Entry, member, words)                                                  \
  RecordField {                                                                                    \
    #table "." #member, k##table.offset + offsetof(Entry, member),                                 \
        sizeof(Entry::member), ValueKind::Choice, words, &k##table                                 \
  }
#define ENTRY_FLAG_PAIR(table, Entry, name, group, mask)                                           \
  RecordField {                                                                                    \
    #table "." #name, k##table.offset + offsetof(Entry, group),                                    \
        offsetof(Entry, mask) + sizeof(Entry::mask) - offsetof(Entry, group),                      \
        ValueKind::FlagPair, {}, &k##table                                                         \
  }

constexpr RecordField kFields[] = {
    FIELD(Reserved1, Reserved),
    FIELD(UucpAddress, Address),
    FIELD(UucpSecondary, Address),
    FIELD(SiteAddress, Address),
    FIELD(Domain, Text),
    FIELD(ServerName, Text),
    FIELD(NetmailPath, Text),
    FIELD(MessageBasePath, Text),
    FIELD(LogFile, Text),
    FIELD(UserBasePath, Text),
    CHOICE(MessageBaseType, kMessageBaseTypeWords),
    CHOICE(UserBaseType, kUserBaseTypeWords),
    FIELD(CacheTables, YesNo),
    FIELD(LowercaseOutbound, YesNo),
    FIELD(ImportAllAsPublic, YesNo),
    FIELD(SetKeepSent, YesNo),
    FIELD(CheckDumbAddresses, YesNo),
    FIELD(ExportUucpHeader, YesNo),
    FIELD(RetryUnderbars, YesNo),
    FIELD(ConvertBangPaths, YesNo),
    FIELD(SetDirect, YesNo),
    FIELD(DeleteKludges, YesNo),
    TEXTS(UpdateSemaphores, Text),
    FIELD(UpdateSemaphoreCount, Count),
    TEXTS(SiteAkas, Address),
    FIELD(SiteAkaCount, Count),
    ENTRY(InfobotResponses, InfobotResponse, Trigger, Text),
    ENTRY(InfobotResponses, InfobotResponse, Subject, Text),
    ENTRY(InfobotResponses, InfobotResponse, File, Text),
    ENTRY_CHOICE(InfobotResponses, InfobotResponse, Action, kInfobotActionWords),
    FIELD(InfobotResponseCount, Count),
    ENTRY(RestrictedSites, RestrictedSite, Site, Text),
    ENTRY_FLAG_PAIR(RestrictedSites, RestrictedSite, Flag, FlagGroup, FlagMask),
    FIELD(RestrictedSiteCount, Count),
    TEXTS(IgnoredAccounts, Text),
    FIELD(IgnoredAccountCount, Count),
    TEXTS(EncodedFilePermissions, Text),
    FIELD(EncodedFilePermissionCount, Count),
    ENTRY(AddressRemaps, AddressRemap, From, Address),
    ENTRY(AddressRemaps, AddressRemap, To, Address),
    FIELD(AddressRemapCount, Count),
    TEXTS(BadHandles, Text),
    FIELD(BadHandleCount, Count),
    ENTRY(ListMergers, ListMerger, Trigger, Text),
    ENTRY_CHOICE(ListMergers, ListMerger, MatchOn, kMergerMatchWords),
    ENTRY(ListMergers, ListMerger, Basename, Text),
    ENTRY(ListMergers, ListMerger, Reserved, Reserved),
    ENTRY_CHOICE(ListMergers, ListMerger, Outbound, kMergerOutboundWords),
    FIELD(ListMergerCount, Count),
    ENTRY(MailboxRemaps, MailboxRemap, From, Text),
    ENTRY(MailboxRemaps, MailboxRemap, To, Text),
    FIELD(MailboxRemapCount, Count),
    ENTRY(Tables, TableDef, Name, Text),
    ENTRY(Tables, TableDef, File, Text),
    ENTRY_CHOICE(Tables, TableDef, Action, kTableActionWords),
    FIELD(TableCount, Count),
    FLAG_PAIR(HandleFlag, HandleFlagGroup, HandleFlagMask),
    FIELD(MaxHandleLength, Byte),
    FIELD(MinHandleLength, Byte),
    FIELD(Reserved2, Reserved),
    FIELD(PostingLimitLevel, Word),
    FIELD(PostingLimitPosts, Word),
    FIELD(DeleteExported, YesNo),
    FIELD(RecordRevision, Word),
    FIELD(Reserved3, Reserved),
    CHOICE(LogMode, kLogModeWords),
    FIELD(Reserved4, Reserved),
};

#undef FIELD
#undef CHOICE
#undef FLAG_PAIR
#undef TEXTS
#undef ENTRY
#undef ENTRY_CHOICE
#undef ENTRY_FLAG_PAIR

}  // namespace

std::vector<std::string_view> ChoiceWords(std::string_view choices) {
  std::vector<std::string_view> words;
  while (!choices.empty()) {
    const std::size_t bar = choices.find('|');
    words.push_back(choices.substr(0, bar));
    choices = bar == std::string_view::npos ? std::string_view() : choices.substr(bar + 1);
  }
  return words;
}

std::span<const RecordField> RecordFields() { return kFields; }

std::span<const RecordTable* const> RecordTables() { return kRecordTables; }

}  // namespace config
