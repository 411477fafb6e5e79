// The document is laid out here, line by line in the order of the layout,
// so that two exports compare line by line; toml++ writes each value.
#include <string>
#include <vector>

#include "config/document_layout.h"
#include "config/table.h"
#include "config/text/document.h"
#include "config/text/values.h"

namespace config::text {
namespace {

// Turns a ConfigRecord into TOML text, whole or one place at a time, and tells which words a key
// accepts. ValueOf reads a field's bytes as a Scalar and FormatScalar writes it, so the export,
// --get and the lines of changes share one notation. DocumentSections gives both the sections and
// their order in the output. The record is only read, and nothing is kept between calls.
constexpr std::string_view kIndent = "  ";

// entry counts from 1; the default serves fields that stand outside a list.
Scalar ValueOf(const ConfigRecord& record, const DocumentKey& key, int entry = 1) {
  const RecordField& field = FieldOf(key);
  return ExportScalar(field, FieldBytes(record, field, entry));
}

// text must be a single line: only its start gets the "#", so a line break inside it would put the
// rest outside the comment.
void AddComment(std::string& out, std::string_view text) {
  out += "# ";
  out += text;
  out += '\n';
}

void AddLine(std::string& out, std::string_view key, std::string_view value) {
  out += key;
  out += " = ";
  out += value;
  out += '\n';
}

// A list, one element a line, so that a change shows as its own line.
std::string ArrayText(const std::vector<std::string>& elements) {
  if (elements.empty()) return "[]";
  std::string text = "[\n";
  // The last element gets its comma too, which TOML allows in arrays, so appending an element
  // leaves the line before it unchanged: two elements A and B give "[", "  A,", "  B,", "]".
  for (const std::string& element : elements) text += std::string(kIndent) + element + ",\n";
  return text + "]";
}

// list.list is dereferenced unchecked, so callers come here only with a section that is a list.
int EntriesOf(const ConfigRecord& record, const DocumentSection& list) {
  return EntriesInDocument(record, *list.list, Entries::UpToCount);
}

std::string BareListText(const ConfigRecord& record, const DocumentKey& key) {
  std::vector<std::string> elements;
  // key.entries decides how far the table counts as held; BareList(key) must not be null here.
  for (int i = 1; i <= EntriesInDocument(record, *BareList(key), key.entries); ++i)
    elements.push_back(FormatScalar(ValueOf(record, key, i)));
  return ArrayText(elements);
}

std::string EntriesText(const ConfigRecord& record, const DocumentSection& list) {
  std::vector<std::string> elements;
  for (int i = 1; i <= EntriesOf(record, list); ++i) elements.push_back(InlineEntry(record, list, i));
  return ArrayText(elements);
}

void AddFormKeys(std::string& out, const ConfigRecord& record, const DocumentSection& form) {
  for (const DocumentKey& key : form.keys) {
    if (!key.heading.empty()) AddComment(out, key.heading);
    AddLine(out, key.key, BareList(key) ? BareListText(record, key) : FormatScalar(ValueOf(record, key)));
  }
}

void AddForm(std::string& out, const ConfigRecord& record, const DocumentSection& form) {
  out += '\n';
  AddComment(out, form.title);
  out += "[" + std::string(form.name) + "]\n";
  AddFormKeys(out, record, form);
}

void AddEntries(std::string& out, const ConfigRecord& record, const DocumentSection& list) {
  const int entries = EntriesOf(record, list);
  // ExportDocument has already written "name = []" for an empty list, and TOML refuses a [[name]]
  // header after that.
  if (entries == 0) return;
  out += '\n';
  AddComment(out, list.title);
  for (int i = 1; i <= entries; ++i) {
    if (i > 1) out += '\n';
    out += "[[" + std::string(list.name) + "]]\n";
    for (const DocumentKey& key : list.keys) AddLine(out, key.key, FormatScalar(ValueOf(record, key, i)));
  }
}

// What --get prints of one value: a text bare, anything else in TOML.
std::string ValueText(const Scalar& scalar) {
  if (const auto* text = std::get_if<std::string>(&scalar.value)) return *text;
  return FormatScalar(scalar);
}

}  // namespace

// {site = 'FOO', flag_override = 'B3'}: one line, as a line of changes
// holds it.
std::string InlineEntry(const ConfigRecord& record, const DocumentSection& list, int entry) {
  // Sequence in changes.cpp compares entries by this text, so two entries count as unchanged
  // exactly when all their keys print alike. The entry number is not checked here; callers keep it
  // within the list.
  std::string text = "{";
  for (const DocumentKey& key : list.keys) {
    // Comparing addresses finds the first key, the one that takes no comma before it.
    if (&key != list.keys.data()) text += ", ";
    text += std::string(key.key) + " = " + FormatScalar(ValueOf(record, key, entry));
  }
  return text + "}";
}

std::string ExportDocument(const ConfigRecord& record, std::span<const std::string> heading) {
  std::string out;
  for (const std::string& line : heading) AddComment(out, line);
  // Written even when heading is empty; the document then begins with a blank line.
  out += '\n';
  AddLine(out, kRevisionKey.key, FormatScalar(ValueOf(record, kRevisionKey)));
  // A list without entries cannot be written as [[name]]; it stands here,
  // before the first table, as an empty array.
  for (const DocumentSection& section : DocumentSections())
    if (section.list != nullptr && EntriesOf(record, section) == 0) AddLine(out, section.name, "[]");
  for (const DocumentSection& section : DocumentSections()) {
    if (section.list != nullptr)
      AddEntries(out, record, section);
    else
      AddForm(out, record, section);
  }
  return out;
}

std::optional<std::string> ExportKey(const ConfigRecord& record, std::string_view key, Refused* refused) {
  const std::optional<DocumentPlace> place = PlaceNamed(key);
  // Names the key in full when the place was found, otherwise as it was asked for. It returns the
  // empty result, so each refusal is a single return; on success *refused stays untouched.
  auto refuse = [&](Refused why) -> std::optional<std::string> {
    why.key = place ? NameOf(*place) : std::string(key);
    if (refused != nullptr) *refused = why;
    return std::nullopt;
  };
  if (!place) {
    Refused unknown{Refusal::UnknownKey};
    unknown.detail = NearestName(key);
    return refuse(unknown);
  }
  // ListAt covers both kinds of list: a section of entries and a key holding bare texts.
  if (place->entry) {
    const DocumentList list = *ListAt(*place);
    const int entries = EntriesInDocument(record, list.Table(), list.Held());
    const int entry = *place->entry;
    // With two entries, asking for restricted_site.3 is refused with value 3 and limit 2.
    if (entry < 1 || entry > entries) {
      Refused past{Refusal::NoSuchEntry};
      past.value = entry;
      past.limit = entries;
      past.detail = list.Name();
      return refuse(past);
    }
    // restricted_site.3 gives the inline table, restricted_site.3.site just that value.
    if (place->key == nullptr) return InlineEntry(record, *place->section, entry);
    return ValueText(ValueOf(record, *place->key, entry));
  }
  if (place->key == nullptr) {
    if (place->section->list != nullptr) return EntriesText(record, *place->section);
    std::string lines;
    AddFormKeys(lines, record, *place->section);
    // Drops the line break AddLine left after the last key; this relies on a form having at least
    // one key.
    lines.pop_back();
    return lines;
  }
  if (BareList(*place->key)) return BareListText(record, *place->key);
  return ValueText(ValueOf(record, *place->key));
}

std::optional<std::vector<std::string>> WordsOf(std::string_view key) {
  const NamedKey* named = DocumentKeyNamed(key);
  if (named == nullptr) return std::nullopt;
  std::vector<std::string> words;
  // The key names a whole section, which takes no words: an empty list, unlike the nullopt of an
  // unknown key.
  if (named->key == nullptr) return words;
  const RecordField& field = FieldOf(*named->key);
  // FormatScalar supplies true and false, so the words match what the export writes.
  if (field.kind == ValueKind::YesNo)
    for (const bool yes : {true, false}) words.push_back(FormatScalar({yes}));
  if (field.kind == ValueKind::Choice)
    for (const std::string_view word : ChoiceWords(field.choices)) words.emplace_back(word);
  return words;
}

}  // namespace config::text
