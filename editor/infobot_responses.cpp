// Infobot responses: mail to a trigger mailbox answered with a file, a
// forwarded reply or the output of a program.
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

// Entries count from 1 here, so index 1 is array element 0. The index is not checked, and the
// reference leads into the record itself, so writing through it changes the configuration.
config::InfobotResponse& ResponseAt(int index) {
  return config::TheConfig.InfobotResponses[index - 1];
}

}  // namespace

void EditInfobotResponses() {
  ListScreen({.table = config::ViewOf(config::TheConfig.InfobotResponses),
              .title = " Infobot Response System ",
              .window = {8, 5, 73, 20},
              .row_text = InfobotRowText,
              .edit = EditInfobotResponse,
              .help_topic = "IRS",
              .screen_slot = slot::kMainScreen});
}

// The trigger is padded to 25 columns so that the action word starts at the same place on each row
// whose trigger fits. The subject is not listed and shows only in the edit form.
std::string InfobotRowText(int index) {
  const config::InfobotResponse& response = ResponseAt(index);
  return "  " + base::PadStr(response.Trigger.View(), 25) + "  " +
         ActionRowWord(response.Action, config::kInfobotActionWords) + "  " +
         base::PadStr(response.File.View(), 25);
}

// New and existing entries are edited alike.
bool EditInfobotResponse(int index, bool is_new) {
  // The fields below write into this entry while the form is open, before CloseEntry has seen it.
  config::InfobotResponse& response = ResponseAt(index);
  const FormField fields[] = {
      {.label = "Trigger ", .column = 3, .row = 2, .width = 35, .value = kit::Bind(response.Trigger)},
      {.label = "Type    ", .column = 3, .row = 3, .type = kit::FieldType::Choice, .length = 20,
       .width = 20, .value = kit::Bind(response.Action),
       .choices = config::kInfobotActionWords},
      {.label = "File    ", .column = 3, .row = 4, .width = 41, .value = kit::Bind(response.File)},
      {.label = "Subject ", .column = 3, .row = 5, .width = 35, .value = kit::Bind(response.Subject),
       .short_form = true},
  };
  RunForm({.title = " Edit ", .corners = {4, 14, 60, 21}, .help_topic = "RPE"}, fields);

  // Runs after the form so that it gets the finished entry. This is the one place where is_new
  // matters, and the result goes back to the list screen as this function's own.
  return config::CloseEntry(config::TheConfig, config::TableNamed("InfobotResponses"), index, is_new);
}

}  // namespace editor
