/*
 * Lays row 1's text over the frame line beneath it in a single copy, made only after one scan has
 * found the text's span and another has checked each cell below, so a fold is whole or absent.
 */
#include "platform/title_fold.h"

#include <cstring>

#include "platform/screen_model.h"
#include "platform/terminal_style.h"

namespace platform {
namespace {

constexpr std::uint8_t kSingleLine = 0xC4;  // ─
constexpr std::uint8_t kDoubleLine = 0xCD;  // ═

constexpr int kRowBytes = kColumns * 2;

bool IsFrameLine(std::uint8_t character) {
  return character == kSingleLine || character == kDoubleLine;
}

}  // namespace

void FoldTitleRow(std::uint8_t* cells) {
  const std::uint8_t* title = cells;
  std::uint8_t* below = cells + kRowBytes;
  int first = kColumns, last = -1;  // the title's non-blank run, columns from 0
  for (int column = 0; column < kColumns; ++column) {
    if (terminal_style::IsBlank(title[column * 2])) continue;
    if (first == kColumns) first = column;
    last = column;
  }
  if (last < 0) return;
  // Text in columns 30 to 49 takes 29 to 50; at column 0 or 79 no margin is added.
  if (first > 0) --first;
  if (last < kColumns - 1) ++last;
  for (int column = first; column <= last; ++column)
    if (!IsFrameLine(below[column * 2])) return;
  std::memcpy(below + first * 2, title + first * 2, static_cast<std::size_t>(last - first + 1) * 2);
}

}  // namespace platform
