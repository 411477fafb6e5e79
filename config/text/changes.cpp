#include "config/text/changes.h"

#include <algorithm>
#include <set>
#include <span>

#include "config/document_layout.h"
#include "config/table.h"
#include "config/text/values.h"

namespace config::text {
namespace {

std::string ValueAt(const ConfigRecord& record, const DocumentKey& key, int entry = 1) {
  const RecordField& field = FieldOf(key);
  return FormatScalar(ExportScalar(field, FieldBytes(record, field, entry)));
}

class Changes {
 public:
  Changes(const ConfigRecord& from, const ConfigRecord& to) : from_(from), to_(to) {}

  std::vector<std::string> Lines() {
    Value(std::string(kRevisionKey.key), kRevisionKey, 1);
    for (const DocumentSection& section : DocumentSections()) {
      if (section.list != nullptr) {
        const DocumentList list{&section};
        if (section.shown == Shown::UpToFirstFree)
          Sequence(list);
        else
          Slots(list);
        continue;
      }
      for (const DocumentKey& key : section.keys) {
        if (BareList(key) != nullptr)
          Slots(DocumentList{&section, &key});
        else
          Value(KeyPath(section, key), key, 1);
      }
    }
    return std::move(lines_);
  }

 private:
  void Line(const std::string& key, const std::string& change) { lines_.push_back(key + ": " + change); }

  void Value(const std::string& name, const DocumentKey& key, int entry) {
    const std::string before = ValueAt(from_, key, entry);
    const std::string after = ValueAt(to_, key, entry);
    if (before != after) Line(name, before + " -> " + after);
  }

  // An entry whole: an inline table, or a list's bare text.
  static std::string Entry(const ConfigRecord& record, const DocumentList& list, int entry) {
    return list.bare != nullptr ? ValueAt(record, *list.bare, entry) : InlineEntry(record, *list.section, entry);
  }

  // Entry of both records, changed in its place: its values, one by one.
  void ChangedEntry(const DocumentList& list, int entry) {
    if (list.bare != nullptr) return Value(list.EntryName(entry), *list.bare, entry);
    for (const DocumentKey& key : list.section->keys)
      Value(list.EntryName(entry) + "." + std::string(key.key), key, entry);
  }

  void Added(const DocumentList& list, int entry) { Line(list.EntryName(entry), "added " + Entry(to_, list, entry)); }
  void Deleted(const DocumentList& list, int entry) {
    Line(list.EntryName(entry), "deleted " + Entry(from_, list, entry));
  }

  std::pair<int, int> EntriesOf(const DocumentList& list) const {
    return {EntriesInDocument(from_, list.Table(), list.Held()), EntriesInDocument(to_, list.Table(), list.Held())};
  }

  // A form's slots, each in its place.
  void Slots(const DocumentList& list) {
    const auto [before, after] = EntriesOf(list);
    for (int entry = 1; entry <= std::max(before, after); ++entry) {
      if (entry > before)
        Added(list, entry);
      else if (entry > after)
        Deleted(list, entry);
      else
        ChangedEntry(list, entry);
    }
  }

  // A list screen's entries, aligned by their longest common run of
  // unchanged entries; between two unchanged ones, an entry that stands at
  // the same place on both sides changed there, the others were deleted
  // (numbered as they stood) or added (numbered as they stand).
  void Sequence(const DocumentList& list) {
    const auto [n, m] = EntriesOf(list);
    std::vector<std::string> a, b;
    for (int i = 1; i <= n; ++i) a.push_back(Entry(from_, list, i));
    for (int j = 1; j <= m; ++j) b.push_back(Entry(to_, list, j));
    // common[i][j]: the longest common run of a from i and b from j.
    std::vector<std::vector<int>> common(n + 1, std::vector<int>(m + 1, 0));
    for (int i = n - 1; i >= 0; --i)
      for (int j = m - 1; j >= 0; --j)
        common[i][j] = a[i] == b[j] ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    std::set<int> deleted, added;  // of the stretch since the last unchanged entry
    // As diff(1) shows a stretch: what went, then what came.
    auto flush = [&] {
      for (int entry : deleted) {
        if (added.contains(entry))
          ChangedEntry(list, entry);
        else
          Deleted(list, entry);
      }
      for (int entry : added)
        if (!deleted.contains(entry)) Added(list, entry);
      deleted.clear();
      added.clear();
    };
    int i = 0, j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && a[i] == b[j]) {
        flush();
        ++i, ++j;
      } else if (j == m || (i < n && common[i + 1][j] >= common[i][j + 1])) {
        deleted.insert(++i);
      } else {
        added.insert(++j);
      }
    }
    flush();
  }

  const ConfigRecord& from_;
  const ConfigRecord& to_;
  std::vector<std::string> lines_;
};

}  // namespace

std::vector<std::string> ChangeLines(const ConfigRecord& from, const ConfigRecord& to) {
  return Changes(from, to).Lines();
}

}  // namespace config::text
