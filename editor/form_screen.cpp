#include "editor/form_screen.h"

#include "editor/help.h"

namespace editor {
namespace {

// The colours and frame of every form of the editor.
constexpr std::uint8_t kWindowColour = 15;
constexpr std::uint8_t kFrameType = 1;
constexpr std::uint8_t kTitleColour = 11;
constexpr std::uint8_t kBracketFrame = 4;
constexpr std::uint8_t kLabelColour = 3;
constexpr std::uint8_t kValueColour = 7;
constexpr std::uint8_t kCurrentLabelColour = 11;
constexpr std::uint8_t kEditingColour = 3;
constexpr std::uint8_t kAlignLeft = 1;

}  // namespace

void RunForm(const FormLayout& layout, std::span<const FormField> fields) {
  kit::Window form;
  form.Init();
  form.SetHelpKey(!layout.help_topic.empty());
  form.SetTitles(layout.title, kTitleColour, "", 0, kBracketFrame);
  for (const FormToggle& toggle : layout.toggles) kit::Window::SetToggle(toggle.list, toggle.choices);
  form.Open(layout.x1, layout.y1, layout.x2, layout.y2, kWindowColour, kFrameType);
  form.SetColours(kLabelColour, kValueColour, kCurrentLabelColour, kEditingColour);
  form.SetSeparator(layout.separator);
  for (const FormText& text : layout.texts) form.WriteAt(text.column, text.row, text.colour, text.text);
  for (const FormField& f : fields) {
    if (f.short_form)
      form.DefShort(f.label, f.column, f.row, f.type, f.width, f.value);
    else
      form.Def(f.label, f.column, f.row, f.type, kAlignLeft, f.edit_length, f.width, f.edit_kind,
               f.value, f.minimum, f.maximum, f.exit_proc);
  }
  while (form.Edit() == 2) ShowHelp(layout.help_topic);
  form.Done();
}

}  // namespace editor
