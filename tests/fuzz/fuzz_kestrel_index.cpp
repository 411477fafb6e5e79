// Any bytes as USERS.IDX: one 8-byte record per whole 39-byte record, in
// order, each the hash of its trimmed, upper-cased name and 0xFFFFFFFF.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "indexer/kestrel.h"
#include "kit/crc32.h"
#include "kit/text.h"

namespace {

// Hands the input out in whole records and moves position_ on by what it gave. The division drops
// a partial record at the end: 100 bytes give 100 / 39 = 2 records, and the last 22 bytes are
// never delivered. Once less than one record is left, a call still returns true with records at 0,
// which is how the end of the input shows.
class BytesReader : public kestrel::RecordReader {
 public:
  BytesReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Read(std::uint8_t* buffer, std::size_t max_records, std::size_t& records) override {
    records = std::min((size_ - position_) / kestrel::kInputRecordSize, max_records);
    if (records > 0) std::memcpy(buffer, data_ + position_, records * kestrel::kInputRecordSize);
    position_ += records * kestrel::kInputRecordSize;
    return true;
  }
  int LastError() const override { return 0; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

class BytesWriter : public kestrel::RecordWriter {
 public:
  bool Write(const std::uint8_t* buffer, std::size_t records) override {
    bytes.append(reinterpret_cast<const char*>(buffer), records * kestrel::kOutputRecordSize);
    return true;
  }
  std::string bytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  BytesReader reader(data, size);
  BytesWriter writer;
  kestrel::Console progress(devnull, false);
  // The first bytes choose the slices and workers too.
  kestrel::IndexOptions options;
  // The bytes that pick the options stay part of the records, so the output must be the same
  // however the work is cut up. A first byte of 39 gives 1 + 39 % 16 = 8 records a slice; workers
  // range from 1 to 4, slices in flight from 2 to 4.
  options.slice_records = size > 0 ? 1 + data[0] % 16 : 1;
  options.workers = size > 1 ? 1 + data[1] % 4 : 1;
  options.slices_in_flight = size > 2 ? 2 + data[2] % 3 : 2;
  const kestrel::IndexOutcome outcome = kestrel::IndexUsers(reader, writer, progress, options);
  const std::size_t records = size / kestrel::kInputRecordSize;
  // The size is settled before the loop, which then reads 8 output bytes per record without
  // further bounds checks.
  if (outcome.names != records || writer.bytes.size() != records * 8) std::abort();
  for (std::size_t i = 0; i < records; ++i) {
    const std::uint8_t* record = data + i * kestrel::kInputRecordSize;
    // The first byte is the name's length, capped at 36 so that the name ends at byte 37 at most,
    // inside its own record.
    const std::size_t length = record[0] > 36 ? 36 : record[0];
    const std::string name =
        kit::UpperStr(kit::TrimStr(std::string(reinterpret_cast<const char*>(record + 1), length)));
    const std::uint32_t hash = kit::Crc32(name.data(), name.size(), 0xFFFFFFFF);
    const auto* out = reinterpret_cast<const std::uint8_t*>(writer.bytes.data()) + i * 8;
    // Compared byte by byte, lowest first, whatever the host's byte order: a hash of 0x12345678
    // must be stored as 78 56 34 12, followed by four 0xFF.
    for (int b = 0; b < 4; ++b)
      if (out[b] != static_cast<std::uint8_t>(hash >> (8 * b)) || out[4 + b] != 0xFF) std::abort();
  }
  return 0;
}
