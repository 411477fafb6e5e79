// Text, number and path helpers on code page 437 strings.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace base {

// Decimal text of value. width > 0 pads with leading zeros (the minus sign
// first), width < 0 right-aligns with blanks in |width|, 0 gives the digits.
// A value wider than the width is never cut.
std::string NumStr(std::int32_t value, std::int16_t width);

// The first |width| characters padded with blanks to exactly |width|: on the
// right for a positive width, on the left for a negative one.
std::string PadStr(std::string_view text, std::int16_t width);

// The leading number of text: blanks skipped, an optional sign, then decimal
// digits or "$" and hexadecimal digits; 0 when there is none.
std::int32_t StrToNum(std::string_view text);

inline std::int32_t MinLong(std::int32_t a, std::int32_t b) { return a < b ? a : b; }
inline std::int32_t MaxLong(std::int32_t a, std::int32_t b) { return a > b ? a : b; }

// text preceded by (width - 1 - length) div 2 blanks when it is shorter than
// width - 1, otherwise its first width - 1 characters.
std::string CenterStr(std::string_view text, std::uint8_t width);

// Upper-case forms of the code page 437 characters 128 to 167.
extern const std::uint8_t UpperTable[40];

std::uint8_t UpperChar(std::uint8_t c);
std::string UpperStr(std::string_view text);
std::string LowerStr(std::string_view text);

// Plain ASCII case, a to z only: how the line editor and the Yes/No reader
// change typed keys, without the code page table.
inline std::uint8_t AsciiUpper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
inline std::uint8_t AsciiLower(std::uint8_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Without leading and trailing blanks and tabs.
std::string TrimStr(std::string_view text);

// Splits the trimmed text at its first blank (a tab does not split); both
// parts are trimmed.
void SplitWord(std::string_view text, std::string& first, std::string& rest);

// Trims path in place and ends it with separator; returns it. An empty or
// blank path becomes the separator alone.
std::string& AddSeparator(std::string& path, char separator);
// DOS paths, as stored in the configuration record.
inline std::string& AddBackslash(std::string& path) { return AddSeparator(path, '\\'); }
// Host paths, as the programs open them.
inline std::string& AddSlash(std::string& path) { return AddSeparator(path, '/'); }

// The path up to and including its last backslash; empty when it has none.
std::string DirOf(std::string_view path);

}  // namespace base
