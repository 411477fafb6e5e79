// The one list editor behind every table edited entry by entry: a pick
// list with a row per entry in use, Ins to add an entry through its edit
// window, Del to remove the highlighted one, Enter to edit it, F1 for help
// and Esc to leave. A screen hands it the parameters below.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "config/table.h"
#include "editor/theme.h"

namespace editor {

struct ListScreenParams {
  // The record's table and its capacity; how Ins clears a new entry is the
  // table's (config::InsertEntry).
  config::TableView table;
  std::string_view title;
  Corners window;
  // The row of entry index (from 1).
  std::function<std::string(int index)> row_text;
  // Edits entry index, new or in use already; true when it is in use
  // afterwards. A new entry that is not in use afterwards is abandoned, and
  // the window leaves it free (its first text empty); an entry in use stays
  // in use, whatever its window returns.
  std::function<bool(int index, bool is_new)> edit;
  std::string_view help_topic;
  // Restored on leaving; saved on entry too when save_slot_on_entry.
  std::uint8_t screen_slot;
  bool save_slot_on_entry = false;
};

void ListScreen(const ListScreenParams& params);

// The word of an action byte in a row, six characters: the first word of its
// choice in choices ("Reply and forward" gives "Reply "), "Off" for the value
// one past the last choice (no edit window gives it, a record may hold it),
// and the first choice's word for any other value.
std::string ActionRowWord(std::uint8_t action, std::string_view choices);

}  // namespace editor
