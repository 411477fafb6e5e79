// The rescue copy: edits that cannot be saved, or that a signal would end,
// written beside the configuration (or in $HOME) under a name of their own,
// never over the configuration or over a file that stands there.
#pragma once

#include <string>

#include "config/record.h"
#include "config/store_events.h"

namespace config {

// The names a rescue copy of a file takes, in the order they are tried:
// n = 0 "NORVANE.CFG.save", then "NORVANE.CFG.save.1", ".2" and so on.
std::string RescueName(const std::string& file_name, int n);
inline constexpr int kRescueNames = 1000;

// Recounts record, then writes it whole as a rescue copy under the first free
// RescueName of the configuration file's name: beside the configuration
// when that directory takes it, otherwise in $HOME. It is always a new file
// of the running user's, mode 0600 (OpenKind::CreatePrivate): nothing that
// stands under a name, an earlier rescue copy or a file another user
// planted, is written over. The configuration itself is not touched. Tells
// RescueWritten (the name taken) or RescueFailed (the last place tried and
// why); false when none could be written.
bool WriteRescueCopy(ConfigRecord& record, const Notify& notify = {});

// Removes the temporary files that killed runs left while writing rescue
// copies, in every place one may go.
void RemoveStaleRescueTempFiles();

}  // namespace config
