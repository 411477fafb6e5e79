// Framed windows with titles, the six screen save slots, cursor shapes,
// colour-coded text and the fatal-error exit.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/screen_model.h"

namespace kit {

// The console's screen, which everything of the kit draws into.
platform::ScreenModel& Screen();

// PC text colours: the low four bits of an attribute are the foreground,
// the next three the background, the top bit blink.
namespace colour {
inline constexpr std::uint8_t Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Magenta = 5,
                              Brown = 6, LightGrey = 7, DarkGrey = 8, LightBlue = 9,
                              LightGreen = 10, LightCyan = 11, LightRed = 12, LightMagenta = 13,
                              Yellow = 14, White = 15;
}  // namespace colour
inline constexpr std::uint8_t Attr(std::uint8_t foreground, std::uint8_t background) {
  return static_cast<std::uint8_t>(foreground | background << 4);
}

// The frame character sets, by number.
namespace frame {
inline constexpr std::uint8_t Double = 1;            // ╔═╗║
inline constexpr std::uint8_t Single = 2;            // ┌─┐│
inline constexpr std::uint8_t DoubleVertical = 3;    // ╓─╖║
inline constexpr std::uint8_t DoubleHorizontal = 4;  // ╒═╕│
}  // namespace frame

// Frame character sets 1 to 4 (index 0 to 3): top-left, top-right,
// bottom-left, bottom-right, horizontal, vertical, left junction, right
// junction, bottom junction, top junction, cross.
extern const std::uint8_t FrameChars[4][11];

// When true, DrawWindow and DrawTitledWindow check their coordinates.
extern bool RangeCheck;

// The segment of the text screen memory: 0xB800 for colour text modes,
// 0xB000 for mode 7 and above.
extern std::uint16_t VideoSeg;
std::uint16_t VideoSegForMode(std::uint8_t mode);
void VideoInit();

void DrawWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                std::uint8_t attr, std::uint8_t frame);
void DrawTitledWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                      std::uint8_t attr, std::uint8_t frame, std::string_view title,
                      std::uint8_t title_attr, std::string_view footer, std::uint8_t footer_attr,
                      std::uint8_t bracket_frame);

// Slots 0 to 5; a higher number does nothing.
void SaveScreen(std::uint8_t slot);
void RestoreScreen(std::uint8_t slot);

void HideCursor();
void BlockCursor();
void LineCursor();

void SetAttr(std::uint8_t attr);

// Stores text as cells from column x of row y of the text window, in attr,
// cut at the window's right edge. Every byte shows as its glyph, so that
// control bytes from a file never move the cursor, and nothing wraps or
// scrolls. The cursor does not move.
void StoreText(int x, int y, std::string_view text, std::uint8_t attr);

// Writes text at the cursor; bytes below 16 set the foreground on black,
// 19 turns on blink, 20 takes the next byte as a whole attribute.
void WriteCoded(std::string_view text);

// Writes the message and a line end at the cursor and ends the program
// through the fatal-error handler.
[[noreturn]] void FatalError(std::string_view message);

// What FatalError does after writing: by default it ends the program
// through the platform's exit path (terminal restored, message on standard
// error, non-zero exit code). Tests install a handler that throws. A
// handler must not return (if it does, the program still ends). An empty
// handler puts the default back. Returns the previous handler.
using FatalHandler = std::function<void(std::string_view message)>;
FatalHandler SetFatalHandler(FatalHandler handler);

}  // namespace kit
