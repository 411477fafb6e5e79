// The editor's side of the configuration file: the load with its notices,
// the save at the end with its questions and retries, and the notice shown
// while the file is waited for.
#pragma once

#include <string>

#include "config/store.h"

namespace editor {

// Loads the record, showing each notice of the load in the message box.
void LoadWithNotices();
// Saves when the record changed and the operator agrees; a write that
// fails is shown and may be retried, and the old file stays until one
// succeeds. False when nothing was saved after all: the operator gave up on
// a failed save, or kept the version another program wrote.
bool SaveOnExit();
// After a SaveOnExit that returned false: why nothing was saved, for
// standard error ("cannot write /srv/norvane/NORVANE.CFG").
const std::string& NotSavedReason();

// What the message box says of an event of the store: the store's own
// words where it has them, otherwise a sentence that names the file while
// it fits the box.
std::string ScreenText(const config::StoreEvent& event);

}  // namespace editor
