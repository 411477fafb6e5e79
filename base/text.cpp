/*
 * Converts numbers to and from text, and pads, centres, trims, splits and changes the case of
 * strings. Nothing here keeps state between calls, and only SplitWord and AddSeparator write
 * through a reference. Upper case goes through UpperChar and its table while LowerStr knows the
 * ASCII letters alone, so the one does not undo the other for codes above 127. Widths count bytes,
 * which are characters in code page 437.
 */
#include "base/text.h"

#include <cstdlib>

namespace base {

std::string NumStr(std::int32_t value, std::int16_t width) {
  const bool negative = value < 0;
  // Magnitude in 64 bits so that the smallest value negates cleanly.
  const std::int64_t magnitude = negative ? -static_cast<std::int64_t>(value) : value;
  std::string digits = std::to_string(magnitude);
  if (width > 0) {
    // The minus sign takes one place of the width: NumStr(-5, 3) has room for 2 digits and gives
    // "-05", NumStr(7, 3) gives "007".
    const std::size_t room = static_cast<std::size_t>(width) - (negative ? 1 : 0);
    if (digits.size() < room) digits.insert(0, room - digits.size(), '0');
    return negative ? "-" + digits : digits;
  }
  std::string text = negative ? "-" + digits : digits;
  const std::size_t field = static_cast<std::size_t>(std::abs(static_cast<int>(width)));
  if (text.size() < field) text.insert(0, field - text.size(), ' ');
  return text;
}

std::string PadStr(std::string_view text, std::int16_t width) {
  // The sign is dropped as an int, because 32768 does not fit the 16 bits of width. The cut keeps
  // the leading characters for either sign: PadStr("ABCDE", -3) gives "ABC", PadStr("AB", -4) two
  // blanks and "AB"; width 0 gives an empty string.
  const std::size_t field = static_cast<std::size_t>(std::abs(static_cast<int>(width)));
  std::string result(text.substr(0, field));
  const std::size_t fill = field - result.size();
  if (width > 0)
    result.append(fill, ' ');
  else
    result.insert(0, fill, ' ');
  return result;
}

std::int32_t StrToNum(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // One sign is taken; a second one is no digit and leaves the value 0.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';

  // The leading part that converts: digits are taken while the value still
  // fits, exactly as a conversion that stops at the first unfit character.
  if (i < text.size() && text[i] == '$') {
    // Eight digits fill the 32 bits, so a ninth ends the number. The bits are then read as signed:
    // "$FFFFFFFF" gives -1 and "-$10" gives -16.
    ++i;
    std::uint32_t value = 0;
    int count = 0;
    for (; i < text.size() && count < 8; ++i, ++count) {
      const char c = text[i];
      int digit;
      if (c >= '0' && c <= '9')
        digit = c - '0';
      else if (c >= 'a' && c <= 'f')
        digit = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        digit = c - 'A' + 10;
      else
        break;
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    const std::uint32_t result = negative ? 0u - value : value;
    return static_cast<std::int32_t>(result);
  }

  // The negative side reaches one further, so "-2147483648" converts whole. The digit that would
  // pass the limit is dropped with all that follow: "2147483648" gives 214748364.
  const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const std::int64_t next = value * 10 + (text[i] - '0');
    if (next > limit) break;
    value = next;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

std::string CenterStr(std::string_view text, std::uint8_t width) {
  if (width == 0) return std::string();
  // For width 10 and "ABCD" inner is 9, so (9 - 4) / 2 = 2 blanks go in front; none are added
  // behind.
  const std::size_t inner = static_cast<std::size_t>(width) - 1;
  if (text.size() < inner) {
    std::string result((inner - text.size()) / 2, ' ');
    result.append(text);
    return result;
  }
  return std::string(text.substr(0, inner));
}

const std::uint8_t UpperTable[40] = {
    128, 154, 144, 65,  142, 65,  143, 128, 69,  69,   // 128-137
    69,  73,  73,  73,  142, 143, 144, 146, 146, 79,   // 138-147
    153, 79,  85,  85,  89,  153, 154, 155, 156, 157,  // 148-157
    158, 159, 65,  73,  79,  85,  165, 165, 65,  79,   // 158-167
};

std::uint8_t UpperChar(std::uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 32);
  // The bounds match the 40 entries of UpperTable and must change together with it.
  if (c >= 128 && c <= 167) return UpperTable[c - 128];
  return c;
}

std::string UpperStr(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = static_cast<char>(UpperChar(static_cast<std::uint8_t>(c)));
  return result;
}

std::string LowerStr(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return result;
}

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::string TrimStr(std::string_view text) {
  std::size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return std::string(text.substr(begin, end - begin));
}

void SplitWord(std::string_view text, std::string& first, std::string& rest) {
  const std::string trimmed = TrimStr(text);
  // The trimmed text neither starts nor ends with a blank, so a blank found here has a non-empty
  // part on either side.
  const std::size_t space = trimmed.find(' ');
  if (space == std::string::npos) {
    first = trimmed;
    rest.clear();
    return;
  }
  // Trim both parts before assigning: first and rest may alias text.
  std::string word = TrimStr(std::string_view(trimmed).substr(0, space));
  std::string remainder = TrimStr(std::string_view(trimmed).substr(space + 1));
  first = std::move(word);
  rest = std::move(remainder);
}

std::string& AddSeparator(std::string& path, char separator) {
  path = TrimStr(path);
  // Only the last character is looked at, so a path that already ends in the separator gets no
  // second one.
  if (path.empty() || path.back() != separator) path.push_back(separator);
  return path;
}

std::string DirOf(std::string_view path) {
  const std::size_t last = path.rfind('\\');
  if (last == std::string_view::npos) return std::string();
  return std::string(path.substr(0, last + 1));
}

}  // namespace base
