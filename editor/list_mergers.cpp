// Mailing list mergers: list mail recognised by a trigger on its To or
// From address, stored under a base name, with outbound mail allowed or
// restricted.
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

config::ListMerger& MergerAt(int index) { return config::TheConfig.ListMergers[index - 1]; }

// Five characters each.
std::string_view MatchWord(std::uint8_t match_on) {
  switch (match_on) {
    case 0: return "To   ";
    case 1: return "From ";
    default: return "Off  ";
  }
}

constexpr char kRestrictedMarker = '\x1A';  // a right arrow
constexpr char kAllowedMarker = '\x1D';     // a left-right arrow

}  // namespace

void EditListMergers() {
  ListScreen({.table = config::ViewOf(config::TheConfig.ListMergers),
              .title = " Merge Definitions ",
              .window = {14, 5, 67, 20},
              .row_text = MergerRowText,
              .edit = EditListMerger,
              .help_topic = "M",
              .screen_slot = slot::kAdvancedMenu});
}

// The trigger holds 35 characters, so the text before the marker (at most
// 44) is never cut.
std::string MergerRowText(int index) {
  const config::ListMerger& merger = MergerAt(index);
  const std::string text = "  " + std::string(MatchWord(merger.MatchOn)) + ": " +
                           std::string(merger.Trigger.View());
  return base::PadStr(text, 49) + " " + (merger.Outbound != 0 ? kRestrictedMarker : kAllowedMarker);
}

// New and existing entries are edited alike.
bool EditListMerger(int index, bool is_new) {
  config::ListMerger& merger = MergerAt(index);
  const FormField fields[] = {
      {.label = "Trigger  ", .column = 3, .row = 2, .width = 35, .value = kit::Bind(merger.Trigger)},
      // A branch from the trigger's line: what the trigger is matched on.
      {.label = " \xC0\xC4\xC4 on  ", .column = 3, .row = 3, .type = kit::FieldType::Choice,
       .length = 20, .width = 20, .value = kit::Bind(merger.MatchOn),
       .choices = config::kMergerMatchWords},
      {.label = "Basename ", .column = 3, .row = 5, .width = 35, .value = kit::Bind(merger.Basename)},
      {.label = "Outbound ", .column = 3, .row = 6, .type = kit::FieldType::Choice, .length = 20,
       .width = 20, .value = kit::Bind(merger.Outbound), .choices = config::kMergerOutboundWords},
  };
  RunForm({.title = " Edit ", .corners = {5, 13, 56, 21}, .help_topic = "ME"}, fields);

  return config::CloseEntry(config::TheConfig, config::TableNamed("ListMergers"), index, is_new);
}

}  // namespace editor
