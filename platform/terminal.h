// The terminal backend: presents the screen model through ncursesw, centred
// on a larger terminal and without its title row on one of 24 rows (see
// screen_placement.h and title_fold.h), and delivers PC keystrokes, and mouse
// events, decoded from what the terminal sends. One session at a time; it
// attaches itself to TheConsole() for its lifetime, restores the terminal on
// every end of the program and puts it aside while the program is suspended
// (Ctrl-Z).
//
//   int main() {
//     if (!platform::TerminalSession::Available()) { ...message...; return 2; }
//     platform::TerminalSession terminal({.mouse = true});
//     ...
//   }
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "platform/console.h"
#include "platform/terminal_options.h"

namespace platform {

// The session's state, in terminal_state.h for the backend's own files.
struct TerminalState;

class TerminalSession final : public ScreenSink, public KeySource {
 public:
  // Standard input and standard output are both terminals.
  static bool Available();

  // Takes LC_CTYPE from the environment, starts curses in raw mode with the
  // keypad on and an ESC delay of 25 ms (unless ESCDELAY is set), attaches
  // to TheConsole(), registers the terminal restore as a clean-up and
  // installs the termination and job-control handlers. With options.mouse,
  // the terminal reports the mouse while the screen shows (see
  // TerminalReportsMouse). Throws std::runtime_error when the terminal cannot
  // be set up: an unknown TERM, or one that cannot place the cursor
  // (TERM=dumb).
  explicit TerminalSession(const TerminalOptions& options = {});
  // Restores the terminal (unless a clean-up already did) and detaches.
  ~TerminalSession() override;
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Copies the cells changed since the last call and refreshes once.
  void Present(const ScreenModel& screen, CursorShape cursor) override;
  // Waits for a keystroke, at most timeout_ms (< 0: for ever); returns
  // early, without a key, when a termination signal was recorded. A resize
  // is handled inside the wait, and so are Ctrl-Z and SIGTSTP (the program
  // is suspended when a shell's job control can resume it; otherwise they
  // do nothing) and SIGCONT (everything is drawn again). Keys typed while
  // the terminal is too small for the screen are dropped, and so are clicks
  // off the screen.
  std::optional<std::uint16_t> NextKey(int timeout_ms) override;
  MouseEvent LastMouseEvent() const override;

 private:
  std::unique_ptr<TerminalState> state_;
};

}  // namespace platform
