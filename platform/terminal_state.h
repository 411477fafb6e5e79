// Inside the terminal backend: the session's state, shared by its three
// files (start and end, output, input). Only terminal*.cpp include this.
#pragma once

#ifndef NCURSES_WIDECHAR
#define NCURSES_WIDECHAR 1
#endif
#include <curses.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/mouse.h"
#include "platform/screen_model.h"
#include "platform/screen_placement.h"
#include "platform/terminal_options.h"
#include "platform/terminal_style.h"

namespace platform {

struct TerminalState {
  SCREEN* screen = nullptr;
  bool restored = false;

  // Output.
  bool utf8 = true;
  terminal_style::ColourMode colour_mode = terminal_style::ColourMode::Mono;
  std::bitset<129> pairs_ready;
  const char* cursor_style = nullptr;  // terminfo Ss (DECSCUSR), or null
  const char* cursor_reset = nullptr;  // terminfo Se, or null
  // The model as last presented, and whether curses holds it as drawn says
  // (not after a resize or while the terminal is too small).
  std::array<std::uint8_t, kScreenBytes> shown{};
  bool shown_drawn = false;
  int cursor_row = 0, cursor_column = 0;
  CursorShape cursor = CursorShape::Line;
  std::optional<CursorShape> applied_cursor;
  bool too_small = false;
  // Where the screen stands on the terminal, and the cells as curses holds
  // them there (row 1 folded into row 2 on a terminal one row short).
  ScreenPlacement placement;
  std::array<std::uint8_t, kScreenBytes> drawn{};

  // Input.
  KeyDecoder decoder;
  std::vector<int> input;  // curses reads not yet decoded
  std::int64_t settle_at_ms = 0;  // when an unfinished sequence counts as complete
  std::int64_t front_since_ms = -1;  // since when the first of input waits (-1: none)
  bool settled = false;
  int escape_delay_ms = 25;

  // Mouse.
  bool mouse_wanted = false;     // asked for, and the terminal reports it
  bool mouse_reporting = false;  // the terminal was told to report it
  ClickTracker clicks;
  MouseEvent mouse_event;  // of the key::Mouse NextKey returned last

  void Start(const TerminalOptions& options);
  void Restore();
  // The terminal's mouse reports on and off, each once: on while the screen
  // shows, off for the too-small notice and at every end.
  void EnableMouseReports();
  void DisableMouseReports();

  void Present(const ScreenModel& screen, CursorShape shape);
  void PlaceOnTerminal();
  void DrawCells(const std::uint8_t* model);
  void Redraw();
  void ShowTooSmallNotice();
  void Refresh();
  void SetCell(cchar_t& cell, std::uint8_t character, std::uint8_t attr);
  int PairFor(const terminal_style::CellStyle& style);

  std::optional<std::uint16_t> NextKey(int timeout_ms);
  std::optional<std::uint16_t> TakeDecodedKey();
  std::optional<MouseEvent> EventOf(const MouseReport& report);
  void Append(int code);
  void HandleResize();
  void Suspend();
  void Resume();
  struct Read {
    enum class Kind : std::uint8_t { Input, Resize, Quiet, Closed, Suspend, Continued } kind;
    int code = 0;
  };
  Read ReadInput(int wait_ms);
};

}  // namespace platform
