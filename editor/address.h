// FidoNet addresses as typed into the editor's address fields.
#pragma once

#include <string>
#include <string_view>

namespace editor {

// Keeps only the characters an address is made of: "." "/" "0"-"9" ":".
std::string FilterAddressChars(std::string_view typed);

// Completes a filtered, non-empty address into zone:net/node[.point]:
// repeated separators are dropped, a trailing ".0" or "." removed, and the
// missing leading parts taken from reference (the site's own address;
// "1:1/1" when that lacks a "/" or a ":").
std::string CompleteAddress(std::string_view filtered, std::string_view reference);

}  // namespace editor
