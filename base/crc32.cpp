#include "base/crc32.h"

#include <array>

namespace base {
namespace {

// Slicing-by-8 tables: table[0] is the classic byte table, table[k] advances
// a byte through k further zero bytes. The indexer hashes a million names, so
// the eight-bytes-a-step loop matters there.
constexpr std::array<std::array<std::uint32_t, 256>, 8> MakeTables() {
  std::array<std::array<std::uint32_t, 256>, 8> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    t[0][i] = c;
  }
  for (std::size_t k = 1; k < 8; ++k)
    for (std::size_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

constexpr auto kTables = MakeTables();
static_assert(kTables[0][1] == 0x77073096u && kTables[0][255] == 0x2D02EF8Du);

}  // namespace

std::uint32_t Crc32(const void* data, std::size_t count, std::uint32_t initial) {
  const auto* p = static_cast<const std::uint8_t*>(data);
  std::uint32_t crc = initial;
  while (count >= 8) {
    const std::uint32_t lo = crc ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                    std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
    crc = kTables[7][lo & 0xFF] ^ kTables[6][(lo >> 8) & 0xFF] ^ kTables[5][(lo >> 16) & 0xFF] ^
          kTables[4][lo >> 24] ^ kTables[3][p[4]] ^ kTables[2][p[5]] ^ kTables[1][p[6]] ^
          kTables[0][p[7]];
    p += 8;
    count -= 8;
  }
  // The tail in at most three steps, not up to seven: short texts such as
  // user names are mostly tail, and each step waits for the one before.
  if (count & 4) {
    const std::uint32_t x = crc ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 |
                                   std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24);
    crc = kTables[3][x & 0xFF] ^ kTables[2][(x >> 8) & 0xFF] ^ kTables[1][(x >> 16) & 0xFF] ^
          kTables[0][x >> 24];
    p += 4;
  }
  if (count & 2) {
    const std::uint32_t x = crc ^ (std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8);
    crc = (crc >> 16) ^ kTables[1][x & 0xFF] ^ kTables[0][(x >> 8) & 0xFF];
    p += 2;
  }
  if (count & 1) crc = (crc >> 8) ^ kTables[0][(crc ^ *p) & 0xFF];
  return crc;
}

}  // namespace base
