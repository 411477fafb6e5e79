// What an entry of a list screen becomes when its edit window closes, as
// the record sees it: its texts lose their blanks at both ends, and each
// table keeps its own rules (a response or a table without a file returns,
// a merger without a base name is disabled, a site or a name in use stays
// in use). The edit windows and the commands that add or change an entry
// by name both close an entry so.
#pragma once

#include <cstdint>
#include <string_view>

#include "config/record.h"
#include "config/record_fields.h"

namespace config {

// The word a site or a name in use becomes when its text is cleared: only
// Del frees an entry in use.
inline constexpr std::string_view kEmptyEntryWord = "Empty";
// The MatchOn of a merger that matches nothing.
inline constexpr std::uint8_t kMergerDisabled = 2;

// Closes entry index (from 1) of table after an edit, is_new when Ins made
// it; true when it is in use afterwards. A new entry that is not in use is
// left free, to be abandoned. A table without a list screen is left as it
// is.
bool CloseEntry(ConfigRecord& record, const RecordTable& table, int index, bool is_new);

// The table of the field table named name ("RestrictedSites").
const RecordTable& TableNamed(std::string_view name);

}  // namespace config
