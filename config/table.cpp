#include "config/table.h"

#include <algorithm>
#include <cstring>

namespace config {

void RecountTables(ConfigRecord& r) {
  r.UpdateSemaphoreCount = CountInUse(r.UpdateSemaphores);
  r.SiteAkaCount = CountInUse(r.SiteAkas);
  r.InfobotResponseCount = CountInUse(r.InfobotResponses);
  r.RestrictedSiteCount = CountInUse(r.RestrictedSites);
  r.IgnoredAccountCount = CountInUse(r.IgnoredAccounts);
  r.EncodedFilePermissionCount = CountInUse(r.EncodedFilePermissions);
  r.ListMergerCount = CountInUse(r.ListMergers);
  r.MailboxRemapCount = CountInUse(r.MailboxRemaps);
  r.TableCount = CountInUse(r.Tables);
  r.BadHandleCount = CountInUse(r.BadHandles);
  r.AddressRemapCount = CountInUse(r.AddressRemaps);
}

TableView ViewOf(ConfigRecord& record, const RecordTable& table) {
  // Entries that are bare names are the one field of their table, named
  // after it.
  bool bare_names = false;
  for (const RecordField& field : RecordFields())
    if (field.table == &table && field.name == table.name) bare_names = true;
  return TableView{reinterpret_cast<std::uint8_t*>(&record) + table.offset, table.stride, table.capacity,
                   bare_names};
}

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

int InsertEntry(const TableView& table, int listed) {
  if (listed >= table.capacity) return 0;
  const int index = listed + 1;
  if (table.bare_names)
    table.Entry(index)[0] = 0;
  else
    std::memset(table.Entry(index), 0, table.entry_size);
  return index;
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

const std::uint8_t* FieldBytes(const ConfigRecord& record, const RecordField& field, int entry) {
  const std::size_t stride = field.table != nullptr ? field.table->stride : 0;
  return reinterpret_cast<const std::uint8_t*>(&record) + field.offset + (entry - 1) * stride;
}

std::uint8_t* FieldBytes(ConfigRecord& record, const RecordField& field, int entry) {
  return const_cast<std::uint8_t*>(FieldBytes(static_cast<const ConfigRecord&>(record), field, entry));
}

const RecordField* FieldAt(const ConfigRecord& record, const void* byte) {
  const auto* first = reinterpret_cast<const std::uint8_t*>(&record);
  const auto* at = static_cast<const std::uint8_t*>(byte);
  if (at < first || at >= first + kRecordSize) return nullptr;
  const auto offset = static_cast<std::size_t>(at - first);
  for (const RecordField& field : RecordFields()) {
    if (field.table == nullptr) {
      if (field.offset == offset) return &field;
      continue;
    }
    const RecordTable& table = *field.table;
    const std::size_t end = table.offset + table.capacity * table.stride;
    if (offset >= table.offset && offset < end && (offset - table.offset) % table.stride == field.offset - table.offset)
      return &field;
  }
  return nullptr;
}

bool InUse(const ConfigRecord& record, const RecordTable& table, int entry) {
  return reinterpret_cast<const std::uint8_t*>(&record)[table.offset + (entry - 1) * table.stride] != 0;
}

std::uint8_t& CountOf(ConfigRecord& record, const RecordTable& table) {
  return reinterpret_cast<std::uint8_t*>(&record)[table.count_offset];
}

std::uint8_t CountOf(const ConfigRecord& record, const RecordTable& table) {
  return reinterpret_cast<const std::uint8_t*>(&record)[table.count_offset];
}

}  // namespace config
