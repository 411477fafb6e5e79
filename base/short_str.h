// Fixed-layout value types of the binary files: the length-prefixed string
// and the little-endian word. Both have alignment 1, so they pack into the
// records without padding.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace base {

// One length byte followed by N character bytes (code page 437). The length
// byte read from disk may hold anything: it is never trusted above N.
template <std::size_t N>
struct ShortStr {
  static_assert(N >= 1 && N <= 255, "a short string holds 1 to 255 characters");
  static constexpr std::size_t Capacity = N;

  std::uint8_t length;
  std::uint8_t chars[N];

  std::size_t Length() const { return std::min<std::size_t>(length, N); }
  bool Empty() const { return length == 0; }
  std::string_view View() const {
    return std::string_view(reinterpret_cast<const char*>(chars), Length());
  }
  std::string Str() const { return std::string(View()); }

  // Stores text cut to N characters. Only the length byte and the new
  // characters change; the bytes behind them keep what they held.
  void Set(std::string_view text) {
    const std::size_t n = std::min(text.size(), N);
    std::memcpy(chars, text.data(), n);
    length = static_cast<std::uint8_t>(n);
  }
  ShortStr& operator=(std::string_view text) {
    Set(text);
    return *this;
  }
};

// A 16-bit unsigned value stored least significant byte first.
struct LeWord {
  std::uint8_t bytes[2];

  std::uint16_t Get() const {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
  }
  void Set(std::uint16_t value) {
    bytes[0] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(value >> 8);
  }
  LeWord& operator=(std::uint16_t value) {
    Set(value);
    return *this;
  }
  operator std::uint16_t() const { return Get(); }
};
static_assert(sizeof(LeWord) == 2 && alignof(LeWord) == 1);
static_assert(sizeof(ShortStr<23>) == 24 && alignof(ShortStr<23>) == 1);

}  // namespace base
