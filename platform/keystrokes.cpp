// The PC keystrokes of keys and typed characters, as the BIOS gives them.
#include "platform/keystrokes.h"

#include <array>
#include <cstddef>

#include "platform/keys.h"

namespace platform {
namespace {

// The BIOS codes of each named key: plain, Shift, Ctrl, Alt (0: none).
struct Codes {
  std::uint16_t plain, shift, ctrl, alt;
};
constexpr Codes kNamedCodes[] = {
    {0x48E0, 0x48E0, 0x8DE0, 0x9800},  // Up
    {0x50E0, 0x50E0, 0x91E0, 0xA000},  // Down
    {0x4DE0, 0x4DE0, 0x74E0, 0x9D00},  // Right
    {0x4BE0, 0x4BE0, 0x73E0, 0x9B00},  // Left
    {0x47E0, 0x47E0, 0x77E0, 0x9700},  // Home
    {0x4FE0, 0x4FE0, 0x75E0, 0x9F00},  // End
    {0x49E0, 0x49E0, 0x84E0, 0x9900},  // PgUp
    {0x51E0, 0x51E0, 0x76E0, 0xA100},  // PgDn
    {0x52E0, 0x52E0, 0x92E0, 0xA200},  // Ins
    {0x53E0, 0x53E0, 0x93E0, 0xA300},  // Del
    {0x4C00, 0x4C35, 0x8F00, 0x0000},  // Center
    {0x3B00, 0x5400, 0x5E00, 0x6800},  // F1
    {0x3C00, 0x5500, 0x5F00, 0x6900},  // F2
    {0x3D00, 0x5600, 0x6000, 0x6A00},  // F3
    {0x3E00, 0x5700, 0x6100, 0x6B00},  // F4
    {0x3F00, 0x5800, 0x6200, 0x6C00},  // F5
    {0x4000, 0x5900, 0x6300, 0x6D00},  // F6
    {0x4100, 0x5A00, 0x6400, 0x6E00},  // F7
    {0x4200, 0x5B00, 0x6500, 0x6F00},  // F8
    {0x4300, 0x5C00, 0x6600, 0x7000},  // F9
    {0x4400, 0x5D00, 0x6700, 0x7100},  // F10
    {0x8500, 0x8700, 0x8900, 0x8B00},  // F11
    {0x8600, 0x8800, 0x8A00, 0x8C00},  // F12
    {0x0F00, 0x0F00, 0x9400, 0xA500},  // BackTab (Shift+Tab)
};
static_assert(std::size(kNamedCodes) == static_cast<std::size_t>(NamedKey::BackTab) + 1);

// US-layout scan codes of the printable ASCII characters, by keyboard row.
struct KeyRow {
  const char* plain;
  const char* shifted;
  std::uint8_t first_scan;
};
constexpr KeyRow kKeyRows[] = {
    {"1234567890-=", "!@#$%^&*()_+", 0x02},
    {"qwertyuiop[]", "QWERTYUIOP{}", 0x10},
    {"asdfghjkl;'`", "ASDFGHJKL:\"~", 0x1E},
    {"\\zxcvbnm,./", "|ZXCVBNM<>?", 0x2B},
};
constexpr std::uint8_t kSpaceScan = 0x39;

constexpr std::array<std::uint8_t, 128> kScanOfAscii = [] {
  std::array<std::uint8_t, 128> scans{};
  for (const KeyRow& row : kKeyRows)
    for (int i = 0; row.plain[i] != 0; ++i) {
      scans[static_cast<unsigned char>(row.plain[i])] = row.first_scan + i;
      scans[static_cast<unsigned char>(row.shifted[i])] = row.first_scan + i;
    }
  scans[' '] = kSpaceScan;
  return scans;
}();

// Control bytes as the BIOS reports the keys that produce them.
constexpr std::array<std::uint16_t, 32> kControlKeys = [] {
  std::array<std::uint16_t, 32> keys{};
  keys[0] = 0x0300;  // Ctrl+2 (Ctrl+@, Ctrl+Space)
  for (int c = 1; c <= 26; ++c) keys[c] = (kScanOfAscii['a' + c - 1] << 8) | c;
  keys[0x08] = key::Backspace;
  keys[0x09] = key::Tab;
  keys[0x0D] = key::Enter;
  keys[0x1B] = key::Esc;
  keys[0x1C] = 0x2B1C;  // Ctrl+Backslash
  keys[0x1D] = 0x1B1D;  // Ctrl+]
  keys[0x1E] = 0x071E;  // Ctrl+6
  keys[0x1F] = 0x0C1F;  // Ctrl+-
  return keys;
}();

}  // namespace

std::uint16_t KeystrokeOf(NamedKey key, unsigned modifiers) {
  const Codes& codes = kNamedCodes[static_cast<std::size_t>(key)];
  if (modifiers & kCtrl) return codes.ctrl;
  if (modifiers & kAlt) return codes.alt;
  if (modifiers & kShift) return codes.shift;
  return codes.plain;
}

std::uint16_t KeystrokeOfChar(std::uint8_t c) {
  if (c < 0x20) return kControlKeys[c];
  if (c == 0x7F) return key::Backspace;
  if (c > 0x7F) return c;
  return (kScanOfAscii[c] << 8) | c;
}

}  // namespace platform
