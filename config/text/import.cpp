#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "config/document_layout.h"
#include "config/field_rules.h"
#include "config/table.h"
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

  // Applies the document, then the rules of the values typed.
  void Import(const toml::table& document) {
    Apply(document);
    StoreTypedValues();
  }

  std::vector<Refused> Refusals() {
    std::stable_sort(refusals_.begin(), refusals_.end(), [](const Refused& a, const Refused& b) {
      return std::tie(a.line, a.column) < std::tie(b.line, b.column);
    });
    return std::move(refusals_);
  }

  const std::vector<std::string>& Places() const { return places_; }

  std::vector<StoredOtherwise> StoredOtherwiseThanGiven() {
    std::vector<StoredOtherwise> told;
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
        Refuse({Refusal::UnknownKey}, std::string(name.str()), name.source());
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
        Refuse({Refusal::UnknownKey}, std::string(form.name) + "." + std::string(name.str()), name.source());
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
    for (std::size_t i = 0; i < list->size(); ++i) ApplyEntry(section, static_cast<int>(i) + 1, (*list)[i]);
    EndTable(*section.list, static_cast<int>(list->size()), Entries::UpToCount);
  }

  // Entry of the table, whole: a key left out gives its field's empty value.
  void ApplyEntry(const DocumentSection& section, int entry, const toml::node& node) {
    const std::string where = EntryPath(section.name, entry);
    const toml::table* keys = node.as_table();
    if (keys == nullptr) return RefuseType(Wants::Table, where, node);
    for (const auto& [name, value] : *keys) {
      if (const DocumentKey* key = KeyNamed(section, name.str()))
        ApplyValue(FieldOf(*key), entry, value, EntryKeyPath(section.name, entry, *key));
      else
        Refuse({Refusal::UnknownKey}, where + "." + std::string(name.str()), name.source());
    }
    for (const DocumentKey& key : section.keys)
      if (!keys->contains(key.key)) ClearScalar(FieldOf(key), FieldBytes(r_, FieldOf(key), entry));
  }

  // After the entries of a list: the entries behind them are free, as after
  // a deletion on a list screen (their first byte 0, the rest kept), and the
  // count is the list's.
  void EndTable(const RecordTable& table, int entries, Entries held) {
    const TableView view = ViewOf(r_, table);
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
      if (keys == nullptr || keys->size() != section.keys.size()) return false;
      for (const DocumentKey& key : section.keys) {
        const toml::node* value = keys->get(key.key);
        const RecordField& field = FieldOf(key);
        if (value == nullptr || !Same(*value, ExportScalar(field, FieldBytes(r_, field, static_cast<int>(i) + 1))))
          return false;
      }
    }
    return true;
  }

  ConfigRecord& r_;
  const Typed typed_;
  std::vector<Refused> refusals_;
  std::vector<Pending> pending_;
  std::vector<std::string> places_;
  std::optional<Pending> first_site_aka_;
};

std::vector<Refused> ApplyDocument(const toml::table& document, ConfigRecord& record,
                                   std::vector<StoredOtherwise>* stored_otherwise) {
  ConfigRecord changed = record;
  Importer importer(changed, Typed::ChangedValues);
  importer.Import(document);
  std::vector<Refused> refusals = importer.Refusals();
  if (!refusals.empty()) return refusals;
  record = changed;
  if (stored_otherwise) *stored_otherwise = importer.StoredOtherwiseThanGiven();
  return refusals;
}

std::optional<toml::table> Parsed(std::string_view document, Refused& refused) {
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

// VALUE of an assignment as a document value, into table under name.
std::optional<Refused> AddValue(toml::table& table, std::string_view name, const std::string& value,
                                const DocumentKey* key) {
  std::optional<toml::table> parsed;
  std::string error;
  try {
    parsed = toml::parse("value = " + value);
  } catch (const toml::parse_error& e) {
    error = std::string(e.description());
  }
  const toml::node* node = parsed && parsed->size() == 1 ? parsed->get("value") : nullptr;
  const bool takes_text = key != nullptr && !BareList(*key) && TakesText(FieldOf(*key));
  const bool takes_word = key != nullptr && !BareList(*key) && TakesWord(FieldOf(*key));
  const bool bare_text = takes_text ? node == nullptr || !node->is_string()
                                    : takes_word && (node == nullptr || !(node->is_string() || node->is_integer()));
  if (bare_text) {
    table.insert_or_assign(name, value);
  } else if (node != nullptr) {
    node->visit([&](const auto& held) { table.insert_or_assign(name, held); });
  } else {
    Refused refused{Refusal::NotToml};
    refused.detail = error.empty() ? "more than one value" : error;
    return refused;
  }
  return std::nullopt;
}

}  // namespace

std::vector<Refused> ImportDocument(std::string_view document, ConfigRecord& record,
                                    std::vector<StoredOtherwise>* stored_otherwise) {
  Refused not_toml{Refusal::NotToml};
  const std::optional<toml::table> parsed = Parsed(document, not_toml);
  if (!parsed) return {not_toml};
  return ApplyDocument(*parsed, record, stored_otherwise);
}

DocumentCheck CheckDocument(std::string_view document, const ConfigRecord& record) {
  Refused not_toml{Refusal::NotToml};
  const std::optional<toml::table> parsed = Parsed(document, not_toml);
  if (!parsed) return {{not_toml}, {}, record, {}};
  ConfigRecord every_value = record;
  Importer checker(every_value, Typed::EveryValue);
  checker.Import(*parsed);
  DocumentCheck check{checker.Refusals(), checker.StoredOtherwiseThanGiven(), record, checker.Places()};
  if (check.refusals.empty()) ApplyDocument(*parsed, check.imported, nullptr);
  return check;
}

bool IsDocument(std::string_view bytes) {
  Refused ignored;
  const std::optional<toml::table> parsed = Parsed(bytes, ignored);
  return parsed && !parsed->empty();
}

std::vector<Refused> SetValues(std::span<const std::string> assignments, ConfigRecord& record,
                               std::vector<StoredOtherwise>* stored_otherwise) {
  toml::table document;
  std::vector<Refused> refusals;
  // A table is set whole or by its keys: the one would overwrite the other.
  std::set<std::string_view> set_whole, set_by_keys;
  const auto both = [](const DocumentSection& section) {
    Refused refused{Refusal::WholeAndKeys};
    refused.detail = std::string(section.name);
    return refused;
  };
  for (const std::string& assignment : assignments) {
    const std::size_t equals = assignment.find('=');
    const std::string key = assignment.substr(0, equals);
    const std::optional<DocumentPlace> target = equals == std::string::npos ? std::nullopt : PlaceNamed(key);
    std::optional<Refused> refused;
    if (equals == std::string::npos) {
      refused = Refused{Refusal::NotAnAssignment};
    } else if (!target) {
      refused = Refused{Refusal::UnknownKey};
    } else if (target->section == nullptr || target->key == nullptr) {
      if (target->section != nullptr && set_by_keys.contains(target->section->name)) {
        refused = both(*target->section);
      } else {
        if (target->section != nullptr) set_whole.insert(target->section->name);
        refused = AddValue(document, key, assignment.substr(equals + 1), target->key);
      }
    } else if (set_whole.contains(target->section->name)) {
      refused = both(*target->section);
    } else {
      set_by_keys.insert(target->section->name);
      toml::table* form = document.emplace<toml::table>(target->section->name).first->second.as_table();
      refused = AddValue(*form, target->key->key, assignment.substr(equals + 1), target->key);
    }
    if (refused) {
      refused->key = key;
      refusals.push_back(*refused);
    }
  }
  if (!refusals.empty()) return refusals;
  refusals = ApplyDocument(document, record, stored_otherwise);
  // Assignments have no lines; the parse of a value would give them line 1.
  for (Refused& refused : refusals) refused.line = refused.column = 0;
  if (stored_otherwise) {
    // Told in the order of the assignments that gave the values.
    const auto given_by = [&](const StoredOtherwise& told) {
      std::size_t i = 0;
      for (; i < assignments.size(); ++i) {
        const std::string key = assignments[i].substr(0, assignments[i].find('='));
        if (told.key == key || told.key.starts_with(key + ".") || told.key.starts_with(key + "[")) break;
      }
      return i;
    };
    std::stable_sort(stored_otherwise->begin(), stored_otherwise->end(),
                     [&](const StoredOtherwise& a, const StoredOtherwise& b) { return given_by(a) < given_by(b); });
    for (StoredOtherwise& told : *stored_otherwise) told.line = told.column = 0;
  }
  return refusals;
}

}  // namespace config::text
