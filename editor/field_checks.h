// Exit procedures that the editor's forms attach to their fields. Each
// accepts the field (FieldDone) first, then stores what the field's rule
// (config/field_rules.h) makes of the bound text, or queues keystrokes
// that carry the operator on to the next field.
#pragma once

#include <cstdint>

#include "config/record_fields.h"
#include "kit/forms.h"

namespace editor {

// Completes the typed text into a FidoNet address from the site address.
void NormaliseAddress();
// Turns the text into a canonical flag such as B3, or "No".
void NormaliseFlagField();
// Keeps a mailbox name: the text before its first "@".
void CutAtSign();
// Right then Enter: edit the field to the right (a remapping's target).
void JumpToTarget();
// Left: back to the source field of the row.
void JumpBack();
void NormaliseAndJumpToTarget();
void NormaliseAndJumpBack();

// Where a field of a remapping row carries the operator once it is left.
enum class Jump : std::uint8_t { None, ToTarget, Back };

// The exit procedure of a field whose rule is rule, then jump; nullptr for
// none. A jump goes only with no rule or with an address.
kit::ExitProc ExitProcedure(config::ExitRule rule, Jump jump = Jump::None);

}  // namespace editor
