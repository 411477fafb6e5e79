// The program as a job of the shell: suspended by Ctrl-Z or SIGTSTP, taken
// up again on SIGCONT. The handlers only record; the terminal backend acts
// on what they recorded where it waits for a key, as it does on a resize.
#pragma once

namespace platform {

// Records SIGTSTP as a request to suspend and SIGCONT as a continue. A
// SIGTSTP that was ignored when the program started (a parent without job
// control) stays ignored. Installed before curses starts, which otherwise
// takes SIGTSTP for itself.
void InstallJobControlHandlers();

enum class JobEvent { None, Suspend, Continued };
// What the handlers recorded since the last call (a suspend request first),
// taken so that each is acted on once.
JobEvent TakeJobEvent();

// Whether the shell can stop the program and take it up again: SIGTSTP was
// not ignored at start and the process group is not orphaned (a member has
// its parent in another group of the session, as a job of an interactive
// shell has). Otherwise a stop would never end, or the kernel would drop it.
bool JobControlAvailable();

// Stops the process group as SIGTSTP's default action does (so that a
// parent in the same group, such as make, stops as well) and returns once
// the group is continued. The continue itself is not reported again.
void StopForJobControl();

}  // namespace platform
