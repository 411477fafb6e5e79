// Records and the indexing loop of kestrel.
#include <algorithm>
#include <vector>

#include "indexer/kestrel.h"
#include "kit/crc32.h"
#include "kit/text.h"

namespace kestrel {

namespace {

bool IsBlank(std::uint8_t c) { return c == ' ' || c == '\t'; }

// UpperChar for every byte, held next to the loop, with whether the result
// is printable ASCII.
struct UpperCaseTable {
  std::uint8_t upper[256];
  bool plain[256];
  UpperCaseTable() {
    for (int c = 0; c < 256; ++c) {
      upper[c] = kit::UpperChar(static_cast<std::uint8_t>(c));
      plain[c] = c >= 0x20 && c < 0x7F;
    }
  }
};
const UpperCaseTable kUpper;

}  // namespace

void PrepareName(const std::uint8_t* record, PreparedName& name) {
  const std::uint8_t* raw = record + 1;
  std::size_t begin = 0;
  std::size_t end = std::min<std::size_t>(record[0], kMaxNameLength);
  while (begin < end && IsBlank(raw[begin])) ++begin;
  while (end > begin && IsBlank(raw[end - 1])) --end;
  bool plain = true;
  for (std::size_t i = begin; i < end; ++i) {
    const std::uint8_t c = kUpper.upper[raw[i]];
    name.text[i - begin] = c;
    plain &= kUpper.plain[c];
  }
  name.length = end - begin;
  name.plain = plain;
}

void EncodeRecord(const PreparedName& name, std::uint8_t* out) {
  const std::uint32_t hash = kit::Crc32(name.text, name.length, 0xFFFFFFFF);
  for (int i = 0; i < 4; ++i) {
    out[i] = static_cast<std::uint8_t>(hash >> (8 * i));
    out[4 + i] = static_cast<std::uint8_t>(kHandleHash >> (8 * i));
  }
}

IndexOutcome IndexUsers(RecordReader& input, RecordWriter& output, Console& progress,
                        std::size_t block_records) {
  IndexOutcome outcome;
  block_records = std::max<std::size_t>(block_records, 1);
  std::vector<std::uint8_t> in(block_records * kInputRecordSize);
  std::vector<std::uint8_t> out(block_records * kOutputRecordSize);
  PreparedName name{};
  for (;;) {
    std::size_t records = 0;
    if (!input.Read(in.data(), block_records, records)) {
      outcome.read_failed = true;
      break;
    }
    if (records == 0) break;
    records = std::min(records, block_records);
    for (std::size_t i = 0; i < records; ++i) {
      PrepareName(&in[i * kInputRecordSize], name);
      EncodeRecord(name, &out[i * kOutputRecordSize]);
      progress.IndexedLine(name);
    }
    outcome.names += records;
    if (!output.Write(out.data(), records)) {
      outcome.write_failed = true;
      break;
    }
    if (progress.terminal()) progress.Flush();
  }
  return outcome;
}

}  // namespace kestrel
