// Helpers shared by the configuration tests.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "config/record.h"

namespace config::testing {

// The stored form of a short string: its length byte, then its characters.
inline std::string Stored(std::string_view text) {
  return std::string(1, static_cast<char>(text.size())) + std::string(text);
}
inline std::string Byte(std::uint8_t value) { return std::string(1, static_cast<char>(value)); }
inline std::string Word(std::uint16_t value) {
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

inline const std::uint8_t* BytesOf(const ConfigRecord& r) { return reinterpret_cast<const std::uint8_t*>(&r); }
inline std::uint8_t* BytesOf(ConfigRecord& r) { return reinterpret_cast<std::uint8_t*>(&r); }

// Places bytes into the record at offset.
inline void Put(ConfigRecord& r, std::size_t offset, std::string_view bytes) {
  ASSERT_LE(offset + bytes.size(), kRecordSize);
  std::memcpy(BytesOf(r) + offset, bytes.data(), bytes.size());
}

// Equal records, or the first offset where they differ.
inline ::testing::AssertionResult SameRecord(const ConfigRecord& actual, const ConfigRecord& expected) {
  for (std::size_t i = 0; i < kRecordSize; ++i) {
    if (BytesOf(actual)[i] != BytesOf(expected)[i])
      return ::testing::AssertionFailure() << "first difference at offset " << i << ": "
                                           << int(BytesOf(actual)[i]) << " instead of " << int(BytesOf(expected)[i]);
  }
  return ::testing::AssertionSuccess();
}

}  // namespace config::testing
