/*
 * Describes the configuration record as two constant tables, one of its lists of entries and one
 * of its fields, so that other code can reach a value by offset, size and kind instead of by
 * member name. The macros take offsets and sizes from ConfigRecord and its entry types, so a
 * changed layout carries over by itself, while kinds, words and typing rules are set by hand. The
 * list descriptors come first because the fields inside an entry point at them. The functions at
 * the end hand out both tables, find a field by name and split the words of a choice.
 */
#include "config/record_fields.h"

#include <cstdlib>
#include <type_traits>

#include "config/record.h"

namespace config {
namespace {

using R = ConfigRecord;

// Pastes a k before the member's name, so TABLE(SiteAkas, SiteAkaCount) defines kSiteAkas. TEXTS
// and the ENTRY macros rebuild that name to find the descriptor, so a list must be defined here
// before its fields. Capacity and stride come from the array member itself and follow when it is
// resized.
#define TABLE(table, count)                                                                        \
  constexpr RecordTable k##table {                                                                 \
    #table, offsetof(R, table), static_cast<int>(std::extent_v<decltype(R::table)>),               \
        sizeof(R::table[0]), offsetof(R, count)                                                    \
  }

// The count member is paired by hand: a wrong one still compiles and would tie the list to another
// list's count. A new descriptor must also be added to kRecordTables, or RecordTables() will not
// show it.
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

// How the screens take what is typed into their fields.
using base::FieldKind;
// Without a length the field's capacity limits the typing, and without an ExitRule nothing further
// is done to the text when the field is left.
constexpr Typing kAnyText{FieldKind::Text};
constexpr Typing kLowerCase{FieldKind::LowerCase};
constexpr Typing kUpperCase{FieldKind::UpperCase};
constexpr Typing kDirectory{FieldKind::Directory};            // the netmail path
constexpr Typing kFileWithOptions{FieldKind::FileWithOptions};  // options after a blank keep their case
constexpr Typing kAddress{FieldKind::Address, 0, ExitRule::NormaliseAddress};
// The edit kind and the exit rule both apply: "sales@node" typed here ends as "SALES".
constexpr Typing kTrigger{FieldKind::UpperCase, 0, ExitRule::CutAtSign};  // a mailbox name
// Two characters are enough for either form of the value, a letter with its digit or "No".
constexpr Typing kFlag{FieldKind::UpperCase, 2, ExitRule::NormaliseFlag};
// Two characters allow numbers up to 99, so the typing alone does not keep a length between
// kShortestUseridLength and kLongestUseridLength; that takes a test of its own.
constexpr Typing kUseridLength{FieldKind::UpperCase, 2};
constexpr Typing kPostingLimit{FieldKind::Digits, 5};

// A field of the record; one whose kind has words; the two bytes of a flag
// pair, given one name.
#define FIELD(member, value_kind, ...)                                                             \
  RecordField {                                                                                    \
    .name = #member, .offset = offsetof(R, member), .size = sizeof(R::member),                     \
    .kind = ValueKind::value_kind __VA_OPT__(, .typing = __VA_ARGS__)                              \
  }
// Fills RecordField by position, so it depends on the order of that struct's members. The table
// pointer and the typing keep their defaults: the field lies outside any list, and a choice is not
// typed.
#define CHOICE(member, words)                                                                      \
  RecordField { #member, offsetof(R, member), sizeof(R::member), ValueKind::Choice, words }
// The size runs from the start of the group to the end of the mask: with one-byte members at
// offsets 100 and 101 it is 101 + 1 - 100 = 2. The mask must follow the group directly, because
// CheckValue reads them as bytes 0 and 1. The flag's name is just text and need not be a member of
// the record.
#define FLAG_PAIR(flag, group, mask)                                                               \
  RecordField {                                                                                    \
    .name = #flag, .offset = offsetof(R, group),                                                   \
    .size = offsetof(R, mask) + sizeof(R::mask) - offsetof(R, group), .kind = ValueKind::FlagPair, \
    .typing = kFlag                                                                                \
  }
// A table whose entries are bare texts: the entry is the field.
#define TEXTS(table, kind, typing)                                                                 \
  RecordField { #table, k##table.offset, k##table.stride, ValueKind::kind, {}, &k##table, typing }
// The same three for a field of a table's entry type.
#define ENTRY(list, Entry, member, value_kind, ...)                                                \
  RecordField {                                                                                    \
    .name = #list "." #member, .offset = k##list.offset + offsetof(Entry, member),                 \
    .size = sizeof(Entry::member), .kind = ValueKind::value_kind,                                  \
    .table = &k##list __VA_OPT__(, .typing = __VA_ARGS__)                                          \
  }
// The offset is that of the member in entry 1; a later entry lies whole strides further on. For a
// list at 1000 with a stride of 50 and a member at 10, entry 3 has it at 1010 + 2 * 50 = 1110.
#define ENTRY_CHOICE(table, Entry, member, words)                                                  \
  RecordField {                                                                                    \
    #table "." #member, k##table.offset + offsetof(Entry, member),                                 \
        sizeof(Entry::member), ValueKind::Choice, words, &k##table                                 \
  }
// The empty braces fill the place of the choice words, so that the table pointer and the typing
// land in their own members. Group and mask must be neighbours here as well.
#define ENTRY_FLAG_PAIR(table, Entry, name, group, mask)                                           \
  RecordField {                                                                                    \
    #table "." #name, k##table.offset + offsetof(Entry, group),                                    \
        offsetof(Entry, mask) + sizeof(Entry::mask) - offsetof(Entry, group),                      \
        ValueKind::FlagPair, {}, &k##table, kFlag                                                  \
  }

// The last column is how each field's screen takes what is typed into it.
constexpr RecordField kFields[] = {
    FIELD(Reserved1, Reserved),
    FIELD(UucpAddress, Address, kAddress),
    FIELD(UucpSecondary, Address, kAddress),
    FIELD(SiteAddress, Address, kAddress),
    FIELD(Domain, Text, kLowerCase),
    FIELD(ServerName, Text, kAnyText),
    FIELD(NetmailPath, Text, kDirectory),
    FIELD(MessageBasePath, Text, kFileWithOptions),
    FIELD(LogFile, Text, kFileWithOptions),
    FIELD(UserBasePath, Text, kFileWithOptions),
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
    TEXTS(UpdateSemaphores, Text, kFileWithOptions),
    FIELD(UpdateSemaphoreCount, Count),
    TEXTS(SiteAkas, Address, kAddress),
    FIELD(SiteAkaCount, Count),
    ENTRY(InfobotResponses, InfobotResponse, Trigger, Text, kTrigger),
    ENTRY(InfobotResponses, InfobotResponse, Subject, Text, kAnyText),
    ENTRY(InfobotResponses, InfobotResponse, File, Text, kFileWithOptions),
    ENTRY_CHOICE(InfobotResponses, InfobotResponse, Action, kInfobotActionWords),
    FIELD(InfobotResponseCount, Count),
    ENTRY(RestrictedSites, RestrictedSite, Site, Text, kUpperCase),
    ENTRY_FLAG_PAIR(RestrictedSites, RestrictedSite, Flag, FlagGroup, FlagMask),
    FIELD(RestrictedSiteCount, Count),
    TEXTS(IgnoredAccounts, Text, kUpperCase),
    FIELD(IgnoredAccountCount, Count),
    TEXTS(EncodedFilePermissions, Text, kUpperCase),
    FIELD(EncodedFilePermissionCount, Count),
    ENTRY(AddressRemaps, AddressRemap, From, Address, kAddress),
    ENTRY(AddressRemaps, AddressRemap, To, Address, kAddress),
    FIELD(AddressRemapCount, Count),
    TEXTS(BadHandles, Text, kUpperCase),
    FIELD(BadHandleCount, Count),
    ENTRY(ListMergers, ListMerger, Trigger, Text, kUpperCase),
    ENTRY_CHOICE(ListMergers, ListMerger, MatchOn, kMergerMatchWords),
    ENTRY(ListMergers, ListMerger, Basename, Text, kFileWithOptions),
    ENTRY(ListMergers, ListMerger, Reserved, Reserved),
    ENTRY_CHOICE(ListMergers, ListMerger, Outbound, kMergerOutboundWords),
    FIELD(ListMergerCount, Count),
    ENTRY(MailboxRemaps, MailboxRemap, From, Text, kUpperCase),
    ENTRY(MailboxRemaps, MailboxRemap, To, Text, kUpperCase),
    FIELD(MailboxRemapCount, Count),
    ENTRY(Tables, TableDef, Name, Text, kUpperCase),
    ENTRY(Tables, TableDef, File, Text, kFileWithOptions),
    ENTRY_CHOICE(Tables, TableDef, Action, kTableActionWords),
    FIELD(TableCount, Count),
    FLAG_PAIR(HandleFlag, HandleFlagGroup, HandleFlagMask),
    FIELD(MaxHandleLength, Byte, kUseridLength),
    FIELD(MinHandleLength, Byte, kUseridLength),
    FIELD(Reserved2, Reserved),
    FIELD(PostingLimitLevel, Word, kPostingLimit),
    FIELD(PostingLimitPosts, Word, kPostingLimit),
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

// The words are views into choices, so the text behind it must outlive them; the constants in the
// header do. "To|From|Disable" gives three words, at positions 0 to 2. An empty text gives none,
// and a "|" at the very end adds no empty word.
std::vector<std::string_view> ChoiceWords(std::string_view choices) {
  std::vector<std::string_view> words;
  while (!choices.empty()) {
    const std::size_t bar = choices.find('|');
    words.push_back(choices.substr(0, bar));
    // The last word has no "|" after it, and the rest must then be set empty by hand: npos + 1
    // wraps to 0, so substr would return the same text again and the loop would never end.
    choices = bar == std::string_view::npos ? std::string_view() : choices.substr(bar + 1);
  }
  return words;
}

// The span looks into a constant of static storage, so it and the references taken from it stay
// valid for the whole run.
std::span<const RecordField> RecordFields() { return kFields; }

// Lists pointers rather than copies, so that an entry here and the table member of a field can be
// compared by address.
std::span<const RecordTable* const> RecordTables() { return kRecordTables; }

// Compares the whole name, case included, and a field inside a list needs its prefix, as in
// "RestrictedSites.Site". The caller gets a reference and has no failure to test for, so pass only
// names known to be in kFields, never text from a user or a file.
const RecordField& FieldNamed(std::string_view name) {
  for (const RecordField& field : kFields)
    if (field.name == name) return field;
  std::abort();  // a name that is no field of the record
}

}  // namespace config
