#include "config/record_fields.h"

#include "config/record.h"

namespace config {
namespace {

using R = ConfigRecord;

// A field of the record; a table of plain values; a field of a table's
// entry type. first and last are the entries a screen shows.
#define FIELD(member, edited) \
  RecordField { #member, offsetof(R, member), sizeof(R::member), EditedBy::edited }
#define TABLE(table, edited, first, last)                                              \
  RecordField {                                                                        \
    #table, offsetof(R, table), sizeof(R::table[0]), EditedBy::edited,                 \
        static_cast<int>(sizeof(R::table) / sizeof(R::table[0])), first, last,           \
        sizeof(R::table[0])                                                            \
  }
#define ENTRY_FIELD(table, Entry, member, edited, first, last)                                \
  RecordField {                                                                             \
    #table "." #member, offsetof(R, table) + offsetof(Entry, member), sizeof(Entry::member),  \
        EditedBy::edited, static_cast<int>(sizeof(R::table) / sizeof(R::table[0])), first,    \
        last, sizeof(Entry)                                                                 \
  }

// A flag's pair of bytes is edited through a text field on the screen that
// also binds its companion.
constexpr RecordField WithCompanion(RecordField field, std::string_view companion) {
  field.companion = companion;
  return field;
}

// In the order of the record. A list screen edits one entry at a time, in
// the same window for every entry: entry 1 stands for them all. Of the
// site addresses, entry 1 mirrors the site address and is not shown; of
// the bad handles, entries 23 to 25 are shown nowhere.
constexpr RecordField kFields[] = {
    FIELD(Reserved1, None),
    FIELD(UucpAddress, Field),
    FIELD(UucpSecondary, Field),
    FIELD(SiteAddress, Field),
    FIELD(Domain, Field),
    FIELD(ServerName, Field),
    FIELD(NetmailPath, Field),
    FIELD(MessageBasePath, Field),
    FIELD(LogFile, Field),
    FIELD(UserBasePath, Field),
    FIELD(MessageBaseType, Field),
    FIELD(UserBaseType, Field),
    FIELD(CacheTables, Field),
    FIELD(LowercaseOutbound, Field),
    FIELD(ImportAllAsPublic, Field),
    FIELD(SetKeepSent, Field),
    FIELD(CheckDumbAddresses, Field),
    FIELD(ExportUucpHeader, Field),
    FIELD(RetryUnderbars, Field),
    FIELD(ConvertBangPaths, Field),
    FIELD(SetDirect, Field),
    FIELD(DeleteKludges, Field),
    TABLE(UpdateSemaphores, Field, 1, 5),
    FIELD(UpdateSemaphoreCount, None),
    TABLE(SiteAkas, Field, 2, 10),
    FIELD(SiteAkaCount, None),
    ENTRY_FIELD(InfobotResponses, InfobotResponse, Trigger, Field, 1, 1),
    ENTRY_FIELD(InfobotResponses, InfobotResponse, Subject, Field, 1, 1),
    ENTRY_FIELD(InfobotResponses, InfobotResponse, File, Field, 1, 1),
    ENTRY_FIELD(InfobotResponses, InfobotResponse, Action, Field, 1, 1),
    FIELD(InfobotResponseCount, None),
    ENTRY_FIELD(RestrictedSites, RestrictedSite, Site, Field, 1, 1),
    WithCompanion(ENTRY_FIELD(RestrictedSites, RestrictedSite, FlagGroup, FlagField, 1, 1),
                  "RestrictedSites.Site"),
    WithCompanion(ENTRY_FIELD(RestrictedSites, RestrictedSite, FlagMask, FlagField, 1, 1),
                  "RestrictedSites.Site"),
    FIELD(RestrictedSiteCount, None),
    TABLE(IgnoredAccounts, Field, 1, 1),
    FIELD(IgnoredAccountCount, None),
    TABLE(EncodedFilePermissions, Field, 1, 1),
    FIELD(EncodedFilePermissionCount, None),
    ENTRY_FIELD(AddressRemaps, AddressRemap, From, Field, 1, 10),
    ENTRY_FIELD(AddressRemaps, AddressRemap, To, Field, 1, 10),
    FIELD(AddressRemapCount, None),
    TABLE(BadHandles, Field, 1, 22),
    FIELD(BadHandleCount, None),
    ENTRY_FIELD(ListMergers, ListMerger, Trigger, Field, 1, 1),
    ENTRY_FIELD(ListMergers, ListMerger, MatchOn, Field, 1, 1),
    ENTRY_FIELD(ListMergers, ListMerger, Basename, Field, 1, 1),
    ENTRY_FIELD(ListMergers, ListMerger, Reserved, None, 1, 1),
    ENTRY_FIELD(ListMergers, ListMerger, Outbound, Field, 1, 1),
    FIELD(ListMergerCount, None),
    ENTRY_FIELD(MailboxRemaps, MailboxRemap, From, Field, 1, 15),
    ENTRY_FIELD(MailboxRemaps, MailboxRemap, To, Field, 1, 15),
    FIELD(MailboxRemapCount, None),
    ENTRY_FIELD(Tables, TableDef, Name, Field, 1, 1),
    ENTRY_FIELD(Tables, TableDef, File, Field, 1, 1),
    ENTRY_FIELD(Tables, TableDef, Action, Field, 1, 1),
    FIELD(TableCount, None),
    WithCompanion(FIELD(HandleFlagGroup, FlagField), "MinHandleLength"),
    WithCompanion(FIELD(HandleFlagMask, FlagField), "MinHandleLength"),
    FIELD(MaxHandleLength, Field),
    FIELD(MinHandleLength, Field),
    FIELD(Reserved2, None),
    FIELD(PostingLimitLevel, Field),
    FIELD(PostingLimitPosts, Field),
    FIELD(DeleteExported, Field),
    FIELD(RecordRevision, None),
    FIELD(Reserved3, None),
    FIELD(LogMode, Field),
    FIELD(Reserved4, None),
};

#undef FIELD
#undef TABLE
#undef ENTRY_FIELD

}  // namespace

std::span<const RecordField> RecordFields() { return kFields; }

}  // namespace config
