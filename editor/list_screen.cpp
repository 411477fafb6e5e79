#include "editor/list_screen.h"

#include <vector>

#include "base/text.h"
#include "config/record_fields.h"
#include "config/store.h"
#include "editor/help.h"
#include "kit/picklist.h"
#include "kit/screen.h"

namespace editor {
namespace {

constexpr std::uint16_t kListCapacity = 60, kListWidth = 80;
constexpr std::string_view kFooter = " Ins, Del, Enter ";

void BuildList(kit::PickList& list, const ListScreenParams& params, int in_use) {
  list.Init(kListCapacity, kListWidth);
  list.SetHelpKey(true);
  list.SetMargin(1);
  list.SetTitles(params.title, theme::kListCaption, kFooter, theme::kListCaption,
                 theme::kListBrackets);
  SetListWindow(list, params.window, theme::kList);
  list.SetInsDel(true);
  // Rows are texts from the record, which may hold any byte.
  list.SetColourCodes(false);
  if (in_use == 0) {
    list.AddItem("");  // the one blank row of an empty list
  } else {
    for (int i = 1; i <= in_use; ++i) list.AddItem(params.row_text(i));
  }
}

}  // namespace

// Entries 1 to in_use are the ones listed, and the list never leaves a gap
// among them: an entry after the first free one is neither listed nor
// touched, and the next Ins fills the gap. The entries behind the gap are
// then listed as a new visit would list them, so that an Ins after that
// goes after them and never clears one.
void ListScreen(const ListScreenParams& params) {
  const config::TableView& table = params.table;
  if (params.save_slot_on_entry) kit::SaveScreen(params.screen_slot);
  int in_use = config::LeadingInUse(table);
  for (bool deleted = true; deleted;) {
    deleted = false;
    kit::PickList list;
    BuildList(list, params, in_use);
    for (;;) {
      const int chosen = list.Run();
      if (list.HelpPressed()) {
        ShowHelp(params.help_topic);
      } else if (list.InsPressed()) {
        const int added = config::InsertEntry(table, in_use);
        if (added == 0) continue;
        in_use = added;
        if (params.edit(in_use, true)) {
          if (in_use == 1)
            list.SetItem(1, params.row_text(1));  // in place of the blank row
          else
            list.AddItem(params.row_text(in_use));
          for (const int behind = config::LeadingInUse(table, in_use); in_use < behind;)
            list.AddItem(params.row_text(++in_use));
        } else {
          --in_use;  // abandoned: the entry is left as its window left it, free
        }
      } else if (list.DelPressed()) {
        if (in_use == 0) continue;
        config::RemoveEntry(table, chosen, in_use);
        --in_use;
        config::ForceSavePrompt();
        deleted = true;
        break;
      } else if (chosen == 0) {
        break;
      } else if (in_use > 0) {
        params.edit(chosen, false);
        list.SetItem(static_cast<std::uint16_t>(chosen), params.row_text(chosen));
      }
    }
    list.Done();
  }
  kit::RestoreScreen(params.screen_slot);
}

std::string ActionRowWord(std::uint8_t action, std::string_view choices) {
  constexpr std::int16_t kWidth = 6;
  const std::vector<std::string_view> words = config::ChoiceWords(choices);
  const std::string_view word = action < words.size()    ? words[action]
                                : action == words.size() ? std::string_view("Off")
                                                         : words.front();
  return base::PadStr(word.substr(0, word.find(' ')), kWidth);
}

}  // namespace editor
