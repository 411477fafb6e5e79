// The configuration as a document a sysop reads: its keys, named after the
// screens' labels and in the order of the menus, each standing for one
// field of the record's field table. The text form writes and reads the
// record by it, and the record check names the places it reports by it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "config/record.h"
#include "config/record_fields.h"

namespace config {

// How many entries of a table the document holds.
enum class Entries {
  // Up to the last one in use, or up to the count when that is further (the
  // gateway reads the count): gaps included, and the entries behind a gap,
  // which a list screen's next Ins brings back.
  UpToCount,
  All,        // every entry, whatever the count says
};

struct DocumentKey {
  std::string_view key;    // "domain"
  std::string_view field;  // its field in the field table: "Domain", "SiteAkas"
  // A comment line written before the key (a heading of its screen).
  std::string_view heading = {};
  // A key whose field is a table of bare texts holds them as a list.
  Entries entries = Entries::UpToCount;
};

// How the editor shows the entries of a table.
enum class Shown {
  EverySlot,      // a form with a field for every entry
  UpToFirstFree,  // a list screen: the entries before the first free one
};

// A table of the document ([general]), or a list of entries
// ([[restricted_site]]) when it stands for a table of the record.
struct DocumentSection {
  std::string_view name;
  std::string_view title;  // the comment line before it: the screen it follows
  std::span<const DocumentKey> keys;
  const RecordTable* list = nullptr;
  Shown shown = Shown::EverySlot;
};

// The key outside every section.
extern const DocumentKey kRevisionKey;

std::span<const DocumentSection> DocumentSections();
const DocumentSection* SectionNamed(std::string_view name);
const DocumentKey* KeyNamed(const DocumentSection& section, std::string_view key);
// A place of the document as one name gives it: the revision, a whole
// section ("restricted_site"), a key of a form ("general.domain"), an entry
// of a list ("restricted_site.3", "userid.bad_handles.4") or a key of one
// ("restricted_site.3.site"). An entry is also taken as a TOML path writes
// it ("restricted_site[3].site").
struct DocumentPlace {
  const DocumentSection* section = nullptr;  // nullptr: the revision
  const DocumentKey* key = nullptr;          // nullptr: the whole section, or the whole entry
  // The entry of a list, counted from 1; whether the record holds it is
  // for the caller to ask.
  std::optional<int> entry;
};
std::optional<DocumentPlace> PlaceNamed(std::string_view name);
// The name of a place as --get takes it and every message names it, an
// entry by its number: "restricted_site.3.site".
std::string NameOf(const DocumentPlace& place);

// The known name nearest to name, written as name writes it ("general.domian"
// gives "general.domain", "restricted_site[3].stie" gives
// "restricted_site[3].site"); empty when no name is near.
std::string NearestName(std::string_view name);

// The field of the field table that key stands for.
const RecordField& FieldOf(const DocumentKey& key);

// Every key of the document by its name, in the order of the document: the
// revision; each table and its keys; each list, its entries (LIST.N, N
// standing for the number of an entry) and the keys of an entry
// (LIST.N.KEY). A key holding a list of bare texts is followed by its
// entries (userid.bad_handles.N).
inline constexpr std::string_view kEntryNumber = "N";
struct NamedKey {
  std::string name;
  // The key of the value the name stands for; nullptr for a table, a list
  // or an entry of a list.
  const DocumentKey* key = nullptr;
};
std::span<const NamedKey> DocumentKeys();
// The key of DocumentKeys that name is, with a number in place of N as well
// ("restricted_site.3.site"); nullptr for none.
const NamedKey* DocumentKeyNamed(std::string_view name);

// The table a key holds as a list of bare texts; nullptr for a single value.
inline const RecordTable* BareList(const DocumentKey& key) {
  const RecordField& field = FieldOf(key);
  return field.table != nullptr && field.name == field.table->name ? field.table : nullptr;
}

// A list of the document: the entries of a section that stands for a
// table ([[restricted_site]]), or a key of a form that holds bare texts
// (general.site_akas).
struct DocumentList {
  const DocumentSection* section = nullptr;
  const DocumentKey* bare = nullptr;  // the form's key; nullptr for a section

  const RecordTable& Table() const;
  Entries Held() const;
  // How the editor shows it: a list screen, or a form with every slot.
  Shown ShownAs() const;
  // "restricted_site", "general.site_akas"
  std::string Name() const;
  // The name of entry (from 1): "restricted_site.3" (EntryPath).
  std::string EntryName(int entry) const;
};
// The list a place names, or an entry or a key of an entry of it names;
// nothing for a single value.
std::optional<DocumentList> ListAt(const DocumentPlace& place);

// Places of the document as messages name them, as NameOf does:
// "general.domain", "restricted_site.3", "restricted_site.3.site", entries
// counted from 1 as the screens do.
std::string KeyPath(const DocumentSection& section, const DocumentKey& key);
std::string EntryPath(std::string_view list, int entry);
std::string EntryKeyPath(std::string_view list, int entry, const DocumentKey& key);

// The entries of a table a document holds for entries.
int EntriesInDocument(const ConfigRecord& record, const RecordTable& table, Entries entries);

// The capacity of a text field and the text it holds (never more than its
// capacity, whatever its length byte says).
inline std::size_t TextCapacity(const RecordField& field) { return field.size - 1; }
std::string_view TextAt(const std::uint8_t* bytes, const RecordField& field);

}  // namespace config
