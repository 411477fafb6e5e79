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
  config::TableView table;  // the record's table and its capacity
  config::EntryClearing clearing;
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

}  // namespace editor
