/*
 * Keeps the screen as one byte array and moves a window-relative cursor over it. Write stores
 * characters through Put and hands line ends to LineFeed, which moves the cursor down or has
 * ScrollUp shift the window's rows. Put and Offset check nothing, so they rely on the window and
 * cursor staying in range; SetWindow and GotoXY see to that by ignoring bad positions.
 */
#include "platform/screen_model.h"

#include <cstring>

namespace platform {
namespace {

constexpr std::uint8_t kBlank = ' ';

bool OnScreen(int column, int row) {
  return column >= 1 && column <= kColumns && row >= 1 && row <= kRows;
}

// Column 80, row 25 gives (24 * 80 + 79) * 2 = 3998, the last character byte; its attribute is at
// 3999.
int Offset(int column, int row) { return ((row - 1) * kColumns + (column - 1)) * 2; }

}  // namespace

ScreenModel::ScreenModel() {
  // Stored without Put, so a fresh screen counts no cells as written.
  for (int i = 0; i < kScreenBytes; i += 2) {
    memory_[i] = kBlank;
    memory_[i + 1] = kDefaultAttr;
  }
}

std::uint8_t ScreenModel::CharAt(int column, int row) const {
  return OnScreen(column, row) ? memory_[Offset(column, row)] : 0;
}

std::uint8_t ScreenModel::AttrAt(int column, int row) const {
  return OnScreen(column, row) ? memory_[Offset(column, row) + 1] : 0;
}

void ScreenModel::Store(int column, int row, std::uint8_t character, std::uint8_t attr) {
  if (OnScreen(column, row)) Put(column, row, character, attr);
}

void ScreenModel::LoadMemory(const std::uint8_t* bytes) {
  // bytes must hold kScreenBytes and not overlap memory_. Window, cursor and current attribute
  // stay as they are.
  std::memcpy(memory_, bytes, kScreenBytes);
  cells_written_ += kColumns * kRows;
}

void ScreenModel::SetWindow(int left, int top, int right, int bottom) {
  if (!OnScreen(left, top) || !OnScreen(right, bottom) || left > right || top > bottom) return;
  window_ = TextWindow{static_cast<std::uint8_t>(left), static_cast<std::uint8_t>(top),
                       static_cast<std::uint8_t>(right), static_cast<std::uint8_t>(bottom)};
  // The old position could lie outside a smaller window.
  cursor_x_ = 1;
  cursor_y_ = 1;
}

void ScreenModel::GotoXY(int column, int row) {
  if (column < 1 || row < 1 || column > WindowWidth() || row > WindowHeight()) return;
  cursor_x_ = column;
  cursor_y_ = row;
}

void ScreenModel::Write(std::uint8_t character) {
  switch (character) {
    case 7:  // bell: the screen does not change
      return;
    case 8:
      if (cursor_x_ > 1) --cursor_x_;
      return;
    case 10:
      LineFeed();
      return;
    case 13:
      cursor_x_ = 1;
      return;
    default:
      Put(CursorColumn(), CursorRow(), character, attr_);
      // Wraps as soon as the last column is filled, so a character in the window's bottom-right
      // cell scrolls at once.
      if (++cursor_x_ > WindowWidth()) {
        cursor_x_ = 1;
        LineFeed();
      }
  }
}

void ScreenModel::Write(std::string_view text) {
  for (char c : text) Write(static_cast<std::uint8_t>(c));
}

void ScreenModel::WriteLn() {
  Write(13);
  Write(10);
}

void ScreenModel::ClrScr() {
  for (int row = window_.top; row <= window_.bottom; ++row)
    for (int column = window_.left; column <= window_.right; ++column)
      Put(column, row, kBlank, attr_);
  cursor_x_ = 1;
  cursor_y_ = 1;
}

void ScreenModel::ClrEol() {
  const int row = CursorRow();
  // The cursor never rests past the right edge, so at least one cell is blanked; it does not move.
  for (int column = CursorColumn(); column <= window_.right; ++column)
    Put(column, row, kBlank, attr_);
}

void ScreenModel::Put(int column, int row, std::uint8_t character, std::uint8_t attr) {
  const int at = Offset(column, row);
  memory_[at] = character;
  memory_[at + 1] = attr;
  ++cells_written_;
}

void ScreenModel::LineFeed() {
  if (cursor_y_ < WindowHeight())
    ++cursor_y_;
  else
    ScrollUp();
}

// The window's rows move up by one; the new bottom row is blank in the
// current attribute, as the BIOS scroll service does it.
void ScreenModel::ScrollUp() {
  const int width_bytes = WindowWidth() * 2;
  // Goes from the top down, so each row is copied before it is overwritten. Columns beside the
  // window stay put, and a one-row window skips the loop and is only blanked.
  for (int row = window_.top; row < window_.bottom; ++row) {
    std::memmove(memory_ + Offset(window_.left, row), memory_ + Offset(window_.left, row + 1),
                 width_bytes);
    // The move bypasses Put, so its cells are counted here.
    cells_written_ += WindowWidth();
  }
  for (int column = window_.left; column <= window_.right; ++column)
    Put(column, window_.bottom, kBlank, attr_);
}

}  // namespace platform
