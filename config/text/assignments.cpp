// The commands that set values by name: --set, and --add and --delete of
// one entry of a list, as Ins and Del do on its screen.
#include "config/text/assignments.h"

#include <algorithm>
#include <set>

#include "config/document_layout.h"
#include "config/table.h"
#include "config/text/values.h"

namespace config::text {
namespace {

Refused UnknownKey(std::string key) {
  Refused refused{Refusal::UnknownKey};
  refused.detail = NearestName(key);
  refused.key = std::move(key);
  return refused;
}

// Refused unless entry is one of those the document holds of list.
std::optional<Refused> CheckEntry(const ConfigRecord& record, const DocumentList& list, int entry) {
  const int entries = EntriesInDocument(record, list.Table(), list.Held());
  if (entry >= 1 && entry <= entries) return std::nullopt;
  Refused refused{Refusal::NoSuchEntry};
  refused.value = entry;
  refused.limit = entries;
  refused.detail = list.Name();
  return refused;
}

// key=VALUE for one entry of a list, the value read for key's field.
std::optional<Refused> AddEntryValue(std::vector<EntryValue>& values, const DocumentKey& key, int entry,
                                     std::string where, const std::string& value) {
  EntryValue held{&FieldOf(key), entry, {}, std::move(where)};
  if (std::optional<Refused> refused = AddAssignedValue(held.holder, kHeldValue, value, held.field)) return refused;
  values.push_back(std::move(held));
  return std::nullopt;
}

// A whole entry of a section's list as an inline table, as --get prints it:
// a key left out gives its empty value, as in a document.
std::optional<Refused> AddWholeEntry(std::vector<EntryValue>& values, const DocumentSection& section, int entry,
                                     const std::string& where, const std::string& value) {
  toml::table parsed;
  if (std::optional<Refused> refused = AddAssignedValue(parsed, kHeldValue, value, nullptr)) return refused;
  const toml::table* keys = parsed.get(kHeldValue)->as_table();
  if (keys == nullptr) {
    Refused refused{Refusal::WrongType};
    refused.wants = Wants::Table;
    return refused;
  }
  for (const auto& [name, node] : *keys)
    if (KeyNamed(section, name.str()) == nullptr) return UnknownKey(where + "." + std::string(name.str()));
  for (const DocumentKey& key : section.keys) {
    EntryValue held{&FieldOf(key), entry, {}, where + "." + std::string(key.key)};
    if (const toml::node* given = keys->get(key.key))
      given->visit([&](const auto& node) { held.holder.insert_or_assign(kHeldValue, node); });
    values.push_back(std::move(held));  // without a value: the empty one
  }
  return std::nullopt;
}

// The name of the place key names, as messages name it; key itself when
// it names none.
std::string NameGiven(const std::string& key) {
  const std::optional<DocumentPlace> place = PlaceNamed(key);
  return place ? NameOf(*place) : key;
}

// Values stored otherwise told in the order of the assignments that gave
// them; an assignment has no line.
void InOrderOfAssignments(std::vector<StoredOtherwise>& told, std::span<const std::string> assignments) {
  const auto given_by = [&](const StoredOtherwise& value) {
    std::size_t i = 0;
    for (; i < assignments.size(); ++i) {
      const std::string key = NameGiven(assignments[i].substr(0, assignments[i].find('=')));
      if (value.key == key || value.key.starts_with(key + ".")) break;
    }
    return i;
  };
  std::stable_sort(told.begin(), told.end(),
                   [&](const StoredOtherwise& a, const StoredOtherwise& b) { return given_by(a) < given_by(b); });
  for (StoredOtherwise& value : told) value.line = value.column = 0;
}

}  // namespace

std::optional<Refused> AddAssignedValue(toml::table& table, std::string_view name, const std::string& value,
                                        const RecordField* single) {
  std::optional<toml::table> parsed;
  std::string error;
  try {
    parsed = toml::parse("value = " + value);
  } catch (const toml::parse_error& e) {
    error = std::string(e.description());
  }
  const toml::node* node = parsed && parsed->size() == 1 ? parsed->get("value") : nullptr;
  const bool takes_text = single != nullptr && TakesText(*single);
  const bool takes_word = single != nullptr && TakesWord(*single);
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

std::vector<Refused> SetValues(std::span<const std::string> assignments, ConfigRecord& record,
                               std::vector<StoredOtherwise>* stored_otherwise) {
  toml::table document;
  std::vector<EntryValue> entries;
  std::vector<Refused> refusals;
  // A table or a list is set whole or by its keys and entries: the one
  // would overwrite the other.
  std::set<std::string> set_whole, set_by_parts;
  const auto both = [](const std::string& name) {
    Refused refused{Refusal::WholeAndKeys};
    refused.detail = name;
    return refused;
  };
  const auto set = [&](std::initializer_list<std::string> whole,
                       std::initializer_list<std::string> parts) -> std::optional<Refused> {
    for (const std::string& name : whole)
      if (set_by_parts.contains(name)) return both(name);
    for (const std::string& name : parts)
      if (set_whole.contains(name)) return both(name);
    set_whole.insert(whole);
    set_by_parts.insert(parts);
    return std::nullopt;
  };
  for (const std::string& assignment : assignments) {
    const std::size_t equals = assignment.find('=');
    const std::string key = assignment.substr(0, equals);
    const std::string value = equals == std::string::npos ? std::string() : assignment.substr(equals + 1);
    const std::optional<DocumentPlace> target = equals == std::string::npos ? std::nullopt : PlaceNamed(key);
    const std::string name = target ? NameOf(*target) : key;
    std::optional<Refused> refused;
    if (equals == std::string::npos) {
      refused = Refused{Refusal::NotAnAssignment};
    } else if (!target) {
      refused = UnknownKey(key);
    } else if (target->section == nullptr) {
      refused = AddAssignedValue(document, key, value, &FieldOf(*target->key));
    } else if (const std::string section(target->section->name); target->entry) {
      const DocumentList list = *ListAt(*target);
      refused = set({}, {section, list.Name()});
      if (!refused) refused = CheckEntry(record, list, *target->entry);
      if (!refused)
        refused = target->key != nullptr
                      ? AddEntryValue(entries, *target->key, *target->entry, name, value)
                      : AddWholeEntry(entries, *target->section, *target->entry, name, value);
    } else if (target->key == nullptr) {
      refused = set({section}, {});
      if (!refused) refused = AddAssignedValue(document, key, value, nullptr);
    } else {
      const bool bare = BareList(*target->key) != nullptr;
      refused = bare ? set({KeyPath(*target->section, *target->key)}, {section}) : set({}, {section});
      toml::table* form = document.emplace<toml::table>(section).first->second.as_table();
      if (!refused) refused = AddAssignedValue(*form, target->key->key, value, bare ? nullptr : &FieldOf(*target->key));
    }
    if (refused) {
      if (refused->key.empty()) refused->key = name;
      refusals.push_back(*refused);
    }
  }
  if (!refusals.empty()) return refusals;
  refusals = ApplyDocument(document, entries, record, stored_otherwise);
  // Assignments have no lines; the parse of a value would give them line 1.
  for (Refused& refused : refusals) refused.line = refused.column = 0;
  if (stored_otherwise) InOrderOfAssignments(*stored_otherwise, assignments);
  return refusals;
}

std::vector<Refused> AddEntry(std::string_view list_name, std::span<const std::string> values,
                              ConfigRecord& record, std::vector<StoredOtherwise>* stored_otherwise) {
  const std::optional<DocumentPlace> place = PlaceNamed(list_name);
  if (!place) return {UnknownKey(std::string(list_name))};
  const std::optional<DocumentList> list = ListAt(*place);
  if (!list || place->entry || (place->key != nullptr && list->bare == nullptr)) {
    Refused refused{Refusal::NotAList};
    refused.key = list_name;
    return {refused};
  }
  ConfigRecord changed = record;
  const TableView table = ViewOf(changed, list->Table());
  const int entry = InsertEntry(table, LeadingInUse(table));
  if (entry == 0) {
    Refused refused{Refusal::ListFull};
    refused.limit = table.capacity;
    refused.detail = list->Name();
    refused.key = list->Name();
    return {refused};
  }
  std::vector<EntryValue> entries;
  std::vector<Refused> refusals;
  const std::string name = list->EntryName(entry);
  if (list->bare != nullptr) {
    if (values.size() > 1) {
      Refused refused{Refusal::OneValueOnly};
      refused.key = list->Name();
      return {refused};
    }
    if (!values.empty())
      if (std::optional<Refused> refused = AddEntryValue(entries, *list->bare, entry, name, values[0]))
        refusals.push_back(*refused);
  }
  for (const std::string& value : list->bare == nullptr ? values : std::span<const std::string>()) {
    const std::size_t equals = value.find('=');
    const std::string field = value.substr(0, equals);
    const std::string key = name + "." + field;
    const DocumentKey* named = equals == std::string::npos ? nullptr : KeyNamed(*list->section, field);
    std::optional<Refused> refused;
    if (equals == std::string::npos)
      refused = Refused{Refusal::NotAnAssignment};
    else if (named == nullptr)
      refused = UnknownKey(key);
    else
      refused = AddEntryValue(entries, *named, entry, key, value.substr(equals + 1));
    if (refused) {
      refused->key = equals == std::string::npos ? value : key;
      refusals.push_back(*refused);
    }
  }
  if (!refusals.empty()) return refusals;
  for (EntryValue& value : entries) value.new_entry = true;
  std::vector<StoredOtherwise> told;
  refusals = ApplyDocument({}, entries, changed, &told);
  for (Refused& refused : refusals) refused.line = refused.column = 0;
  if (!refusals.empty()) return refusals;
  if (!table.InUse(entry)) {
    // What the screen's Ins abandons: an entry whose first field is empty.
    Refused refused{Refusal::EmptyFirstField};
    refused.key = list->Name();
    refused.detail = list->Name();
    if (list->bare == nullptr) refused.words = list->section->keys.front().key;
    return {refused};
  }
  record = changed;
  if (stored_otherwise) {
    for (StoredOtherwise& value : told) value.line = value.column = 0;
    *stored_otherwise = std::move(told);
  }
  return {};
}

std::vector<Refused> DeleteEntry(std::string_view key, ConfigRecord& record) {
  const std::optional<DocumentPlace> place = PlaceNamed(key);
  if (!place) return {UnknownKey(std::string(key))};
  const std::optional<DocumentList> list = ListAt(*place);
  // The entry itself: "restricted_site.3", or "userid.bad_handles.4".
  if (!list || !place->entry || (list->bare == nullptr && place->key != nullptr)) {
    Refused refused{Refusal::NotAnEntry};
    refused.key = key;
    return {refused};
  }
  if (std::optional<Refused> refused = CheckEntry(record, *list, *place->entry)) {
    refused->key = NameOf(*place);
    return {*refused};
  }
  const int entries = EntriesInDocument(record, list->Table(), list->Held());
  RemoveEntry(ViewOf(record, list->Table()), *place->entry, entries);
  return {};
}

}  // namespace config::text
