// The tables of the record as their editors see them: entries of a fixed
// size whose first byte is the length of the text that marks them in use
// (an entry whose first text is empty is free); and the record seen as
// bytes, a field or a table of the field table at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/short_str.h"
#include "config/record.h"
#include "config/record_fields.h"

namespace config {

// The number of entries of table that are in use, wherever they lie.
template <typename Entry, std::size_t N>
std::uint8_t CountInUse(const Entry (&table)[N]) {
  std::uint8_t used = 0;
  for (const Entry& entry : table)
    if (!entry.Empty()) ++used;
  return used;
}

// A table of the record seen as bytes, for the list editors.
struct TableView {
  std::uint8_t* first = nullptr;
  std::size_t entry_size = 0;
  int capacity = 0;
  // Entries that are a bare name (a ShortStr): a name moved to another
  // entry is assigned, so only its length byte and characters go along.
  bool bare_names = false;

  // Entry index, from 1.
  std::uint8_t* Entry(int index) const { return first + (index - 1) * entry_size; }
  bool InUse(int index) const { return Entry(index)[0] != 0; }
};

template <typename T>
inline constexpr bool kIsShortStr = false;
template <std::size_t N>
inline constexpr bool kIsShortStr<base::ShortStr<N>> = true;

template <typename Entry, std::size_t N>
TableView ViewOf(Entry (&table)[N]) {
  static_assert(std::is_trivially_copyable_v<Entry> && alignof(Entry) == 1,
                "a table entry is a packed block of bytes");
  return TableView{reinterpret_cast<std::uint8_t*>(table), sizeof(Entry), static_cast<int>(N),
                   kIsShortStr<Entry>};
}

// Sets every count byte of the record to the number of non-empty entries in
// the whole of its table, wherever they lie.
void RecountTables(ConfigRecord& record);

// A table of the field table in the record, seen as the screens see it.
TableView ViewOf(ConfigRecord& record, const RecordTable& table);

// The number of entries of table that are in use, wherever they lie.
int CountInUse(const TableView& table);

// The entries in use before the first free one (or the end of the table):
// the last of them. With listed, entries 1 to listed count as in use, and
// the run goes on from there.
int LeadingInUse(const TableView& table, int listed = 0);

// Ins on a list whose entries 1 to listed are in use: the next entry,
// made ready for its edit window, and its index; 0 when the table is full.
// An entry is cleared whole; a bare name only by its length byte, the
// characters of an earlier name staying behind it.
int InsertEntry(const TableView& table, int listed);

// Del on a list of count entries: entry index is removed, the later ones
// move up one place each, and the first byte of entry count (the length of
// its first text) becomes 0 while its other bytes stay as they were.
void RemoveEntry(const TableView& table, int index, int count);

// The bytes of a field in the record; of a table's field, in entry (from 1).
const std::uint8_t* FieldBytes(const ConfigRecord& record, const RecordField& field, int entry = 1);
std::uint8_t* FieldBytes(ConfigRecord& record, const RecordField& field, int entry = 1);
// The field of the field table whose bytes begin at byte, in whichever
// entry of its table; nullptr when no field begins there.
const RecordField* FieldAt(const ConfigRecord& record, const void* byte);
// Whether entry (from 1) of table is in use: its first text is not empty.
bool InUse(const ConfigRecord& record, const RecordTable& table, int entry);
// The count byte of a table.
std::uint8_t& CountOf(ConfigRecord& record, const RecordTable& table);
std::uint8_t CountOf(const ConfigRecord& record, const RecordTable& table);

}  // namespace config
