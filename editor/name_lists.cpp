// The lists of bare names: ignored accounts, and the names allowed to send
// uuencoded files.
#include "config/entry_rules.h"
#include "config/store.h"
#include "editor/form_screen.h"
#include "editor/list_screen.h"
#include "editor/list_screens.h"
#include "editor/screen_slots.h"
#include "base/text.h"

namespace editor {
namespace {

struct NameList {
  config::TableView table;
  std::string_view title;
  std::string_view help_topic;
};

// A kind other than EncodedFilePermissions gives the ignored accounts. NameAt and EditNameEntry
// choose by the same test, so rows, edits and table agree.
NameList ListOf(NameListKind kind) {
  auto& c = config::TheConfig;
  if (kind == NameListKind::EncodedFilePermissions)
    return {config::ViewOf(c.EncodedFilePermissions), " Encoded File Permissions ", "A"};
  return {config::ViewOf(c.IgnoredAccounts), " Ignored Accounts ", "I"};
}

// Entries count from 1 and the array from 0, so entry 1 is element 0. The reference leads into
// TheConfig itself: what is written through it changes the record, not a copy.
base::ShortStr<35>& NameAt(int index, NameListKind kind) {
  auto& c = config::TheConfig;
  return kind == NameListKind::EncodedFilePermissions ? c.EncodedFilePermissions[index - 1]
                                                      : c.IgnoredAccounts[index - 1];
}

}  // namespace

void EditNameList(NameListKind kind) {
  const NameList list = ListOf(kind);
  // The lambdas carry kind because ListScreen hands its callbacks only an index. With
  // save_slot_on_entry the screen is saved before the list is drawn, and the same slot is restored
  // on leaving.
  ListScreen({.table = list.table,
              .title = list.title,
              .window = {20, 5, 60, 20},
              .row_text = [kind](int index) { return "  " + NameAt(index, kind).Str(); },
              .edit = [kind](int index, bool is_new) { return EditNameEntry(index, is_new, kind); },
              .help_topic = list.help_topic,
              .screen_slot = slot::kNotice,
              .save_slot_on_entry = true});
}

// One field, opened at once; F1 does nothing here.
bool EditNameEntry(int index, bool is_new, NameListKind kind) {
  base::ShortStr<35>& name = NameAt(index, kind);
  const FormField fields[] = {
      {.label = "Name ", .column = 3, .row = 2, .width = 35, .value = kit::Bind(name)},
  };
  RunForm({.title = " Edit ", .corners = {8, 17, 55, 21}, .mode = FormMode::FirstFieldOnly},
          fields);

  // The table is looked up by name, so this must name the array NameAt took the entry from;
  // otherwise the same index would be closed in the other list.
  const std::string_view table = kind == NameListKind::EncodedFilePermissions ? "EncodedFilePermissions"
                                                                             : "IgnoredAccounts";
  return config::CloseEntry(config::TheConfig, config::TableNamed(table), index, is_new);
}

}  // namespace editor
