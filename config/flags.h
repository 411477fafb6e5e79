// A flag setting of the user base: a group byte (1 to 4 for A to D) and a
// mask byte with one bit set (digit d stands for 2 to the power d - 1).
// 0 in either byte means no flag.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace config {

struct FlagSpec {
  std::uint8_t group = 0;
  std::uint8_t mask = 0;

  bool operator==(const FlagSpec&) const = default;
};

// The letter (either case) gives the group and the digit the mask, each on
// its own: a bad digit keeps a good letter. Text shorter than two
// characters gives no flag; characters after the second are ignored.
FlagSpec ParseFlagSpec(std::string_view text);

// Letter and digit ("?" for a mask that is not a single bit), or the empty
// text when the group is not 1 to 4 or the mask is 0.
std::string FormatFlagSpec(std::uint8_t group, std::uint8_t mask);

// Whether the two bytes are what a gateway reads as a flag: none (both 0),
// or a group 1 to 4 with a single bit of the mask.
bool IsFlagOrNone(std::uint8_t group, std::uint8_t mask);

// The word a flag field shows for no flag.
inline constexpr std::string_view kNoFlagText = "No";
// A flag as its text field shows it: canonical, such as B3, or "No".
std::string FlagFieldText(std::uint8_t group, std::uint8_t mask);
// What a flag field makes of its text when it is left: the flag the text
// parses to, canonical, or "No".
std::string NormalisedFlagText(std::string_view text);

}  // namespace config
