// How a terminal session is asked to run: shared by the session and its
// state.
#pragma once

namespace platform {

struct TerminalOptions {
  // Ask the terminal for mouse reports, where it gives them.
  bool mouse = true;
};

}  // namespace platform
