// The keyword text configuration of the gateway's older generation: one
// setting a line, read when the configuration file is not a binary record.
#pragma once

#include <cstddef>
#include <string_view>

#include "config/record.h"

namespace config {

// Only this many characters of a line are taken; the rest is skipped.
inline constexpr std::size_t kLegacyLineLimit = 128;

// Applies one line of the keyword text to record. The line is cut to
// kLegacyLineLimit characters and upper-cased here; a line without a known
// keyword, or a table line when its table is full, changes nothing.
void ApplyLegacyLine(ConfigRecord& record, std::string_view line);

// The two corrections of the handle lengths that every newly built record
// passes, in this order: a longest handle below the shortest or above 20
// becomes 12; then a shortest handle of 0 or above the longest becomes 1.
void CorrectHandleLengths(ConfigRecord& record);

}  // namespace config
