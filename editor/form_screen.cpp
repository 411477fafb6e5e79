#include "editor/form_screen.h"

#include <algorithm>
#include <vector>

#include "config/store.h"
#include "config/table.h"
#include "editor/help.h"

namespace editor {
namespace {

// Installs the choice lists of the fields, numbered from 1 in the order of
// their first field, and gives each field's list number (0 for a field that
// is no choice).
std::vector<std::uint8_t> InstallChoiceLists(std::span<const FormField> fields) {
  std::vector<std::string_view> lists;
  std::vector<std::uint8_t> numbers;
  numbers.reserve(fields.size());
  for (const FormField& f : fields) {
    if (f.type != kit::FieldType::Choice) {
      numbers.push_back(0);
      continue;
    }
    auto list = std::find(lists.begin(), lists.end(), f.choices);
    if (list == lists.end()) {
      lists.push_back(f.choices);
      list = lists.end() - 1;
      // An eleventh list is a fatal error of the kit's, so the number fits.
      kit::Window::SetToggle(static_cast<std::uint8_t>(lists.size()), f.choices);
    }
    numbers.push_back(static_cast<std::uint8_t>(list - lists.begin() + 1));
  }
  return numbers;
}

// How the field is typed: as the field table says of the record's field
// it is bound to, or stands for.
config::Typing TypingOf(const FormField& f) {
  const void* field = f.typed_as != nullptr ? f.typed_as : f.value.Address();
  const config::RecordField* bound = config::FieldAt(config::TheConfig, field);
  return bound != nullptr ? bound->typing : config::Typing{};
}

// A field without a length of its own takes the field table's edit length,
// and a text as many characters as its variable holds.
std::uint8_t EditLength(const FormField& f, const config::Typing& typing) {
  if (f.length != 0) return f.length;
  if (typing.length != 0 && f.type != kit::FieldType::Choice) return typing.length;
  return f.type == kit::FieldType::Text ? static_cast<std::uint8_t>(f.value.Capacity()) : 0;
}

}  // namespace

void RunForm(const FormLayout& layout, std::span<const FormField> fields) {
  constexpr FormStyle style = theme::kForm;
  kit::Window form;
  form.Init();
  form.SetHelpKey(!layout.help_topic.empty());
  form.SetTitles(layout.title, style.title, "", style.title, style.bracket_frame);
  const std::vector<std::uint8_t> choice_lists = InstallChoiceLists(fields);
  const Corners& at = layout.corners;
  form.Open(at.x1, at.y1, at.x2, at.y2, style.window, style.frame);
  form.SetColours(style.label, style.value, style.current_label, style.editing);
  form.SetSeparator(layout.separator);
  for (const FormText& text : layout.texts) form.WriteAt(text.column, text.row, text.colour, text.text);
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FormField& f = fields[i];
    if (f.short_form) {
      form.DefShort(f.label, f.column, f.row, f.type, f.width, f.value);
    } else {
      const bool choice = f.type == kit::FieldType::Choice;
      const config::Typing typing = TypingOf(f);
      form.Def(f.label, f.column, f.row, f.type, kit::Align::Left, EditLength(f, typing), f.width, typing.kind,
               f.value, choice ? choice_lists[i] : f.minimum, choice ? 0 : f.maximum,
               ExitProcedure(typing.exit, f.jump));
    }
  }
  if (layout.mode == FormMode::FirstFieldOnly) {
    form.EditField(1);
  } else {
    while (form.Edit() == kit::FormEnd::Help) ShowHelp(layout.help_topic);
  }
  form.Done();
}

}  // namespace editor
