// Reflected CRC-32, polynomial 0xEDB88320, without the final inversion:
// callers pass 0xFFFFFFFF and use the value as it comes back.
#pragma once

#include <cstddef>
#include <cstdint>

namespace base {

std::uint32_t Crc32(const void* data, std::size_t count, std::uint32_t initial);

// The longest text Crc32Short takes, and the bytes it reads.
inline constexpr std::size_t kShortCrcLimit = 40;
inline constexpr std::size_t kShortCrcReads = 48;

// Crc32(text, count, 0xFFFFFFFF) of a short text such as a name, count at
// most kShortCrcLimit. Reads kShortCrcReads bytes at text, whatever count
// is; the bytes past count do not count. Where the processor multiplies
// without carries, the CRC takes a few steps and no branch on the count:
// the table's bytes each wait for the one before, and a run of names of
// mixed lengths mispredicts their branches, so that the CRCs of the names
// of a run never overlap in the processor.
std::uint32_t Crc32Short(const std::uint8_t* text, std::size_t count);

// Crc32Short of n texts that lie stride bytes apart, text i at
// texts + i * stride with counts[i] bytes (at most kShortCrcLimit, and read
// as Crc32Short reads it), into crcs[i]. Where the processor multiplies
// vectors without carries, four texts take about the steps of one.
void Crc32ShortOfMany(const std::uint8_t* texts, std::size_t stride, const std::uint8_t* counts,
                      std::size_t n, std::uint32_t* crcs);
// How Crc32Short and Crc32ShortOfMany work: by the table, by carry-less
// multiplication, or so on four texts at once as well. Each where the
// processor has the instructions.
enum class ShortCrcWay : std::uint8_t { Table, Multiply, MultiplyFourAtOnce };
ShortCrcWay ShortCrcWayInUse();
// Tests: the short CRCs work at most by way (never by more than the
// processor has), as on a processor without the rest. Returns the way in
// use before.
ShortCrcWay UseShortCrcWay(ShortCrcWay way);

}  // namespace base
