// Restricted sites: Internet sites that a user may write to only with a
// flag, and the flag that overrides the restriction for one site.
#include "config/entry_rules.h"
#include "config/flags.h"
#include "config/store.h"
#include "editor/form_screen.h"
#include "editor/list_screen.h"
#include "editor/list_screens.h"
#include "editor/screen_slots.h"
#include "base/text.h"

namespace editor {
namespace {

// Entry 1 is element 0; an index of 0 would fall before the array.
config::RestrictedSite& SiteAt(int index) { return config::TheConfig.RestrictedSites[index - 1]; }

}  // namespace

void EditRestrictedSites() {
  ListScreen({.table = config::ViewOf(config::TheConfig.RestrictedSites),
              .title = " Restricted Sites ",
              .window = {18, 5, 62, 20},
              .row_text = RestrictedSiteRowText,
              .edit = EditRestrictedSite,
              .help_topic = "RS",
              .screen_slot = slot::kMainScreen});
}

std::string RestrictedSiteRowText(int index) {
  const config::RestrictedSite& site = SiteAt(index);
  // Padding the site to 35 characters, the width of its form field, starts the flag at the same
  // place in each row: after 2 + 35 + 2 characters, at the 40th.
  return "  " + base::PadStr(site.Site.View(), 35) + "  " +
         config::FormatFlagSpec(site.FlagGroup, site.FlagMask);
}

bool EditRestrictedSite(int index, bool is_new) {
  config::RestrictedSite& site = SiteAt(index);
  // The record keeps the flag as a group and a mask, while the form edits text. The field is
  // therefore bound to this local copy, and the pair is set from it after RunForm returns.
  base::ShortStr<10> flag{};
  flag.Set(config::FlagFieldText(site.FlagGroup, site.FlagMask));

  static constexpr FormText kHint[] = {{23, 3, theme::kFormNote, "(Flags valid from A1 to B8)"}};
  const FormField fields[] = {
      {.label = "Restrict      ", .column = 3, .row = 2, .width = 35, .value = kit::Bind(site.Site)},
      {.label = "Flag override ", .column = 3, .row = 3, .width = 2, .value = kit::Bind(flag),
       .typed_as = &site.FlagGroup},
  };
  RunForm({.title = " Edit ", .corners = {4, 16, 60, 21}, .help_topic = "RTE", .texts = kHint},
          fields);

  // The text goes back into the record before CloseEntry, so that the entry is complete when it is
  // closed. The site needs no such step, as its field is bound to the record.
  const config::FlagSpec parsed = config::ParseFlagSpec(flag.View());  // "No" is no flag
  site.FlagGroup = parsed.group;
  site.FlagMask = parsed.mask;
  return config::CloseEntry(config::TheConfig, config::TableNamed("RestrictedSites"), index, is_new);
}

}  // namespace editor
