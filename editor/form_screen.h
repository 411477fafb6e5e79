// The form procedure every editing screen shares: a Window with the
// editor's colours, the screen's fields, help on F1, closed with Esc. A
// screen describes itself with a FormLayout and a list of FormFields.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "kit/forms.h"

namespace editor {

struct FormField {
  std::string_view label;
  std::uint8_t column, row;
  kit::FieldType type;
  std::uint8_t edit_length, width;  // 0, 0 for the type's default width
  kit::FieldKind edit_kind;
  kit::FieldRef value;
  std::int32_t minimum = 0, maximum = 0;  // 0, 0 for the type's default range
  kit::ExitProc exit_proc = nullptr;
  // Defined with Window::DefShort: edit kind and range from the type.
  bool short_form = false;
};

struct FormText {
  std::uint8_t column, row, colour;
  std::string_view text;
};

struct FormToggle {
  std::uint8_t list;
  std::string_view choices;
};

struct FormLayout {
  std::string_view title;
  std::uint8_t x1, y1, x2, y2;
  std::string_view help_topic;  // empty: F1 does nothing
  std::string_view separator = ": ";
  std::span<const FormToggle> toggles = {};
  std::span<const FormText> texts = {};
};

// Runs the form until Esc, showing its help topic on every F1.
void RunForm(const FormLayout& layout, std::span<const FormField> fields);

}  // namespace editor
