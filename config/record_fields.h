// Every field of the configuration record as data: where it lies, how big
// it is, and whether an editing screen changes it. Tables appear once per
// field of their entry type, with the entries a screen shows.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace config {

// How the editor changes a field.
enum class EditedBy {
  None,       // reserved bytes, count bytes, the revision: no screen
  Field,      // a form field bound to it
  FlagField,  // a flag field (B3 or No) whose text is parsed into it
};

struct RecordField {
  std::string_view name;
  std::size_t offset;  // of the field in the first entry of a table
  std::size_t size;
  EditedBy edited_by;
  // A table's entries: how many there are, the first and last that a
  // screen shows (from 1), and the bytes from one entry to the next. A
  // single field is entry 1 of 1.
  int entries = 1;
  int first_entry = 1, last_entry = 1;
  std::size_t stride = 0;
  // A flag field's companion: a field bound on the same screen, which tells
  // the screen that edits the flag.
  std::string_view companion = {};
};

std::span<const RecordField> RecordFields();

}  // namespace config
