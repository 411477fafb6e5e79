/*
 * Edits a table in place through its TableView, taking indexes from 1 that callers must keep
 * within capacity.
 */
#include "config/table.h"

#include <algorithm>
#include <cstring>

namespace config {

int CountInUse(const TableView& table) {
  int used = 0;
  for (int i = 1; i <= table.capacity; ++i)
    if (table.InUse(i)) ++used;
  return used;
}

int LeadingInUse(const TableView& table, int listed) {
  // Capacity is tested first, so no entry past the end is read. With listed 2, entry 3 used and 4
  // free, the result is 3.
  int count = listed;
  while (count < table.capacity && table.InUse(count + 1)) ++count;
  return count;
}

void ClearEntry(const TableView& table, int index, EntryClearing clearing) {
  if (clearing == EntryClearing::WholeEntry)
    std::memset(table.Entry(index), 0, table.entry_size);
  else
    table.Entry(index)[0] = 0;
}

void RemoveEntry(const TableView& table, int index, int count) {
  // Runs upward so each entry is copied before being overwritten: index 2 of 4 moves 3 to 2, then
  // 4 to 3.
  for (int j = index; j < count; ++j) {
    std::uint8_t* to = table.Entry(j);
    const std::uint8_t* from = table.Entry(j + 1);
    if (table.bare_names) {
      // The assignment of a name: its length (never more than the entry
      // holds) and its characters.
      const std::size_t length = std::min<std::size_t>(from[0], table.entry_size - 1);
      to[0] = static_cast<std::uint8_t>(length);
      std::memcpy(to + 1, from + 1, length);
    } else {
      std::memcpy(to, from, table.entry_size);
    }
  }
  // Needs count of at least 1, as entry 0 would lie before the table.
  table.Entry(count)[0] = 0;
}

}  // namespace config
