// Table definitions: named tables of the gateway, each a file it returns,
// forwards or runs.
#include "config/entry_rules.h"
#include "config/record_fields.h"
#include "config/store.h"
#include "editor/form_screen.h"
#include "editor/list_screen.h"
#include "editor/list_screens.h"
#include "editor/screen_slots.h"
#include "base/text.h"

namespace editor {
namespace {

// Entries are counted from 1, the array from 0: index 1 is Tables[0], and an index of 0 would
// point before the array. The reference leads into TheConfig itself.
config::TableDef& TableAt(int index) { return config::TheConfig.Tables[index - 1]; }

}  // namespace

void EditTables() {
  ListScreen({.table = config::ViewOf(config::TheConfig.Tables),
              .title = " Table Definitions ",
              .window = {14, 5, 67, 20},
              .row_text = TableRowText,
              .edit = EditTableDef,
              .help_topic = "T",
              .screen_slot = slot::kAdvancedMenu});
}

std::string TableRowText(int index) {
  const config::TableDef& table = TableAt(index);
  return "  " + base::PadStr(table.Name.View(), 8) + "  " +
         ActionRowWord(table.Action, config::kTableActionWords) + "  " +
         base::PadStr(table.File.View(), 30);
}

// New and existing entries are edited alike.
bool EditTableDef(int index, bool is_new) {
  config::TableDef& table = TableAt(index);
  // The fields are bound to the entry's own members, with no copy between to go back to: what the
  // form stores is in TheConfig before CloseEntry gets the entry.
  const FormField fields[] = {
      {.label = "Table ", .column = 3, .row = 2, .width = 8, .value = kit::Bind(table.Name)},
      {.label = "Type  ", .column = 3, .row = 3, .type = kit::FieldType::Choice, .length = 20,
       .width = 20, .value = kit::Bind(table.Action),
       .choices = config::kTableActionWords},
      {.label = "File  ", .column = 3, .row = 4, .width = 41, .value = kit::Bind(table.File)},
  };
  RunForm({.title = " Edit ", .corners = {4, 15, 58, 21}, .help_topic = "TE"}, fields);

  // Must come after the form, for it works on the entry as the form left it. is_new counts only
  // here, and the result goes back to the caller.
  return config::CloseEntry(config::TheConfig, config::TableNamed("Tables"), index, is_new);
}

}  // namespace editor
