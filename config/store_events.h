// What the store tells and asks while it loads and saves, and what a
// rescue copy tells: the events as values, for the editor to word.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace config {

// What the store tells and asks while it loads and saves, as values: the
// editor words them for its own places (a message box, standard error).
enum class Event {
  NewRecord,         // a new record is about to be built
  InUse,             // the file is held by another program past the retries
  Unreadable,        // the file is there but cannot be opened
  ReadOnly,          // the record loaded, but this program may not write it
  IgnoredLines,      // the new record's keyword text had lines the import ignored
  SaveChanges,       // asked: save the changes?
  ChangedByAnother,  // asked: overwrite what another program wrote since the load?
  WaitingForSave,    // another program's save of the file is waited for
  SaveFailed,        // the save could not be made; error tells why (InUse when held)
  UntrustedLink,     // the save refused a link another user could have made
                     // (path: the link, owner: its owner)
  BackupMade,        // the replaced file was kept (path: the backup)
  RescueWritten,     // the edited record was written as a rescue copy (path)
  RescueFailed,      // no rescue copy could be written (path: the last place tried)
};
struct StoreEvent {
  Event what;
  std::string path;  // the file it concerns
  int error = 0;     // the system's error number (errno), when one is known
  std::uint32_t owner = 0;  // the user id that owns an untrusted link
  int count = 0;  // IgnoredLines: how many

  bool operator==(const StoreEvent&) const = default;
};

// Told of each event as it happens.
using Notify = std::function<void(const StoreEvent& event)>;

}  // namespace config
