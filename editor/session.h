// The editor's side of the configuration file: the load with its notices,
// the save at the end with its questions and retries, and the notice shown
// while the file is waited for.
#pragma once

#include <string>

#include "config/store.h"

namespace editor {

// Draws the bare main screen again: what the notices of the load stand on.
using RedrawMainScreen = void (*)();
// Loads the record, showing each notice of the load in the message box
// over the main screen. A file that is held past the retries or cannot be
// read is asked about instead of being replaced by anything ("NORVANE.CFG
// is in use by another program. Retry? ", "NORVANE.CFG cannot be read:
// Permission denied. Retry? "): Y loads again, N gives up. False when the
// operator gave up: nothing is loaded, and nothing may be written.
bool LoadWithNotices(RedrawMainScreen draw_main_screen);
// Saves when the record changed and the operator agrees; a write that
// fails is shown and may be retried, and the old file stays until one
// succeeds. False when nothing was saved after all: the operator gave up on
// a failed save (the edited record is then written as a rescue copy,
// config::WriteRescueCopy), or kept the version another program wrote.
bool SaveOnExit();

// From now on a termination signal (SIGTERM, SIGHUP, SIGINT) that ends the
// program writes the rescue copy when the record has changes that were not
// saved, and says so once the terminal is restored.
void EndRescuesOnSignal();

// The lines of the end, on the restored terminal: after a save one line on
// standard output ("norvcfg: saved /srv/norvane/NORVANE.CFG", and "(the old
// file kept as NORVANE.BAK)" when a backup was made); when nothing was
// saved, why ("cannot write /srv/norvane/NORVANE.CFG: Permission denied"),
// and where the rescue copy is, on standard error; when the load was given
// up, why, on standard error.
void SayHowTheRunEnded();

// The end of a run that returned code: the terminal restored, the lines of
// the end said; a termination signal that came meanwhile (while the save
// wrote, which it did not cut short) ends the program now with 128 + n. One
// that comes during a wait for the file (a retry's pause) ends it at once.
int EndRun(int code);

}  // namespace editor
