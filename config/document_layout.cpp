/*
 * Describes the configuration document as data: its sections, the keys in each and the record
 * field behind every key. SectionNamed, KeyNamed and FieldOf lead from a name to a section, its
 * key and the field. ListAt and DocumentList let callers treat a table section and a key that
 * holds a list of bare texts alike. DocumentKeys flattens the layout into dotted names, which
 * DocumentKeyNamed searches. Layout and name list are built at first use and then kept, so
 * pointers handed out stay good between calls.
 */
#include "config/document_layout.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "config/table.h"

namespace config {
namespace {

// The first text of a row is the key in the document, the second the name of a record field. The
// second must match a RecordField name exactly, or FieldOf aborts.
constexpr DocumentKey kGeneral[] = {
    {"domain", "Domain"},
    {"server_name", "ServerName"},
    {"site_address", "SiteAddress"},
    {"uucp_address", "UucpAddress"},
    {"uucp_secondary", "UucpSecondary"},
    {"site_akas", "SiteAkas", "Additional site addresses: the first is the site address itself"},
};

constexpr DocumentKey kPaths[] = {
    {"netmail_path", "NetmailPath"},
    {"user_base", "UserBasePath"},
    {"user_base_type", "UserBaseType"},
    {"message_base", "MessageBasePath"},
    {"message_base_type", "MessageBaseType"},
    {"log_file", "LogFile"},
    {"log_file_type", "LogMode"},
    {"update_semaphores", "UpdateSemaphores"},
};

constexpr DocumentKey kOptions[] = {
    {"import_all_as_public", "ImportAllAsPublic", "Inbound mail"},
    {"convert_bang_paths", "ConvertBangPaths"},
    {"delete_kludges", "DeleteKludges"},
    {"retry_underbars", "RetryUnderbars"},
    {"cache_tables", "CacheTables"},
    {"lowercase_outbound", "LowercaseOutbound", "Outbound mail"},
    {"set_keep_sent", "SetKeepSent"},
    {"set_direct", "SetDirect"},
    {"check_dumb_addresses", "CheckDumbAddresses"},
    {"export_uucp_header", "ExportUucpHeader"},
    {"delete_exported", "DeleteExported"},
};

// Entries::All on bad_handles reaches callers through DocumentList::Held, and EntriesInDocument
// then counts every slot, empty ones included.
constexpr DocumentKey kUserid[] = {
    {"selected_flag", "HandleFlag"},
    {"min_length", "MinHandleLength"},
    {"max_length", "MaxHandleLength"},
    {"bad_handles", "BadHandles", "All 25 bad handles; the screen shows the first 22", Entries::All},
};

constexpr DocumentKey kPostingLimits[] = {
    {"security_level", "PostingLimitLevel"},
    {"posts", "PostingLimitPosts"},
};

// In a table section the field names start with the table's own name, the same one that
// DocumentSections passes to List.
constexpr DocumentKey kInfobotResponse[] = {
    {"trigger", "InfobotResponses.Trigger"},
    {"type", "InfobotResponses.Action"},
    {"file", "InfobotResponses.File"},
    {"subject", "InfobotResponses.Subject"},
};

constexpr DocumentKey kRestrictedSite[] = {
    {"site", "RestrictedSites.Site"},
    {"flag_override", "RestrictedSites.Flag"},
};

// An entry here is a single text, so its field goes by the table's name alone.
constexpr DocumentKey kName[] = {{"name", "IgnoredAccounts"}};
constexpr DocumentKey kPermission[] = {{"name", "EncodedFilePermissions"}};

constexpr DocumentKey kMailboxRemap[] = {
    {"from", "MailboxRemaps.From"},
    {"to", "MailboxRemaps.To"},
};

constexpr DocumentKey kAddressRemap[] = {
    {"from", "AddressRemaps.From"},
    {"to", "AddressRemaps.To"},
};

constexpr DocumentKey kListMerger[] = {
    {"trigger", "ListMergers.Trigger"},
    {"on", "ListMergers.MatchOn"},
    {"basename", "ListMergers.Basename"},
    {"outbound", "ListMergers.Outbound"},
};

constexpr DocumentKey kTableDefinition[] = {
    {"table", "Tables.Name"},
    {"type", "Tables.Action"},
    {"file", "Tables.File"},
};

// A section for a form: its keys are single values (and lists of bare texts).
DocumentSection Form(std::string_view name, std::string_view title, std::span<const DocumentKey> keys) {
  // No table is passed, and ListAt and DocumentKeys tell a form from a table section by its null
  // list. The section holds only a span, so the key arrays must have static storage.
  return DocumentSection{name, title, keys};
}

// A section for a table of the record: its keys are the fields of an entry.
DocumentSection List(std::string_view name, std::string_view title, std::span<const DocumentKey> keys,
                     std::string_view table, Shown shown) {
  // The names are resolved when DocumentSections builds its array, so a wrong table name ends the
  // program at the first call, whichever section was asked for.
  for (const RecordTable* t : RecordTables())
    if (t->name == table) return DocumentSection{name, title, keys, t, shown};
  std::abort();  // a layout naming no table of the record
}

}  // namespace

const DocumentKey kRevisionKey{"revision", "RecordRevision"};

// A section for each screen of the two menus, keys in the order the screen
// shows its fields and headings as it writes them: first the screens of
// single values in the order of the menus, then the tables of entries in
// theirs. The additional site addresses go with the general information,
// the site address being the first of them.
std::span<const DocumentSection> DocumentSections() {
  // Initialised once, at the first call. DocumentKeys lists its names in this order, and
  // SectionNamed returns pointers into this array.
  static const DocumentSection sections[] = {
      Form("general", "General information", kGeneral),
      Form("paths", "File and path configuration", kPaths),
      Form("options", "System options", kOptions),
      Form("userid", "Custom userid options", kUserid),
      Form("posting_limits", "Posting limits", kPostingLimits),
      List("infobot_response", "Infobot responses", kInfobotResponse, "InfobotResponses",
           Shown::UpToFirstFree),
      List("restricted_site", "Restricted sites", kRestrictedSite, "RestrictedSites",
           Shown::UpToFirstFree),
      List("ignored_account", "Ignored accounts", kName, "IgnoredAccounts", Shown::UpToFirstFree),
      List("encoded_file_permission", "Encoded file permissions", kPermission,
           "EncodedFilePermissions", Shown::UpToFirstFree),
      List("mailbox_remap", "Mailbox remapping", kMailboxRemap, "MailboxRemaps", Shown::EverySlot),
      List("address_remap", "Address remapping", kAddressRemap, "AddressRemaps", Shown::EverySlot),
      List("list_merger", "Mailing list mergers", kListMerger, "ListMergers", Shown::UpToFirstFree),
      List("table_definition", "Table definitions", kTableDefinition, "Tables", Shown::UpToFirstFree),
  };
  return sections;
}

// The comparison is exact, case included; an unknown name gives nullptr.
const DocumentSection* SectionNamed(std::string_view name) {
  for (const DocumentSection& section : DocumentSections())
    if (section.name == name) return &section;
  return nullptr;
}

const DocumentKey* KeyNamed(const DocumentSection& section, std::string_view key) {
  for (const DocumentKey& k : section.keys)
    if (k.key == key) return &k;
  return nullptr;
}

// A key without a field is a mistake in the tables above and not in a user's document, hence the
// abort instead of an error result.
const RecordField& FieldOf(const DocumentKey& key) {
  for (const RecordField& field : RecordFields())
    if (field.name == key.field) return field;
  std::abort();  // a layout naming no field of the record
}

// bare decides all the answers of a DocumentList: when set, the list is that key's bare texts,
// otherwise the section's own table. Both dereferences rely on what ListAt checked, that BareList
// knows the key or that section->list is not null.
const RecordTable& DocumentList::Table() const { return bare != nullptr ? *BareList(*bare) : *section->list; }

Entries DocumentList::Held() const { return bare != nullptr ? bare->entries : Entries::UpToCount; }

Shown DocumentList::ShownAs() const { return bare != nullptr ? Shown::EverySlot : section->shown; }

std::string DocumentList::Name() const {
  return bare != nullptr ? KeyPath(*section, *bare) : std::string(section->name);
}

std::string DocumentList::EntryName(int entry) const { return EntryPath(Name(), entry); }

std::optional<DocumentList> ListAt(const DocumentPlace& place) {
  if (place.section == nullptr) return std::nullopt;
  // A table section wins over a key inside it, so a place at the subject of an infobot response
  // still gives the whole table. A key counts only within a form.
  if (place.section->list != nullptr) return DocumentList{place.section};
  if (place.key != nullptr && BareList(*place.key) != nullptr) return DocumentList{place.section, place.key};
  return std::nullopt;
}

std::span<const NamedKey> DocumentKeys() {
  static const std::vector<NamedKey> keys = [] {
    const std::string entry = "." + std::string(kEntryNumber);
    // With N for kEntryNumber, a table gives "mailbox_remap", "mailbox_remap.N" and
    // "mailbox_remap.N.from"; a form gives "paths" and "paths.log_file", and a key that BareList
    // knows gets a further name ending in ".N". Names of whole sections and of table entries are
    // given no key.
    std::vector<NamedKey> all = {{std::string(kRevisionKey.key), &kRevisionKey}};
    for (const DocumentSection& section : DocumentSections()) {
      const std::string name(section.name);
      all.push_back({name});
      if (section.list != nullptr) all.push_back({name + entry});
      for (const DocumentKey& key : section.keys) {
        if (section.list != nullptr) {
          all.push_back({name + entry + "." + std::string(key.key), &key});
        } else {
          all.push_back({KeyPath(section, key), &key});
          if (BareList(key)) all.push_back({KeyPath(section, key) + entry, &key});
        }
      }
    }
    return all;
  }();
  return keys;
}

// Only the shape of a name is judged: the entry number is not compared with the table's capacity,
// so 0 or 999 is found just like 1.
const NamedKey* DocumentKeyNamed(std::string_view name) {
  // Each part that is a number stands for N.
  std::string general;
  while (!name.empty()) {
    const std::size_t dot = name.find('.');
    const std::string_view part = name.substr(0, dot);
    // find_first_not_of gives npos for an empty part too, so emptiness is tested separately;
    // otherwise "general..domain" would get an entry number between its dots.
    const bool number = !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    general += number ? kEntryNumber : part;
    if (dot == std::string_view::npos) break;
    // "mailbox_remap.12.from" is rebuilt part by part as "mailbox_remap.N.from". A dot at the end
    // of the name is kept as well, and the result then matches no key.
    general += '.';
    name.remove_prefix(dot + 1);
  }
  for (const NamedKey& key : DocumentKeys())
    if (key.name == general) return &key;
  return nullptr;
}

// Fits the keys of a form; a key of a table needs the entry number in between, as EntryKeyPath
// puts it.
std::string KeyPath(const DocumentSection& section, const DocumentKey& key) {
  return std::string(section.name) + "." + std::string(key.key);
}

std::string EntryPath(std::string_view list, int entry) {
  return std::string(list) + "." + std::to_string(entry);
}

std::string EntryKeyPath(std::string_view list, int entry, const DocumentKey& key) {
  return EntryPath(list, entry) + "." + std::string(key.key);
}

int EntriesInDocument(const ConfigRecord& record, const RecordTable& table, Entries entries) {
  if (entries == Entries::All) return table.capacity;
  // Entries are numbered from 1, so last is both the highest slot in use and the number of slots
  // up to it, 0 when none is in use.
  int last = table.capacity;
  while (last > 0 && !InUse(record, table, last)) --last;
  // The larger of the two is taken, so neither a used slot nor a counted one is lost. With
  // capacity 10 and slots 1 and 4 in use, a count of 2 gives 4, a count of 6 gives 6, and a count
  // of 200 is held to 10.
  return std::max(last, std::min<int>(CountOf(record, table), table.capacity));
}

std::string_view TextAt(const std::uint8_t* bytes, const RecordField& field) {
  // The first byte is the length and the text follows it. The length is capped so that the view
  // stays inside the field: 200 in a field of 8 characters gives 8. The view points into the
  // record's own bytes and changes with them.
  const std::size_t length = std::min<std::size_t>(bytes[0], TextCapacity(field));
  return std::string_view(reinterpret_cast<const char*>(bytes + 1), length);
}

}  // namespace config
