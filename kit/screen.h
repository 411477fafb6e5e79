// Framed windows with titles, the six screen save slots, cursor shapes,
// colour-coded text and the fatal-error exit.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace kit {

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
