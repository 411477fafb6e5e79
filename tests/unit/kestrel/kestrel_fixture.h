// Input records, captured console output and scratch directories for the
// kestrel tests.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "indexer/kestrel.h"
#include "base/crc32.h"
#include "base/text.h"
#include "platform/dos_file.h"
#include "tests/unit/base/file_fixture.h"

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
  const std::string prepared = base::UpperStr(base::TrimStr(name));
  return base::Crc32(prepared.data(), prepared.size(), 0xFFFFFFFF);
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

// Input records from a string, in the blocks the loop asks for; the read
// numbered fail_at (from 0) fails.
class MemoryReader : public kestrel::RecordReader {
 public:
  explicit MemoryReader(std::string bytes, std::size_t fail_at = SIZE_MAX)
      : bytes_(std::move(bytes)), fail_at_(fail_at) {}
  bool Read(std::uint8_t* buffer, std::size_t max_records, std::size_t& records) override {
    records = 0;
    if (blocks.size() == fail_at_) return false;
    const std::size_t left = (bytes_.size() - position_) / kestrel::kInputRecordSize;
    records = std::min(left, max_records);
    std::memcpy(buffer, bytes_.data() + position_, records * kestrel::kInputRecordSize);
    position_ += records * kestrel::kInputRecordSize;
    blocks.push_back(records);
    return true;
  }
  int LastError() const override { return platform::kIoErrnoBase + EIO; }
  std::vector<std::size_t> blocks;

 private:
  std::string bytes_;
  std::size_t position_ = 0;
  std::size_t fail_at_;
};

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

// Two pipes for a child's lines, roomy enough that the child never waits
// for them to be read; a pipe is not cut short by a file-size limit.
class ChildOutput {
 public:
  ChildOutput() {
    for (int* ends : {out_, err_}) {
      if (pipe2(ends, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe failed";
      fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
    }
  }
  ~ChildOutput() {
    for (int fd : {out_[0], out_[1], err_[0], err_[1]})
      if (fd >= 0) close(fd);
  }
  int out() const { return out_[1]; }
  int err() const { return err_[1]; }
  // Once the child is gone: what it wrote.
  std::string Out() { return Drain(out_); }
  std::string Err() { return Drain(err_); }

 private:
  static std::string Drain(int* ends) {
    if (ends[1] >= 0) close(std::exchange(ends[1], -1));
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    return text;
  }
  int out_[2] = {-1, -1};
  int err_[2] = {-1, -1};
};

using files_test::ReadFile;
using files_test::TempDir;
using files_test::WriteFile;

inline bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace kestrel_test
