/*
 * Converts a flag between its text, a letter A to D and a digit 1 to 8, and its group number and
 * one-bit mask.
 */
#include "config/flags.h"

#include <bit>

#include "base/text.h"

namespace config {

FlagSpec ParseFlagSpec(std::string_view text) {
  FlagSpec spec;
  // Each half is judged alone and further characters are ignored: "c3x" gives group 3 and mask 4,
  // "A9" sets only the group.
  if (text.size() < 2) return spec;
  const std::uint8_t letter = base::UpperChar(static_cast<std::uint8_t>(text[0]));
  const char digit = text[1];
  if (letter >= 'A' && letter <= 'D') spec.group = static_cast<std::uint8_t>(letter - 'A' + 1);
  if (digit >= '1' && digit <= '8') spec.mask = static_cast<std::uint8_t>(1u << (digit - '1'));
  return spec;
}

std::string FormatFlagSpec(std::uint8_t group, std::uint8_t mask) {
  if (group < 1 || group > 4 || mask == 0) return std::string();
  std::string text(1, static_cast<char>('A' + group - 1));
  // Several bits have no digit: group 2 with mask 5 gives "B?", from which ParseFlagSpec takes no
  // mask.
  text.push_back(std::has_single_bit(mask) ? static_cast<char>('1' + std::countr_zero(mask)) : '?');
  return text;
}

bool IsFlagOrNone(std::uint8_t group, std::uint8_t mask) {
  return (group == 0 && mask == 0) || (group >= 1 && group <= 4 && std::has_single_bit(mask));
}

std::string FlagFieldText(std::uint8_t group, std::uint8_t mask) {
  const std::string text = FormatFlagSpec(group, mask);
  return text.empty() ? std::string(kNoFlagText) : text;
}

// Parsing and formatting again turns "c3x" into "C3".
std::string NormalisedFlagText(std::string_view text) {
  const FlagSpec flag = ParseFlagSpec(text);
  return FlagFieldText(flag.group, flag.mask);
}

}  // namespace config
