// Exit procedures that the editor's forms attach to their fields. Each
// accepts the field (FieldDone) first, then normalises the bound text or
// queues keystrokes that carry the operator on to the next field.
#pragma once

#include <cstdint>
#include <string>

namespace editor {

// A flag as its text field shows it: canonical, such as B3, or "No".
std::string FlagFieldText(std::uint8_t group, std::uint8_t mask);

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

}  // namespace editor
