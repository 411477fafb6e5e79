// Input records, captured console output and scratch directories for the
// kestrel tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "indexer/kestrel.h"
#include "kit/crc32.h"
#include "kit/text.h"
#include "tests/unit/files/file_fixture.h"

namespace kestrel_test {

// A USERS.IDX record: length byte, 36 name bytes (rest filled), 2 more.
inline std::string Record(const std::string& name, int length = -1, char fill = '\0') {
  std::string r(kestrel::kInputRecordSize, fill);
  r[0] = static_cast<char>(length < 0 ? static_cast<int>(name.size()) : length);
  r.replace(1, std::min<std::size_t>(name.size(), 36), name.substr(0, 36));
  r[37] = '\x12';
  r[38] = '\x34';
  return r;
}

// The name hash as the text helpers give it: CRC-32 of UpperStr(TrimStr(name)).
inline std::uint32_t ReferenceHash(const std::string& name) {
  const std::string prepared = kit::UpperStr(kit::TrimStr(name));
  return kit::Crc32(prepared.data(), prepared.size(), 0xFFFFFFFF);
}

inline std::string OutputRecord(std::uint32_t hash) {
  std::string r(8, '\xFF');
  for (int i = 0; i < 4; ++i) r[i] = static_cast<char>(hash >> (8 * i));
  return r;
}

inline std::uint32_t HashAt(const std::string& index, std::size_t record) {
  std::uint32_t h = 0;
  for (int i = 3; i >= 0; --i) h = h << 8 | static_cast<std::uint8_t>(index[record * 8 + i]);
  return h;
}

// A console whose lines can be read back.
class CapturedConsole {
 public:
  explicit CapturedConsole(bool terminal = false)
      : fd_(memfd_create("console", MFD_CLOEXEC)), console_(fd_, terminal) {}
  ~CapturedConsole() { close(fd_); }
  kestrel::Console& console() { return console_; }
  std::string Text() {
    console_.Flush();
    std::string text(static_cast<std::size_t>(lseek(fd_, 0, SEEK_END)), '\0');
    if (pread(fd_, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) text.clear();
    return text;
  }

 private:
  int fd_;
  kestrel::Console console_;
};

using files_test::ReadFile;
using files_test::TempDir;
using files_test::WriteFile;

inline bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace kestrel_test
