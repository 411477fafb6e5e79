// What is wrong with a configuration record or file, as values: the
// command line words them. Places are named as the document names them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/legacy_import.h"
#include "config/record.h"
#include "config/record_fields.h"

namespace config {

enum class Problem {
  CountAboveCapacity,  // value: the count; limit: the capacity
  CountNotInUse,       // value: the count; limit: the entries in use
  HiddenEntries,       // at an entry: value: the entries in use behind it
  TextTooLong,         // value: the length byte; limit: the capacity
  ControlByte,         // value: the byte; limit: its position, from 1
  NotAnAddress,        // value: the AddressFault; text: what its screen stores of it,
                       // limit: 1 when that differs
  StoredOtherwise,     // text: what its screen stores of it
  HostPath,            // a path as this machine names it; text: what its screen stores of it
  FirstAkaNotSite,     // the first site address; text: the site address General information sets there
  NotYesNo,            // value: the byte
  NotAChoice,          // value: the byte; text: the words, "|" between two
  NotAFlag,            // value: the group; limit: the mask
  UseridLength,        // value: the length; limit: the longest allowed
  UseridMinAboveMax,   // value: the shortest; limit: the longest
};

struct RecordProblem {
  Problem what;
  std::string where;  // "general.domain", "restricted_site.3.flag_override"
  long value = 0;
  long limit = 0;
  std::string text = {};

  bool operator==(const RecordProblem&) const = default;
};

// Every problem of record, in the order of the document.
std::vector<RecordProblem> CheckRecord(const ConfigRecord& record);

// A configuration file as --check finds it.
struct FileCheck {
  enum class Kind {
    Unreadable,  // open_result tells why
    Record,      // problems
    WrongSize,   // binary bytes of another size than a record: size
    KeywordText, // notes
  };
  Kind kind = Kind::Unreadable;
  int open_result = 0;
  std::int64_t size = 0;
  std::vector<RecordProblem> problems;
  LegacyNotes notes;

  bool Clean() const { return kind != Kind::WrongSize && problems.empty() && notes.empty(); }
};

// Reads the file at path as the editor would load it: a record when it has
// the record's size, otherwise a keyword text. Bytes of another size that
// hold a 0 byte, which no text does, are a record of the wrong size.
FileCheck CheckFile(const std::string& path);

}  // namespace config
