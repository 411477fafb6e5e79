// The PC text screen as memory: 80 x 25 cells of a code page 437 character
// and an attribute byte, with the current text window, the cursor inside it
// and the current attribute. Writing wraps at the window's right edge and
// scrolls the window when the cursor passes its bottom-right cell. The model
// knows nothing of terminals; a backend presents it.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

inline constexpr int kColumns = 80;
inline constexpr int kRows = 25;
inline constexpr int kScreenBytes = kColumns * kRows * 2;
// Light grey on black: every cell of a fresh screen, and the attribute it
// writes in until another is set.
inline constexpr std::uint8_t kDefaultAttr = 7;

// Absolute corners, 1-based and inclusive.
struct TextWindow {
  std::uint8_t left = 1, top = 1, right = kColumns, bottom = kRows;
  bool operator==(const TextWindow&) const = default;
};

class ScreenModel {
 public:
  ScreenModel();  // blanks in kDefaultAttr, whole-screen window, cursor 1,1

  // The 4000 bytes, row by row: character then attribute.
  std::uint8_t* Memory() { return memory_; }
  const std::uint8_t* Memory() const { return memory_; }

  // Absolute, 1-based; 0 for a cell off the screen.
  std::uint8_t CharAt(int column, int row) const;
  std::uint8_t AttrAt(int column, int row) const;
  // Direct store into screen memory, past the window, cursor and scrolling.
  void Store(int column, int row, std::uint8_t character, std::uint8_t attr);
  // Replaces all 4000 bytes at once (a screen slot put back); counts every cell.
  void LoadMemory(const std::uint8_t* bytes);

  // Makes the corners the text window and puts the cursor at its top-left.
  // Corners outside the screen, or left > right, top > bottom, are ignored.
  void SetWindow(int left, int top, int right, int bottom);
  TextWindow Window() const { return window_; }
  int WindowWidth() const { return window_.right - window_.left + 1; }
  int WindowHeight() const { return window_.bottom - window_.top + 1; }

  // Window-relative cursor, 1-based; a position outside the window is ignored.
  void GotoXY(int column, int row);
  int WhereX() const { return cursor_x_; }
  int WhereY() const { return cursor_y_; }
  // Absolute screen position of the cursor.
  int CursorColumn() const { return window_.left + cursor_x_ - 1; }
  int CursorRow() const { return window_.top + cursor_y_ - 1; }

  void SetAttr(std::uint8_t attr) { attr_ = attr; }
  std::uint8_t Attr() const { return attr_; }

  // Writes at the cursor in the current attribute. 13 returns to the
  // window's first column, 10 moves one row down, 8 one column back and 7
  // is the bell; every other byte is stored as a character.
  void Write(std::uint8_t character);
  void Write(std::string_view text);
  void WriteLn();  // 13, 10

  void ClrScr();  // the window in the current attribute; cursor to 1,1
  void ClrEol();  // from the cursor to the window's right edge

  // Cells stored since construction (by writes, clears, scrolls and direct
  // stores): lets tests see how much a redraw touched.
  std::uint64_t CellsWritten() const { return cells_written_; }

 private:
  void Put(int column, int row, std::uint8_t character, std::uint8_t attr);
  void LineFeed();
  void ScrollUp();

  std::uint8_t memory_[kScreenBytes];
  TextWindow window_;
  int cursor_x_ = 1, cursor_y_ = 1;
  std::uint8_t attr_ = kDefaultAttr;
  std::uint64_t cells_written_ = 0;
};

}  // namespace platform
