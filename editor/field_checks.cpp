/*
 * Finishes a form field when the operator leaves it, by rewriting its text or by queueing
 * keystrokes for the form. RunForm asks ExitProcedure for the procedure that fits a field's rule
 * and jump, and defines the field with it. The procedures take no arguments: they work on
 * whichever field the kit's shared FieldText, FieldValue and FieldDone stand for at that moment.
 */
#include "editor/field_checks.h"

#include <cstdlib>

#include "config/address.h"
#include "config/field_rules.h"
#include "config/store.h"
#include "kit/keyboard.h"
#include "platform/keys.h"

namespace editor {

void NormaliseAddress() {
  kit::FieldDone = true;
  // Stored first: for the site address field itself the reference, read
  // after the store, is the text just typed.
  kit::StoreFieldText(config::FilterAddressChars(kit::FieldText()));
  // FieldText is read again here, so the rule gets the filtered text and not the raw typing.
  kit::StoreFieldText(config::AfterExitRule(config::ExitRule::NormaliseAddress, kit::FieldText(),
                                            config::TheConfig.SiteAddress.View(), kit::FieldValue.Capacity()));
}

void NormaliseFlagField() {
  kit::FieldDone = true;
  kit::StoreFieldText(config::AfterExitRule(config::ExitRule::NormaliseFlag, kit::FieldText(), {},
                                            kit::FieldValue.Capacity()));
}

void CutAtSign() {
  kit::FieldDone = true;
  kit::StoreFieldText(
      config::AfterExitRule(config::ExitRule::CutAtSign, kit::FieldText(), {}, kit::FieldValue.Capacity()));
}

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

// Rule and jump together pick one procedure: NormaliseAddress with Back gives
// NormaliseAndJumpBack, while CutAtSign with Back leaves the switch and aborts. A new rule needs a
// case under Jump::None, or its fields end the program while their form is being built.
kit::ExitProc ExitProcedure(config::ExitRule rule, Jump jump) {
  using config::ExitRule;
  switch (jump) {
    case Jump::None:
      switch (rule) {
        case ExitRule::None: return nullptr;
        case ExitRule::NormaliseAddress: return NormaliseAddress;
        case ExitRule::NormaliseFlag: return NormaliseFlagField;
        case ExitRule::CutAtSign: return CutAtSign;
      }
      break;
    case Jump::ToTarget:
      if (rule == ExitRule::None) return JumpToTarget;
      if (rule == ExitRule::NormaliseAddress) return NormaliseAndJumpToTarget;
      break;
    case Jump::Back:
      if (rule == ExitRule::None) return JumpBack;
      if (rule == ExitRule::NormaliseAddress) return NormaliseAndJumpBack;
      break;
  }
  std::abort();  // a remapping row of another rule: no procedure does both
}

}  // namespace editor
