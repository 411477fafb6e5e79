/*
 * Exit procedures that work on the kit's current field through its shared state: FieldDone, the
 * field text and the key queue. They take no arguments, so they mean something only while a form
 * is leaving a field.
 */
#include "editor/field_checks.h"

#include <string>

#include "config/address.h"
#include "config/flags.h"
#include "config/store.h"
#include "kit/forms.h"
#include "kit/keyboard.h"
#include "platform/keys.h"

namespace editor {

// Text with no usable address characters is stored as empty and stays so; it is not completed from
// the site address.
void NormaliseAddress() {
  kit::FieldDone = true;
  const std::string filtered = config::FilterAddressChars(kit::FieldText());
  kit::StoreFieldText(filtered);
  if (filtered.empty()) return;
  // Read after the store: for the site address field itself the reference
  // is the text just typed.
  kit::StoreFieldText(config::CompleteAddress(filtered, config::TheConfig.SiteAddress.View()));
}

std::string FlagFieldText(std::uint8_t group, std::uint8_t mask) {
  const std::string text = config::FormatFlagSpec(group, mask);
  return text.empty() ? "No" : text;
}

void NormaliseFlagField() {
  kit::FieldDone = true;
  const config::FlagSpec flag = config::ParseFlagSpec(kit::FieldText());
  kit::StoreFieldText(FlagFieldText(flag.group, flag.mask));
}

void CutAtSign() {
  kit::FieldDone = true;
  const std::string text = kit::FieldText();
  const std::size_t at = text.find('@');
  if (at != std::string::npos) kit::StoreFieldText(text.substr(0, at));
}

// The keys are queued, not acted on here, and their order matters: Right selects the target, then
// Enter opens it.
void JumpToTarget() {
  kit::FieldDone = true;
  kit::StuffKey(platform::key::Right);
  kit::StuffKey(platform::key::Enter);
}

void JumpBack() {
  kit::FieldDone = true;
  kit::StuffKey(platform::key::Left);
}

void NormaliseAndJumpToTarget() {
  NormaliseAddress();
  JumpToTarget();
}

void NormaliseAndJumpBack() {
  NormaliseAddress();
  JumpBack();
}

}  // namespace editor
