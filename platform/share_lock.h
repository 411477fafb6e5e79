// DOS share modes between processes, kept with open-file-description locks
// on marker bytes far beyond any data. Used by dos_file.cpp only.
#pragma once

#include "platform/file_types.h"

namespace platform::share_lock {

// Takes the shared locks that describe an open (its access, what it denies)
// on fd, then checks the other opens of the same file. On a conflict the
// locks are let go again and kIoSharingViolation comes back. Taking before
// checking makes the pair one step: of two opens that conflict, the later
// check always sees the earlier one's locks, so both can never succeed.
// fd must be open for reading. The locks go with the descriptor's close.
int Take(int fd, const ShareMode& mode);

}  // namespace platform::share_lock
