// What a field's screen stores of a value typed into it, as pure functions
// of the record's field table: the editor's exit procedures, the text form
// and the record check all take their rules from here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "config/record.h"
#include "config/record_fields.h"

namespace config {

// What the exit procedure rule makes of text in a field of capacity
// characters. reference completes an address.
std::string AfterExitRule(ExitRule rule, std::string_view text, std::string_view reference, std::size_t capacity);

// The text before the first "@" (all of it when there is none).
std::string BeforeAtSign(std::string_view text);

// What field's screen stores of typed, typed into the empty field and
// left with Enter: the edit stores each character through the field's edit
// kind, no more than its edit length, cut to the field's capacity; then the
// exit procedure stores its rule's text over it, cut once more.
// site_address is the record's site address as it stands, from which an
// address is completed; the site address field completes itself from what
// is typed into it.
struct ScreenStores {
  std::string edited;  // what the edit stores
  std::string stored;  // what the exit procedure leaves; the edited text behind it where it is shorter
};
ScreenStores StoresByScreen(const RecordField& field, std::string_view typed, std::string_view site_address);
// Its last text.
std::string StoredByScreen(const RecordField& field, std::string_view typed, std::string_view site_address);

// Whether text of a path field is a path as this machine names it ("/srv/
// norvane/NORVANE.LOG", as the defaults write the log file), not as the
// gateway does under DOS.
bool IsHostPath(const RecordField& field, std::string_view text);

// The first site address is the site address: General information sets it
// on closing, the text form when it changes the site address.
void SetFirstSiteAka(ConfigRecord& record);

// The characters a text of field holds, the flag text of a flag.
std::size_t TypedCapacity(const RecordField& field);

}  // namespace config
