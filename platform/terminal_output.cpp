// Presenting the screen model: the cells changed since the last call go to
// curses, then one refresh; curses sends the terminal only the differences.
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "platform/cp437.h"
#include "platform/terminal_state.h"
#include "platform/title_fold.h"

namespace platform {
namespace {

using terminal_style::CellStyle;
using terminal_style::ColourMode;

constexpr const char* kTooSmall = "Terminal too small: 80x24 needed";

attr_t AttributesOf(const CellStyle& style) {
  attr_t attributes = A_NORMAL;
  if (style.bold) attributes |= A_BOLD;
  if (style.blink) attributes |= A_BLINK;
  if (style.reverse) attributes |= A_REVERSE;
  return attributes;
}

}  // namespace

void TerminalState::Present(const ScreenModel& screen, CursorShape shape) {
  if (restored) return;
  cursor = shape;
  cursor_row = std::clamp(screen.CursorRow(), 1, kRows) - 1;
  cursor_column = std::clamp(screen.CursorColumn(), 1, kColumns) - 1;
  const bool changed = !shown_drawn || std::memcmp(shown.data(), screen.Memory(), kScreenBytes) != 0;
  if (too_small) {
    // Kept for the redraw once the terminal is large enough again.
    std::memcpy(shown.data(), screen.Memory(), kScreenBytes);
    shown_drawn = false;
    ShowTooSmallNotice();
    return;
  }
  if (changed) DrawCells(screen.Memory());
  Refresh();
}

// The rows shown go where the placement puts them, row 1 folded into row 2
// when it is left out. Cells equal to the drawn copy are skipped; each run
// of changed cells in a row goes to curses in one call, which neither wraps
// nor scrolls.
void TerminalState::DrawCells(const std::uint8_t* model) {
  const int rows_left_out = placement.first_row - 1;
  std::array<std::uint8_t, kScreenBytes> cells;
  std::memcpy(cells.data(), model, kScreenBytes);
  if (rows_left_out > 0) FoldTitleRow(cells.data());
  const auto unchanged = [&](int row, int column) {
    const int at = (row * kColumns + column) * 2;
    return shown_drawn && std::memcmp(drawn.data() + at, cells.data() + at, 2) == 0;
  };
  cchar_t run[kColumns];
  std::uint8_t shown_attr[kColumns];
  for (int row = rows_left_out; row < kRows; ++row) {
    const int terminal_row = placement.top + row - rows_left_out;
    terminal_style::ShownAttributes(cells.data() + row * kColumns * 2, shown_attr);
    int column = 0;
    while (column < kColumns) {
      if (unchanged(row, column)) {
        ++column;
        continue;
      }
      const int start = column;
      int length = 0;
      for (; column < kColumns && !unchanged(row, column); ++column) {
        const int at = (row * kColumns + column) * 2;
        SetCell(run[length++], cells[at], shown_attr[column]);
      }
      mvwadd_wchnstr(stdscr, terminal_row, placement.left + start, run, length);
    }
  }
  drawn = cells;
  if (model != shown.data()) std::memcpy(shown.data(), model, kScreenBytes);
  shown_drawn = true;
}

// The cursor at its cell in its shape, and the one refresh.
void TerminalState::Refresh() {
  if (too_small) {
    curs_set(0);
    wrefresh(stdscr);
    return;
  }
  // A hidden cursor is not moved: nothing to send for it.
  leaveok(stdscr, cursor == CursorShape::Hidden ? TRUE : FALSE);
  if (cursor != CursorShape::Hidden) {
    // On a row left out, the cursor waits on the first row shown.
    const int rows_left_out = placement.first_row - 1;
    const int row = std::max(cursor_row, rows_left_out) - rows_left_out;
    wmove(stdscr, placement.top + row, placement.left + cursor_column);
  }
  wnoutrefresh(stdscr);
  if (cursor == CursorShape::Hidden) {
    curs_set(0);
  } else if (cursor_style != nullptr) {
    // DECSCUSR: 4 a steady underline, 2 a steady block.
    curs_set(1);
    if (applied_cursor != cursor) {
      putp(tiparm(cursor_style, cursor == CursorShape::Line ? 4 : 2));
      std::fflush(stdout);  // putp goes through stdio, not curses' own buffer
    }
  } else {
    curs_set(cursor == CursorShape::Line ? 1 : 2);
  }
  applied_cursor = cursor;
  doupdate();
}

// Everything again from the copy of the model (after a resize).
void TerminalState::Redraw() {
  PlaceOnTerminal();
  clearok(curscr, TRUE);
  werase(stdscr);
  if (too_small) {
    ShowTooSmallNotice();
    return;
  }
  shown_drawn = false;
  DrawCells(shown.data());
  applied_cursor.reset();
  Refresh();
  EnableMouseReports();
}

void TerminalState::PlaceOnTerminal() {
  placement = PlaceScreen(LINES, COLS);
  too_small = !placement.fits;
}

// Nothing on the notice answers the mouse, and the terminal's own selection
// works on it.
void TerminalState::ShowTooSmallNotice() {
  DisableMouseReports();
  werase(stdscr);
  wattrset(stdscr, A_NORMAL);
  mvwaddnstr(stdscr, 0, 0, kTooSmall, std::max(0, COLS - 1));
  Refresh();
}

void TerminalState::SetCell(cchar_t& cell, std::uint8_t character, std::uint8_t attr) {
  const CellStyle style = terminal_style::StyleOf(attr, colour_mode);
  const short pair = static_cast<short>(PairFor(style));
  attr_t attributes = AttributesOf(style);
  wchar_t glyph[2] = {L' ', L'\0'};
  if (utf8) {
    glyph[0] = static_cast<wchar_t>(Cp437ToUnicode(character));
  } else if (character == 0) {
    glyph[0] = L' ';
  } else if (character >= 0x20 && character < 0x7F) {
    glyph[0] = static_cast<wchar_t>(character);
  } else if (const char acs = terminal_style::AcsFallback(character); acs != 0) {
    // curses' wide line-drawing table holds the terminal's own form here.
    attr_t acs_attributes = A_NORMAL;
    short acs_pair = 0;
    getcchar(NCURSES_WACS(static_cast<unsigned char>(acs)), glyph, &acs_attributes, &acs_pair,
             nullptr);
    attributes |= acs_attributes;
  } else {
    glyph[0] = L'?';
  }
  setcchar(&cell, glyph, attributes, pair, nullptr);
}

// Colour pairs are made on first use, each once.
int TerminalState::PairFor(const CellStyle& style) {
  if (colour_mode == ColourMode::Mono || style.pair == 0) return 0;
  if (!pairs_ready.test(static_cast<std::size_t>(style.pair))) {
    init_pair(static_cast<short>(style.pair), static_cast<short>(style.foreground),
              static_cast<short>(style.background));
    pairs_ready.set(static_cast<std::size_t>(style.pair));
  }
  return style.pair;
}

}  // namespace platform
