// Whole writes to a file descriptor.
#pragma once

#include <string_view>

namespace platform {

// Writes every byte, going on after an interrupted or partial write. False
// when a write fails (a closed pipe, a full disk): what is left is dropped.
bool WriteAll(int fd, std::string_view bytes);

}  // namespace platform
