// The session as a shell's job: put aside for Ctrl-Z or SIGTSTP, taken up
// again when the job is continued.
#include "platform/job_control.h"
#include "platform/terminal_state.h"

namespace platform {

// The terminal is restored as at every end of the program, so the shell gets
// it back as it was; without job control nobody could continue the program,
// so the request does nothing.
void TerminalState::Suspend() {
  if (!JobControlAvailable()) return;
  Restore();
  StopForJobControl();
  restored = false;
  Resume();
}

// After a stop of any kind (a suspend, SIGSTOP, a background write) the
// shell may have changed the terminal's modes and screen, and its size may
// have changed meanwhile: the modes are set again and everything is drawn
// anew from the model.
void TerminalState::Resume() {
  if (restored) return;
  reset_prog_mode();
  HandleResize();
}

}  // namespace platform
