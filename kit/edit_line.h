// The one-line field editor behind every editable field of the forms, and
// the kinds that filter and change what it takes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/edit_kinds.h"
#include "platform/mouse.h"

namespace kit {

// How EditLine filters and changes typed characters (base/edit_kinds.h).
using FieldKind = base::FieldKind;

// Edits text in place on the current row from the cursor, over width
// columns, accepting at most max_len characters. True when Enter ended it,
// false for Esc; text receives the final value in both cases.
//
// A click on the field puts the cursor at its column. A click off it ends
// the edit as Enter does (where Enter would), and is stored in
// *ending_click when that is given, for the caller to act on; the right
// button is Esc. The wheel and the second click of a double click do
// nothing.
bool EditLine(std::string& text, std::uint8_t max_len, std::uint8_t width,
              std::uint8_t normal_attr, std::uint8_t edit_attr, FieldKind kind,
              std::optional<platform::MouseEvent>* ending_click = nullptr);

}  // namespace kit
