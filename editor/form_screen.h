// The form procedure every editing screen shares: a Window in the editor's
// form style, the screen's fields, help on F1, closed with Esc. A screen
// describes itself with a FormLayout and a list of FormFields, written with
// designated initialisers so that each row names what it sets:
//
//   {.label = "Domain         ", .column = 3, .row = 2, .width = 43, .value = Bind(c.Domain)}
//
// How a field takes what is typed (its edit kind, its edit length and its
// exit procedure) is the record's field table's (config/record_fields.h),
// for the field it is bound to: the text form stores a value by the same
// rules.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "editor/field_checks.h"
#include "editor/theme.h"
#include "kit/forms.h"

namespace editor {

struct FormField {
  std::string_view label;
  std::uint8_t column = 0, row = 0;  // inside the frame, from 1
  kit::FieldType type = kit::FieldType::Text;
  // Most characters typed, and the value's columns. A length 0 is the
  // field table's edit length of the field, or the capacity of the text it
  // is bound to; for the other types, both 0 take the type's default.
  std::uint8_t length = 0, width = 0;
  kit::FieldRef value;
  // A working copy (a flag's text) is typed as the record's field that
  // begins at typed_as, which it stands for.
  const void* typed_as = nullptr;
  // A choice field's words, "|" between them. The form numbers its lists
  // for the kit's ToggleTable from 1, in the order of their first field; two
  // fields with the same words share one list, and a form has ten at most.
  std::string_view choices = {};
  std::int32_t minimum = 0, maximum = 0;  // a number's range; both 0: the type's
  // On a remapping row, where the field carries the operator after its
  // exit procedure's rule.
  Jump jump = Jump::None;
  // Defined with Window::DefShort: edit kind and range from the type (so
  // never a choice field, whose range is the number of its list).
  bool short_form = false;
};

struct FormText {
  std::uint8_t column, row, colour;
  std::string_view text;
};

// How the operator works the form: moving between fields until Esc, or
// straight into the first field and out when it is left.
enum class FormMode { Navigate, FirstFieldOnly };

struct FormLayout {
  std::string_view title;
  Corners corners;
  std::string_view help_topic = {};  // empty: F1 does nothing
  std::string_view separator = ": ";
  std::span<const FormText> texts = {};
  FormMode mode = FormMode::Navigate;
};

// Runs the form until Esc, showing its help topic on every F1.
void RunForm(const FormLayout& layout, std::span<const FormField> fields);

}  // namespace editor
