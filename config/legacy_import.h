// The keyword text configuration of the gateway's older generation: one
// setting a line, read when the configuration file is not a binary record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/record.h"
#include "platform/file_types.h"

namespace config {

// Only this many characters of a line are taken; the rest is skipped.
inline constexpr std::size_t kLegacyLineLimit = 128;

// What the import does not take of a line as it stands. The import stores
// the same with or without anyone told; --check lists these.
enum class LegacyIssue {
  // The line changes nothing:
  UnknownKeyword,   // subject: the word
  TabAfterKeyword,  // subject: the keyword a tab joins to its value
  TableFull,        // number: the table's capacity
  NothingToAdd,     // a table line without the value that marks an entry
  NoSlash,          // a REMAP without "/"
  UnknownFormat,    // subject: the format word of USERS or SITE_BASE
  UnknownOption,    // subject: the name after OPTION
  // The line is taken, but not all of it:
  LineCut,       // number: kLegacyLineLimit
  ValueCut,      // subject: what the value is ("trigger"); number: its capacity
  WordsDropped,  // subject: the words after a keyword's one value
  NumberCut,     // subject: the number as written; number: the value stored
  TabInValue,    // a tab joins the first word of the value to the next, where a blank splits
};

struct LegacyNote {
  int line = 0;  // from 1; 0 for a line applied on its own
  LegacyIssue issue = LegacyIssue::UnknownKeyword;
  std::string keyword;  // upper-cased, as the import compares it
  std::string subject;
  long number = 0;

  // Whether the line was ignored whole.
  bool Ignored() const { return issue < LegacyIssue::LineCut; }
  bool operator==(const LegacyNote&) const = default;
};
using LegacyNotes = std::vector<LegacyNote>;

// Applies one line of the keyword text to record. The line is cut to
// kLegacyLineLimit characters and upper-cased here; a line without a known
// keyword, or a table line when its table is full, changes nothing. What
// the line loses is added to notes when they are given: the reason it is
// ignored, or else each value it cuts.
void ApplyLegacyLine(ConfigRecord& record, std::string_view line, LegacyNotes* notes = nullptr);

// What became of reading a keyword text; true when it was read to its end.
struct LegacyTextRead {
  // kIoOk, or the I/O result of the open or of the read that failed part-way.
  int result = platform::kIoOk;

  explicit operator bool() const { return result == platform::kIoOk; }
};

// Applies the keyword text at path line by line to record, with line
// numbers on the notes.
LegacyTextRead ReadLegacyText(const std::string& path, ConfigRecord& record, LegacyNotes* notes = nullptr);

// A new record from the keyword text at path, as the editor builds one:
// every byte 0, the text applied, then the handle-length corrections.
LegacyTextRead BuildFromLegacyText(const std::string& path, ConfigRecord& record, LegacyNotes* notes = nullptr);

// How many lines the notes say were ignored.
int IgnoredLines(const LegacyNotes& notes);

// The two corrections of the handle lengths that every newly built record
// passes, in this order: a longest handle below the shortest or above 20
// becomes 12; then a shortest handle of 0 or above the longest becomes 1.
void CorrectHandleLengths(ConfigRecord& record);

}  // namespace config
