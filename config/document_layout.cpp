#include "config/document_layout.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "config/table.h"

namespace config {
namespace {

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
  return DocumentSection{name, title, keys};
}

// A section for a table of the record: its keys are the fields of an entry.
DocumentSection List(std::string_view name, std::string_view title, std::span<const DocumentKey> keys,
                     std::string_view table, Shown shown) {
  for (const RecordTable* t : RecordTables())
    if (t->name == table) return DocumentSection{name, title, keys, t, shown};
  std::abort();  // a layout naming no table of the record
}

// A name split at its dots, with the number of an entry, if it has one,
// taken out: "restricted_site.3.site" and "restricted_site[3].site" both
// give the words restricted_site and site, entry 3 after the first word.
struct NameParts {
  std::vector<std::string_view> words;
  std::optional<int> entry;
  std::string_view number;  // as written
  std::size_t number_at = 0;  // the words before it
  bool brackets = false;      // written as "[3]"
};

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Any number past every table is as good as any other: no overflow.
int EntryNumber(std::string_view digits) {
  constexpr int kPastEveryTable = 1000000;
  int number = 0;
  for (char c : digits) number = std::min(kPastEveryTable, number * 10 + (c - '0'));
  return number;
}

std::optional<NameParts> Split(std::string_view name) {
  NameParts parts;
  auto take_number = [&](std::string_view digits, bool brackets) {
    if (parts.entry || !AllDigits(digits)) return false;
    parts.entry = EntryNumber(digits);
    parts.number = digits;
    parts.number_at = parts.words.size();
    parts.brackets = brackets;
    return true;
  };
  for (;;) {
    const std::size_t dot = name.find('.');
    std::string_view word = name.substr(0, dot);
    if (const std::size_t open = word.find('['); open != std::string_view::npos) {
      // "restricted_site[3]": a word, then its entry.
      if (word.back() != ']' || open == 0) return std::nullopt;
      const std::string_view digits = word.substr(open + 1, word.size() - open - 2);
      word = word.substr(0, open);
      parts.words.push_back(word);
      if (!take_number(digits, true)) return std::nullopt;
    } else if (AllDigits(word)) {
      if (parts.words.empty() || !take_number(word, false)) return std::nullopt;
    } else if (word.empty()) {
      return std::nullopt;
    } else {
      parts.words.push_back(word);
    }
    if (dot == std::string_view::npos) return parts;
    name.remove_prefix(dot + 1);
  }
}

// parts written back as a name, in the notation they were written in.
std::string Written(const NameParts& parts) {
  std::string name;
  for (std::size_t i = 0; i <= parts.words.size(); ++i) {
    if (parts.entry && i == parts.number_at)
      name += parts.brackets ? "[" + std::string(parts.number) + "]" : "." + std::string(parts.number);
    if (i == parts.words.size()) break;
    if (i > 0) name += ".";
    name += parts.words[i];
  }
  return name;
}

// Every name the document knows with the shape of parts: as many words,
// and the number of an entry where parts has it.
std::vector<NameParts> NamesShapedAs(const NameParts& parts) {
  std::vector<NameParts> names;
  auto add = [&](std::vector<std::string_view> words) {
    if (words.size() != parts.words.size()) return;
    NameParts name = parts;
    name.words = std::move(words);
    names.push_back(std::move(name));
  };
  if (!parts.entry) add({kRevisionKey.key});
  for (const DocumentSection& section : DocumentSections()) {
    const bool list = section.list != nullptr;
    if (!parts.entry || (list && parts.number_at == 1)) add({section.name});
    for (const DocumentKey& key : section.keys) {
      if (!parts.entry ? !list
                       : list ? parts.number_at == 1 : BareList(key) != nullptr && parts.number_at == 2)
        add({section.name, key.key});
    }
  }
  return names;
}

// The edits (an insertion, a deletion, a replacement or two neighbours
// swapped) that make one name of the other.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

}  // namespace

const DocumentKey kRevisionKey{"revision", "RecordRevision"};

// A section for each screen of the two menus, keys in the order the screen
// shows its fields and headings as it writes them: first the screens of
// single values in the order of the menus, then the tables of entries in
// theirs. The additional site addresses go with the general information,
// the site address being the first of them.
std::span<const DocumentSection> DocumentSections() {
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

std::optional<DocumentPlace> PlaceNamed(std::string_view name) {
  const std::optional<NameParts> parts = Split(name);
  if (!parts) return std::nullopt;
  const std::vector<std::string_view>& words = parts->words;
  if (words.size() == 1 && !parts->entry && words[0] == kRevisionKey.key)
    return DocumentPlace{nullptr, &kRevisionKey, std::nullopt};
  const DocumentSection* section = SectionNamed(words[0]);
  if (section == nullptr) return std::nullopt;
  DocumentPlace place{section, nullptr, parts->entry};
  const bool is_list = section->list != nullptr;
  if (words.size() == 1) {
    // "restricted_site", "restricted_site.3"; a form has no entries.
    if (parts->entry && (!is_list || parts->number_at != 1)) return std::nullopt;
    return place;
  }
  if (words.size() != 2) return std::nullopt;
  place.key = KeyNamed(*section, words[1]);
  if (place.key == nullptr) return std::nullopt;
  if (is_list) {
    // "restricted_site.3.site": the key of an entry, never of the list.
    if (!parts->entry || parts->number_at != 1) return std::nullopt;
  } else if (parts->entry) {
    // "userid.bad_handles.4": an entry of a form's list of bare texts.
    if (BareList(*place.key) == nullptr || parts->number_at != 2) return std::nullopt;
  }
  return place;
}

std::string NearestName(std::string_view name) {
  const std::optional<NameParts> parts = Split(name);
  if (!parts || parts->words.empty()) return {};
  // A key of a form named under another form: its own form.
  if (!parts->entry && parts->words.size() == 2) {
    for (const DocumentSection& section : DocumentSections())
      if (section.list == nullptr && KeyNamed(section, parts->words[1]) != nullptr)
        return std::string(section.name) + "." + std::string(parts->words[1]);
  }
  const std::vector<NameParts> candidates = NamesShapedAs(*parts);
  // The start of one key: that key.
  const std::string_view last = parts->words.back();
  const NameParts* started = nullptr;
  for (const NameParts& candidate : candidates) {
    if (!candidate.words.back().starts_with(last)) continue;
    if (started != nullptr) {
      started = nullptr;
      break;
    }
    started = &candidate;
  }
  if (started != nullptr && std::equal(parts->words.begin(), parts->words.end() - 1, started->words.begin()))
    return Written(*started);
  std::string nearest;
  std::size_t best = std::string::npos;
  for (const NameParts& candidate : candidates) {
    const std::string written = Written(candidate);
    const std::size_t distance = EditDistance(name, written);
    if (distance < best) best = distance, nearest = written;
  }
  const std::size_t near_enough = std::max<std::size_t>(2, nearest.size() / 5);
  return best <= near_enough ? nearest : std::string();
}

const RecordField& FieldOf(const DocumentKey& key) {
  for (const RecordField& field : RecordFields())
    if (field.name == key.field) return field;
  std::abort();  // a layout naming no field of the record
}

const RecordTable& DocumentList::Table() const { return bare != nullptr ? *BareList(*bare) : *section->list; }

Entries DocumentList::Held() const { return bare != nullptr ? bare->entries : Entries::UpToCount; }

Shown DocumentList::ShownAs() const { return bare != nullptr ? Shown::EverySlot : section->shown; }

std::string DocumentList::Name() const {
  return bare != nullptr ? KeyPath(*section, *bare) : std::string(section->name);
}

std::string DocumentList::EntryName(int entry) const { return Name() + "." + std::to_string(entry); }

std::optional<DocumentList> ListAt(const DocumentPlace& place) {
  if (place.section == nullptr) return std::nullopt;
  if (place.section->list != nullptr) return DocumentList{place.section};
  if (place.key != nullptr && BareList(*place.key) != nullptr) return DocumentList{place.section, place.key};
  return std::nullopt;
}

std::string KeyPath(const DocumentSection& section, const DocumentKey& key) {
  return std::string(section.name) + "." + std::string(key.key);
}

std::string EntryPath(std::string_view list, int entry) {
  return std::string(list) + "[" + std::to_string(entry) + "]";
}

std::string EntryKeyPath(std::string_view list, int entry, const DocumentKey& key) {
  return EntryPath(list, entry) + "." + std::string(key.key);
}

int EntriesInDocument(const ConfigRecord& record, const RecordTable& table, Entries entries) {
  if (entries == Entries::All) return table.capacity;
  return std::min<int>(CountOf(record, table), table.capacity);
}

std::string_view TextAt(const std::uint8_t* bytes, const RecordField& field) {
  const std::size_t length = std::min<std::size_t>(bytes[0], TextCapacity(field));
  return std::string_view(reinterpret_cast<const char*>(bytes + 1), length);
}

}  // namespace config
