// How a PC cell is shown on a terminal: the colour pair and attributes of a
// PC attribute byte, and the line-drawing fallback of a code page 437 glyph
// where the locale is not UTF-8. Pure rules, so that they are tested without
// a terminal; the terminal backend applies them.
#pragma once

#include <cstdint>

namespace platform::terminal_style {

// What the terminal offers: 16 colours (bright foregrounds as colours 8-15),
// 8 (bright foregrounds as bold), or none (bright as bold, any background as
// reverse video).
enum class ColourMode : std::uint8_t { Mono, Eight, Sixteen };

constexpr ColourMode ModeFor(bool has_colours, int colours, int pairs) {
  if (!has_colours) return ColourMode::Mono;
  if (colours >= 16 && pairs >= 129) return ColourMode::Sixteen;
  if (colours >= 8 && pairs >= 64) return ColourMode::Eight;
  return ColourMode::Mono;
}

// PC colour order (blue = 1, red = 4) to ANSI order (red = 1, blue = 4):
// bits 0 and 2 change places.
constexpr int AnsiColour(int pc) {
  return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2) | (pc & 8);
}

struct CellStyle {
  int foreground = 7;  // terminal colour number
  int background = 0;
  // The colour pair: in Eight mode pair 0 is white on black (the curses
  // default after assume_default_colors), so 64 pairs suffice; in Sixteen
  // mode pairs 1 to 128. Mono uses pair 0 only.
  int pair = 0;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool operator==(const CellStyle&) const = default;
};

constexpr CellStyle StyleOf(std::uint8_t attr, ColourMode mode) {
  CellStyle style;
  const int foreground = AnsiColour(attr & 0x0F);
  const int background = AnsiColour((attr >> 4) & 0x07);
  const bool bright = (attr & 0x08) != 0;
  style.blink = (attr & 0x80) != 0;
  switch (mode) {
    case ColourMode::Sixteen:
      style.foreground = foreground;
      style.background = background;
      style.pair = 1 + background * 16 + foreground;
      break;
    case ColourMode::Eight:
      style.foreground = foreground & 7;
      style.background = background;
      style.bold = bright;
      style.pair = background * 8 + (7 - style.foreground);
      break;
    case ColourMode::Mono:
      style.bold = bright;
      style.reverse = background != 0;
      break;
  }
  return style;
}

// Characters that show nothing but their background.
constexpr bool IsBlank(std::uint8_t c) { return c == ' ' || c == 0 || c == 255; }

// The attributes a row of cells (character, attribute pairs) is shown with.
// A blank shows only its background, so its foreground and blink are free:
// a blank between two characters of the same colour takes theirs, so that
// a word gap costs no colour change, and every other blank takes light grey,
// so that the blanks before and after a text cost nothing when only the
// text's colour changes (a menu bar moving over its rows).
constexpr void ShownAttributes(const std::uint8_t* row, std::uint8_t* attrs) {
  constexpr int kCells = 80;
  int previous = -1;  // the last non-blank cell before the current blank run
  for (int column = 0; column < kCells;) {
    if (!IsBlank(row[2 * column])) {
      attrs[column] = row[2 * column + 1];
      previous = column++;
      continue;
    }
    int next = column;
    while (next < kCells && IsBlank(row[2 * next])) ++next;
    constexpr std::uint8_t kForeground = 0x8F;  // colour and blink
    constexpr std::uint8_t kBackground = 0x70;
    constexpr std::uint8_t kLightGrey = 0x07;
    const bool between_alike = previous >= 0 && next < kCells &&
                               (row[2 * previous + 1] & kForeground) == (row[2 * next + 1] & kForeground);
    const std::uint8_t foreground = between_alike ? row[2 * previous + 1] & kForeground : kLightGrey;
    for (; column < next; ++column)
      attrs[column] = static_cast<std::uint8_t>((row[2 * column + 1] & kBackground) | foreground);
  }
}

// The VT100 line-drawing character (the letter of curses' ACS_ names) that
// stands for a code page 437 glyph when the terminal cannot show Unicode;
// double lines become single ones. 0 where there is none: the backend shows
// ASCII as it is and anything else as '?'.
constexpr char AcsFallback(std::uint8_t c) {
  // 179..218: the box-drawing block, in code page order.
  constexpr char kBox[] = "xuuukkuxkjjjkmvwtqntt" "mlvwtqnvvwwmmllnnjl";
  static_assert(sizeof(kBox) - 1 == 218 - 179 + 1);
  if (c >= 179 && c <= 218) return kBox[c - 179];
  switch (c) {
    case 176: case 177: case 178: return 'a';  // shades: checker board
    case 219: case 254: return '0';            // full block, small square
    case 7: case 249: case 250: return '~';     // bullets
    case 248: return 'f';                       // degree
    case 241: return 'g';                       // plus-minus
    case 243: return 'y';                       // less or equal
    case 242: return 'z';                       // greater or equal
    case 227: return '{';                       // pi
    case 156: return '}';                       // pound
    case 24: case 30: return '-';               // up arrows
    case 25: case 31: return '.';               // down arrows
    case 26: case 16: return '+';               // right arrows
    case 27: case 17: return ',';               // left arrows
    default: return 0;
  }
}

}  // namespace platform::terminal_style
