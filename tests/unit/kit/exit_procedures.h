// Field exit procedures of the kind the editor's screens have, for the form
// tests: one that normalises the value, and the pair that carries the
// operator across a grid row by stuffed keys.
#pragma once

#include "kit/forms.h"
#include "kit/keyboard.h"
#include "base/text.h"
#include "platform/keys.h"

namespace kit_test {

// Accepts the field, its text raised and an "!" added.
inline void UpperCaseExit() {
  kit::FieldDone = true;
  kit::StoreFieldText(base::UpperStr(kit::FieldText()) + "!");
}

// Accepts the field and goes on into the field to its right.
inline void JumpRightAndEdit() {
  kit::FieldDone = true;
  kit::StuffKey(platform::key::Right);
  kit::StuffKey(platform::key::Enter);
}

// Accepts the field and moves back to the field on its left.
inline void JumpLeft() {
  kit::FieldDone = true;
  kit::StuffKey(platform::key::Left);
}

}  // namespace kit_test
