/*
 * Draws framed windows, colour-coded text and saved screens by writing into the console's screen
 * model; nothing here sends output to a terminal itself. Both public window calls go through
 * DrawFrame, which checks its arguments, draws the border with WriteEdge and leaves the text
 * window set to the area inside the frame. Later cursor positions, and the coordinates given to
 * StoreText, therefore count from inside that frame. The save slots and the fatal handler are
 * shared by the whole program. Errors in arguments end in FatalError, which does not come back.
 */
#include "kit/screen.h"

#include <cstring>
#include <string>
#include <utility>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/exit.h"
#include "platform/screen_model.h"

namespace kit {

const std::uint8_t FrameChars[4][11] = {
    {201, 187, 200, 188, 205, 186, 204, 185, 202, 203, 206},
    {218, 191, 192, 217, 196, 179, 195, 180, 193, 194, 197},
    {214, 183, 211, 189, 196, 186, 199, 182, 208, 210, 215},
    {213, 184, 212, 190, 205, 179, 198, 181, 207, 209, 216},
};

bool RangeCheck = true;
std::uint16_t VideoSeg = 0xB800;

namespace {

// Column indexes into a FrameChars row, so the order must match the table. The last three columns
// (bottom junction, top junction, cross) have no name because the drawing below does not use them.
enum FramePart { kTopLeft, kTopRight, kBottomLeft, kBottomRight, kHorizontal, kVertical,
                 kLeftJunction, kRightJunction };

bool IsFrameSet(std::uint8_t frame) { return frame >= 1 && frame <= 4; }
const std::uint8_t* FrameSet(std::uint8_t frame) { return FrameChars[frame - 1]; }

void WriteRepeated(std::uint8_t character, int count) {
  for (int i = 0; i < count; ++i) Screen().Write(character);
}

// An edge row: the two corners around horizontal lines, with the label set
// between brackets near the left end when there is one. The caption is cut
// to the room there is, so an over-long one never breaks the frame.
void WriteEdge(const std::uint8_t* set, std::uint8_t left_corner, std::uint8_t right_corner,
               int inner_width, std::string_view label, std::uint8_t label_attr,
               const std::uint8_t* brackets, std::uint8_t attr, bool store_right_corner) {
  platform::ScreenModel& screen = Screen();
  // Two line characters and two brackets take four cells; the rest is for the caption. With an
  // inner width of 20, room is 16, and a caption of 5 gives 2 + 1 + 5 + 1 + 11 = 20 cells.
  const int room = inner_width - 4;
  screen.Write(left_corner);
  // Below an inner width of 4 even the brackets do not fit, so the caption is dropped and the edge
  // stays plain. The test also keeps a negative room from becoming a huge size in substr.
  if (label.empty() || room < 0) {
    WriteRepeated(set[kHorizontal], inner_width);
  } else {
    const std::string_view shown = label.substr(0, static_cast<std::size_t>(room));
    WriteRepeated(set[kHorizontal], 2);
    // The right junction opens the caption and the left one closes it, so that the arms of both
    // point outwards and join the horizontal line.
    screen.Write(brackets[kRightJunction]);
    screen.SetAttr(label_attr);
    screen.Write(shown);
    screen.SetAttr(attr);
    screen.Write(brackets[kLeftJunction]);
    WriteRepeated(set[kHorizontal], room - static_cast<int>(shown.size()));
  }
  if (store_right_corner)
    screen.Store(screen.CursorColumn(), screen.CursorRow(), right_corner, attr);
  else
    screen.Write(right_corner);
}

struct Caption {
  std::string_view text;
  std::uint8_t attr;
};

void DrawFrame(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t attr,
               std::uint8_t frame, Caption title, Caption footer, std::uint8_t bracket_frame,
               const char* range_message, const char* frame_message) {
  // Turning RangeCheck off drops only this coordinate test. A window needs x2 above x1 and y2
  // above y1; equal edges are refused.
  if (RangeCheck && (x1 < 1 || y1 < 1 || y1 > platform::kRows || y2 > platform::kRows ||
                     x1 > platform::kColumns || x2 > platform::kColumns || x2 <= x1 || y2 <= y1))
    FatalError(range_message);
  // Checked whatever RangeCheck says, because FrameSet indexes the table with frame - 1. The
  // bracket set matters only when there is a caption, so a plain window passes with any number
  // there.
  if (!IsFrameSet(frame)) FatalError(frame_message);
  const bool brackets_used = !title.text.empty() || !footer.text.empty();
  if (brackets_used && !IsFrameSet(bracket_frame)) FatalError(frame_message);

  platform::ScreenModel& screen = Screen();
  const std::uint8_t* set = FrameSet(frame);
  const std::uint8_t* brackets = brackets_used ? FrameSet(bracket_frame) : set;
  const int inner_width = x2 - x1 - 1;
  screen.SetWindow(x1, y1, x2, y2);
  screen.SetAttr(attr);
  WriteEdge(set, set[kTopLeft], set[kTopRight], inner_width, title.text, title.attr, brackets,
            attr, false);
  // No cursor moves are needed between rows: each one fills the window's full width, 1 +
  // inner_width + 1 cells, and the wrap at the right edge starts the next.
  for (int row = y1 + 1; row < y2; ++row) {
    screen.Write(set[kVertical]);
    WriteRepeated(' ', inner_width);
    screen.Write(set[kVertical]);
  }
  // The bottom-right cell is stored directly: writing it would scroll the window.
  WriteEdge(set, set[kBottomLeft], set[kBottomRight], inner_width, footer.text, footer.attr,
            brackets, attr, true);
  screen.SetWindow(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
}

// What RestoreScreen puts back: the cells, the text window and the cursor position. The current
// text attribute is not kept, so a caller that needs it must set it again.
struct Slot {
  std::uint8_t memory[platform::kScreenBytes] = {};
  platform::TextWindow window;
  int x = 1, y = 1;
};
Slot slots[6];

void DefaultFatalHandler(std::string_view message) {
  platform::Terminate(1, platform::Cp437ToUtf8(message));
}

// The handler lives in a function so that it is built on first use, even if another file's static
// initialisation gets here first.
FatalHandler& CurrentFatalHandler() {
  static FatalHandler handler = DefaultFatalHandler;
  return handler;
}

}  // namespace

platform::ScreenModel& Screen() { return platform::TheConsole().Screen(); }

std::uint16_t VideoSegForMode(std::uint8_t mode) { return mode > 3 ? 0xB000 : 0xB800; }

// A terminal has no BIOS video mode: it stands for colour text mode 3.
void VideoInit() { VideoSeg = VideoSegForMode(3); }

void DrawWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                std::uint8_t attr, std::uint8_t frame) {
  DrawFrame(x1, y1, x2, y2, attr, frame, {}, {}, frame, "LIB: Range error in DrawWindow",
            "LIB: Invalid frame type in DrawWindow");
}

void DrawTitledWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                      std::uint8_t attr, std::uint8_t frame, std::string_view title,
                      std::uint8_t title_attr, std::string_view footer, std::uint8_t footer_attr,
                      std::uint8_t bracket_frame) {
  DrawFrame(x1, y1, x2, y2, attr, frame, {title, title_attr}, {footer, footer_attr},
            bracket_frame, "LIB: Range error in DrawTitledWindow",
            "LIB: Invalid frame type in DrawTitledWindow");
}

void SaveScreen(std::uint8_t slot) {
  if (slot >= std::size(slots)) return;
  const platform::ScreenModel& screen = Screen();
  Slot& saved = slots[slot];
  std::memcpy(saved.memory, screen.Memory(), platform::kScreenBytes);
  saved.window = screen.Window();
  saved.x = screen.WhereX();
  saved.y = screen.WhereY();
}

void RestoreScreen(std::uint8_t slot) {
  if (slot >= std::size(slots)) return;
  platform::ScreenModel& screen = Screen();
  const Slot& saved = slots[slot];
  screen.LoadMemory(saved.memory);
  // The window goes before the cursor, because the saved position is counted within that window.
  screen.SetWindow(saved.window.left, saved.window.top, saved.window.right, saved.window.bottom);
  screen.GotoXY(saved.x, saved.y);
}

void HideCursor() { platform::TheConsole().SetCursorShape(platform::CursorShape::Hidden); }
void BlockCursor() { platform::TheConsole().SetCursorShape(platform::CursorShape::Block); }
void LineCursor() { platform::TheConsole().SetCursorShape(platform::CursorShape::Line); }

void SetAttr(std::uint8_t attr) { Screen().SetAttr(attr); }

void StoreText(int x, int y, std::string_view text, std::uint8_t attr) {
  platform::ScreenModel& screen = Screen();
  const platform::TextWindow window = screen.Window();
  // Turns window coordinates, counted from 1, into screen ones: with the window's top at 5, y 3 is
  // row 7. Only the bottom and right edges are tested below, so x and y must be at least 1.
  const int row = window.top + y - 1;
  int column = window.left + x - 1;
  if (row > window.bottom) return;
  for (char c : text) {
    if (column > window.right) break;
    screen.Store(column++, row, static_cast<std::uint8_t>(c), attr);
  }
}

void WriteCoded(std::string_view text) {
  constexpr std::uint8_t kBlinkCode = 19, kWholeAttrCode = 20, kBlink = 0x80;
  platform::ScreenModel& screen = Screen();
  std::uint8_t blink = 0;
  bool whole_attr_next = false;
  for (char c : text) {
    const auto byte = static_cast<std::uint8_t>(c);
    // The byte after code 20 is taken here whatever its value, so it can be 19 or 20 itself. Blink
    // waits for the next colour byte and is used up by it: 19, 14 sets 0x8E, and a following 7
    // sets plain 0x07. The bytes 20, 0x1E set yellow on blue.
    if (whole_attr_next || byte < 16) {
      screen.SetAttr(static_cast<std::uint8_t>(blink | byte));
      blink = 0;
      whole_attr_next = false;
    } else if (byte == kBlinkCode) {
      blink = kBlink;
    } else if (byte == kWholeAttrCode) {
      whole_attr_next = true;
    } else {
      screen.Write(byte);
    }
  }
}

void FatalError(std::string_view message) {
  platform::ScreenModel& screen = Screen();
  screen.Write(message);
  screen.WriteLn();
  // Works on a copy, so a handler that calls SetFatalHandler does not destroy the function object
  // it is running in.
  const FatalHandler handler = CurrentFatalHandler();
  handler(message);
  // A handler must not return; if one does, the program still ends.
  platform::Terminate(1, platform::Cp437ToUtf8(message));
}

FatalHandler SetFatalHandler(FatalHandler handler) {
  FatalHandler& current = CurrentFatalHandler();
  FatalHandler previous = std::move(current);
  // An empty handler is replaced by the default, so the stored one can be called without a test.
  current = handler ? std::move(handler) : FatalHandler(DefaultFatalHandler);
  return previous;
}

}  // namespace kit
