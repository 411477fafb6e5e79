// FidoNet addresses as the editor's address fields take them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace config {

// Keeps only the characters an address is made of: "." "/" "0"-"9" ":".
std::string FilterAddressChars(std::string_view typed);

// Completes a filtered, non-empty address into zone:net/node[.point]:
// repeated separators are dropped, a trailing ".0" or "." removed, and the
// missing leading parts taken from reference (the site's own address;
// "1:1/1" when that lacks a "/" or a ":").
std::string CompleteAddress(std::string_view filtered, std::string_view reference);

// What an address field makes of text when it is left: the address
// characters, completed from reference and cut to capacity; empty when
// text holds none of them.
std::string NormalisedAddress(std::string_view text, std::string_view reference, std::size_t capacity);

// Why a text is not a whole address zone:net/node or zone:net/node.point,
// each part a number.
enum class AddressFault {
  None,            // it is one
  OtherCharacter,  // a character other than the digits and ":" "/" "."
  Repeated,        // a ":", "/" or "." twice
  OutOfOrder,      // the "/" before the ":", or the "." before the "/"
  NoZone,
  NoNet,
  NoNode,
  NoPoint,         // a "." with no number after it
};
AddressFault FaultOf(std::string_view address);

}  // namespace config
