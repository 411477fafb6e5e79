#include <algorithm>
#include <optional>
#include <string>
#include <tuple>

#include "config/document_layout.h"
#include "config/entry_rules.h"
#include "config/field_rules.h"
#include "config/table.h"
#include "config/text/assignments.h"
#include "config/text/document.h"
#include "config/text/values.h"

namespace config::text {
namespace {

// Which values go through their screens' rules.
enum class Typed {
  ChangedValues,  // those that differ from what the export writes of the record: an import
  EveryValue,     // all of them: a check of the document
};

// Walks a document over a copy of the record, collecting refusals and the
// values stored otherwise than given.
class Importer {
 public:
  Importer(ConfigRecord& record, Typed typed) : r_(record), typed_(typed) {}

  // Applies the document and the values for single entries, then the rules
  // of the values typed; then each entry given a value is closed as its
  // edit window closes it.
  void Import(const toml::table& document, std::span<const EntryValue> entries = {}) {
    Apply(document);
    for (const EntryValue& value : entries) {
      ApplyEntryValue(value);
      ToClose(*value.field->table, value.entry, value.new_entry)
          .given.push_back({value.field, value.holder.get(kHeldValue), value.where});
    }
    StoreTypedValues();
    for (const EntryToClose& entry : to_close_) Close(entry);
    TellStoredOtherwise();
  }

  // Moves the collected list out, so it is called once, after Apply. Refusals at the same line and
  // column keep the order in which the walk met them.
  std::vector<Refused> Refusals() {
    std::stable_sort(refusals_.begin(), refusals_.end(), [](const Refused& a, const Refused& b) {
      return std::tie(a.line, a.column) < std::tie(b.line, b.column);
    });
    return std::move(refusals_);
  }

  const std::vector<std::string>& Places() const { return places_; }

  std::vector<StoredOtherwise> StoredOtherwiseThanGiven() {
    std::vector<StoredOtherwise> told = std::move(closing_told_);
    for (const Pending& p : pending_)
      if (p.told) told.push_back(*p.told);
    std::stable_sort(told.begin(), told.end(), [](const StoredOtherwise& a, const StoredOtherwise& b) {
      return std::tie(a.line, a.column) < std::tie(b.line, b.column);
    });
    return told;
  }

 private:
  // A value typed on its screen, waiting for its field's rules: addresses
  // are completed from the site address the document leaves.
  struct Pending {
    const RecordField* field;
    int entry;
    std::string where;
    toml::source_region source;
    std::string given;
    std::optional<StoredOtherwise> told = {};
  };

  // An entry given values, to be closed once they are stored: new when Ins
  // made it. given: each value given, where a key has one.
  struct EntryGiven {
    const RecordField* field;
    const toml::node* node;  // nullptr: the field's empty value
    std::string where;
  };
  struct EntryToClose {
    const RecordTable* table;
    int entry;
    bool is_new;
    std::vector<EntryGiven> given = {};
  };

  EntryToClose& ToClose(const RecordTable& table, int entry, bool is_new) {
    for (EntryToClose& held : to_close_)
      if (held.table == &table && held.entry == entry) return held;
    return to_close_.emplace_back(EntryToClose{&table, entry, is_new});
  }

  // Closes the entry as its edit window does. A value given that the
  // closing changes (a text trimmed, the choice an empty field decides) is
  // told; a value typed anew is told with the other typed values.
  void Close(const EntryToClose& entry) {
    const auto text_of = [&](const EntryGiven& given) { return ValueText(*given.field, Bytes(given, entry)); };
    std::vector<std::string> before;
    for (const EntryGiven& given : entry.given) before.push_back(text_of(given));
    CloseEntry(r_, *entry.table, entry.entry, entry.is_new);
    for (std::size_t i = 0; i < entry.given.size(); ++i) {
      const EntryGiven& given = entry.given[i];
      if (given.node == nullptr || IsPending(*given.field, entry.entry)) continue;
      std::string now = text_of(given);
      if (now == before[i]) continue;
      const toml::source_position at = given.node->source().begin;
      closing_told_.push_back(StoredOtherwise{given.where, static_cast<int>(at.line), static_cast<int>(at.column),
                                              before[i], std::move(now), given.field, entry.entry});
    }
  }

  std::uint8_t* Bytes(const EntryGiven& given, const EntryToClose& entry) {
    return FieldBytes(r_, *given.field, entry.entry);
  }

  bool IsPending(const RecordField& field, int entry) const {
    return std::any_of(pending_.begin(), pending_.end(),
                       [&](const Pending& p) { return p.field == &field && p.entry == entry; });
  }

  void ApplyEntryValue(const EntryValue& value) {
    if (const toml::node* node = value.holder.get(kHeldValue))
      ApplyValue(*value.field, value.entry, *node, value.where);
    else
      ClearScalar(*value.field, FieldBytes(r_, *value.field, value.entry));
  }

  void Apply(const toml::table& document) {
    for (const auto& [name, node] : document) {
      if (name.str() == kRevisionKey.key) {
        ApplyValue(FieldOf(kRevisionKey), 1, node, std::string(name.str()));
      } else if (const DocumentSection* section = SectionNamed(name.str())) {
        if (section->list != nullptr)
          ApplyList(*section, node);
        else
          ApplyForm(*section, node);
      } else {
        RefuseUnknown(std::string(name.str()), name.source());
      }
    }
  }

  // The site address first, which completes the other addresses; the first
  // site address follows a site address that changed.
  void StoreTypedValues() {
    std::stable_partition(pending_.begin(), pending_.end(),
                          [](const Pending& p) { return p.field->name == kSiteAddressField; });
    const std::string site_address(r_.SiteAddress.View());
    for (const Pending& p : pending_)
      StoreTyped(*p.field, StoresByScreen(*p.field, p.given, r_.SiteAddress.View()), Bytes(p));
    if (r_.SiteAddress.View() != site_address) {
      SetFirstSiteAka(r_);
      const bool given_anew = std::any_of(pending_.begin(), pending_.end(), [](const Pending& p) {
        return p.field->name == kSiteAkasField && p.entry == 1;
      });
      if (first_site_aka_ && !given_anew) pending_.push_back(*first_site_aka_);
    }
  }

  // Each value typed that the record now holds otherwise than given.
  void TellStoredOtherwise() {
    for (Pending& p : pending_) {
      const std::optional<std::string> now = ShownText(*p.field, Bytes(p));
      if (now && *now != p.given)
        p.told = StoredOtherwise{p.where, static_cast<int>(p.source.begin.line),
                                 static_cast<int>(p.source.begin.column), p.given, *now, p.field, p.entry};
    }
  }

  std::uint8_t* Bytes(const Pending& p) { return FieldBytes(r_, *p.field, p.entry); }

  void Refuse(Refused refused, std::string key, const toml::source_region& at) {
    refused.key = std::move(key);
    refused.line = static_cast<int>(at.begin.line);
    refused.column = static_cast<int>(at.begin.column);
    refusals_.push_back(std::move(refused));
  }
  void RefuseUnknown(std::string key, const toml::source_region& at) {
    Refused refused{Refusal::UnknownKey};
    refused.detail = NearestName(key);
    Refuse(refused, std::move(key), at);
  }
  void RefuseType(Wants wants, std::string key, const toml::node& node) {
    Refused refused{Refusal::WrongType};
    refused.wants = wants;
    Refuse(refused, std::move(key), node.source());
  }

  void ApplyValue(const RecordField& field, int entry, const toml::node& node, std::string where) {
    places_.push_back(where);
    std::uint8_t* bytes = FieldBytes(r_, field, entry);
    if (!IsTyped(field, node)) {
      if (std::optional<Refused> refused = ImportScalar(node, field, bytes))
        Refuse(*refused, std::move(where), node.source());
      return;
    }
    std::string given;
    if (std::optional<Refused> refused = TypedText(node, field, given))
      return Refuse(*refused, std::move(where), node.source());
    // What the export wrote stays as it is, whatever its length byte says.
    if (typed_ == Typed::ChangedValues && ShownText(field, bytes) == given) return;
    pending_.push_back({&field, entry, std::move(where), node.source(), std::move(given)});
  }

  void ApplyForm(const DocumentSection& form, const toml::node& node) {
    const toml::table* keys = node.as_table();
    if (keys == nullptr) return RefuseType(Wants::Table, std::string(form.name), node);
    for (const auto& [name, value] : *keys) {
      const DocumentKey* key = KeyNamed(form, name.str());
      if (key == nullptr) {
        RefuseUnknown(std::string(form.name) + "." + std::string(name.str()), name.source());
      } else if (BareList(*key)) {
        ApplyBareTexts(*key, KeyPath(form, *key), value);
      } else {
        ApplyValue(FieldOf(*key), 1, value, KeyPath(form, *key));
      }
    }
  }

  // The elements of a list, when it fits its table.
  const toml::array* ListOf(const RecordTable& table, const std::string& where, const toml::node& node) {
    const toml::array* list = node.as_array();
    if (list == nullptr) {
      RefuseType(Wants::List, where, node);
      return nullptr;
    }
    // Checked before any element is stored, so that entry numbers stay within the table. With a
    // capacity of 20 and 23 elements the refusal holds value 23 and limit 20 and points at index
    // 20, the first element too many.
    if (list->size() > static_cast<std::size_t>(table.capacity)) {
      Refused refused{Refusal::TooManyEntries};
      refused.value = static_cast<long>(list->size());
      refused.limit = table.capacity;
      Refuse(refused, where, (*list)[table.capacity].source());
      return nullptr;
    }
    return list;
  }

  void ApplyBareTexts(const DocumentKey& key, const std::string& where, const toml::node& node) {
    places_.push_back(where);
    const RecordTable& table = *BareList(key);
    const toml::array* list = ListOf(table, where, node);
    const RecordField& field = FieldOf(key);
    // The first site address given, kept or not, is told when the site
    // address sets it otherwise.
    std::string first;
    if (list != nullptr && !list->empty() && field.name == kSiteAkasField && !TypedText((*list)[0], field, first))
      first_site_aka_ = Pending{&field, 1, EntryPath(where, 1), (*list)[0].source(), first};
    if (list == nullptr || (typed_ == Typed::ChangedValues && SameBareTexts(key, *list))) return;
    for (std::size_t i = 0; i < list->size(); ++i)
      ApplyValue(field, static_cast<int>(i) + 1, (*list)[i], EntryPath(where, static_cast<int>(i) + 1));
    EndTable(table, static_cast<int>(list->size()), key.entries);
  }

  void ApplyList(const DocumentSection& section, const toml::node& node) {
    places_.emplace_back(section.name);
    const toml::array* list = ListOf(*section.list, std::string(section.name), node);
    if (list == nullptr || (typed_ == Typed::ChangedValues && SameEntries(section, *list))) return;
    const int held = EntriesInDocument(r_, *section.list, Entries::UpToCount);
    for (std::size_t i = 0; i < list->size(); ++i) ApplyEntry(section, static_cast<int>(i) + 1, (*list)[i], held);
    EndTable(*section.list, static_cast<int>(list->size()), Entries::UpToCount);
  }

  // Entry of the table, whole: a key left out gives its field's empty value.
  // An entry the document gives otherwise than the record held it is
  // closed as Ins closes a new entry: an entry the document leaves free (a
  // gap, as the export writes one) stays free. held: the entries the record
  // held before.
  void ApplyEntry(const DocumentSection& section, int entry, const toml::node& node, int held) {
    const std::string where = EntryPath(section.name, entry);
    const toml::table* keys = node.as_table();
    if (keys == nullptr) return RefuseType(Wants::Table, where, node);
    const bool as_held = typed_ == Typed::ChangedValues && entry <= held && SameEntry(section, entry, *keys);
    std::vector<EntryGiven> given;
    for (const auto& [name, value] : *keys) {
      if (const DocumentKey* key = KeyNamed(section, name.str())) {
        const std::string at = EntryKeyPath(section.name, entry, *key);
        given.push_back({&FieldOf(*key), &value, at});
        ApplyValue(FieldOf(*key), entry, value, at);
      } else {
        RefuseUnknown(where + "." + std::string(name.str()), name.source());
      }
    }
    for (const DocumentKey& key : section.keys)
      if (!keys->contains(key.key)) ClearScalar(FieldOf(key), FieldBytes(r_, FieldOf(key), entry));
    if (!as_held) ToClose(*section.list, entry, /*is_new=*/true).given = std::move(given);
  }

  // After the entries of a list: the entries behind them are free, as after
  // a deletion on a list screen (their first byte 0, the rest kept), and the
  // count is the list's.
  void EndTable(const RecordTable& table, int entries, Entries held) {
    const TableView view = ViewOf(r_, table);
    // With a capacity of 5 and 3 entries, entries 4 and 5 are freed and the count becomes 3. For
    // Entries::All the count is taken from the view instead, after the freeing, so that it does
    // not include what stood behind the list.
    for (int i = entries + 1; i <= table.capacity; ++i) view.Entry(i)[0] = 0;
    CountOf(r_, table) = static_cast<std::uint8_t>(held == Entries::All ? CountInUse(view) : entries);
  }

  // A list that is the export of its table leaves the table's bytes alone,
  // its count included.
  bool SameBareTexts(const DocumentKey& key, const toml::array& list) const {
    const RecordField& field = FieldOf(key);
    if (list.size() != static_cast<std::size_t>(EntriesInDocument(r_, *BareList(key), key.entries))) return false;
    for (std::size_t i = 0; i < list.size(); ++i)
      if (!Same(list[i], ExportScalar(field, FieldBytes(r_, field, static_cast<int>(i) + 1)))) return false;
    return true;
  }

  bool SameEntries(const DocumentSection& section, const toml::array& list) const {
    if (list.size() != static_cast<std::size_t>(EntriesInDocument(r_, *section.list, Entries::UpToCount)))
      return false;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const toml::table* keys = list[i].as_table();
      if (keys == nullptr || !SameEntry(section, static_cast<int>(i) + 1, *keys)) return false;
    }
    return true;
  }

  // Whether keys are entry of the record as the export writes it, every key.
  bool SameEntry(const DocumentSection& section, int entry, const toml::table& keys) const {
    if (keys.size() != section.keys.size()) return false;
    for (const DocumentKey& key : section.keys) {
      const toml::node* value = keys.get(key.key);
      const RecordField& field = FieldOf(key);
      if (value == nullptr || !Same(*value, ExportScalar(field, FieldBytes(r_, field, entry)))) return false;
    }
    return true;
  }

  ConfigRecord& r_;
  const Typed typed_;
  std::vector<Refused> refusals_;
  std::vector<Pending> pending_;
  std::vector<std::string> places_;
  std::optional<Pending> first_site_aka_;
  std::vector<EntryToClose> to_close_;
  std::vector<StoredOtherwise> closing_told_;
};

}  // namespace

std::vector<Refused> ApplyDocument(const toml::table& document, std::span<const EntryValue> entries,
                                   ConfigRecord& record, std::vector<StoredOtherwise>* stored_otherwise) {
  ConfigRecord changed = record;
  Importer importer(changed, Typed::ChangedValues);
  importer.Import(document, entries);
  std::vector<Refused> refusals = importer.Refusals();
  if (!refusals.empty()) return refusals;
  record = changed;
  if (stored_otherwise) *stored_otherwise = importer.StoredOtherwiseThanGiven();
  return refusals;
}

std::optional<toml::table> ParseDocument(std::string_view document, Refused& refused) {
  try {
    return toml::parse(document);
  } catch (const toml::parse_error& e) {
    refused = Refused{Refusal::NotToml};
    refused.line = static_cast<int>(e.source().begin.line);
    refused.column = static_cast<int>(e.source().begin.column);
    refused.detail = std::string(e.description());
    return std::nullopt;
  }
}


std::vector<Refused> ImportDocument(std::string_view document, ConfigRecord& record,
                                    std::vector<StoredOtherwise>* stored_otherwise) {
  Refused not_toml{Refusal::NotToml};
  const std::optional<toml::table> parsed = ParseDocument(document, not_toml);
  if (!parsed) return {not_toml};
  return ApplyDocument(*parsed, {}, record, stored_otherwise);
}

DocumentCheck CheckDocument(std::string_view document, const ConfigRecord& record) {
  Refused not_toml{Refusal::NotToml};
  const std::optional<toml::table> parsed = ParseDocument(document, not_toml);
  if (!parsed) return {{not_toml}, {}, record, {}, {}};
  ConfigRecord every_value = record;
  Importer checker(every_value, Typed::EveryValue);
  checker.Import(*parsed);
  DocumentCheck check{checker.Refusals(), checker.StoredOtherwiseThanGiven(), record, checker.Places(), {}};
  if (check.refusals.empty()) {
    ApplyDocument(*parsed, {}, check.imported, nullptr);
    AddProblems(check, *parsed);
  }
  return check;
}

}  // namespace config::text
