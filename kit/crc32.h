// Reflected CRC-32, polynomial 0xEDB88320, without the final inversion:
// callers pass 0xFFFFFFFF and use the value as it comes back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kit {

std::uint32_t Crc32(const void* data, std::size_t count, std::uint32_t initial);

}  // namespace kit
