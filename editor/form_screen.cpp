#include "editor/form_screen.h"

#include "editor/help.h"

namespace editor {

void RunForm(const FormLayout& layout, std::span<const FormField> fields) {
  constexpr FormStyle style = theme::kForm;
  kit::Window form;
  form.Init();
  form.SetHelpKey(!layout.help_topic.empty());
  form.SetTitles(layout.title, style.title, "", 0, style.bracket_frame);
  for (const FormToggle& toggle : layout.toggles) kit::Window::SetToggle(toggle.list, toggle.choices);
  const Corners& at = layout.corners;
  form.Open(at.x1, at.y1, at.x2, at.y2, style.window, style.frame);
  form.SetColours(style.label, style.value, style.current_label, style.editing);
  form.SetSeparator(layout.separator);
  for (const FormText& text : layout.texts) form.WriteAt(text.column, text.row, text.colour, text.text);
  for (const FormField& f : fields) {
    if (f.short_form) {
      form.DefShort(f.label, f.column, f.row, f.type, f.width, f.value);
    } else {
      const bool choice = f.type == kit::FieldType::Choice;
      form.Def(f.label, f.column, f.row, f.type, kit::Align::Left, f.length, f.width, f.kind,
               f.value, choice ? f.choices : f.minimum, choice ? 0 : f.maximum, f.exit);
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
