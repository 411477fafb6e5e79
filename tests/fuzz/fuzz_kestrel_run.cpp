// Any bytes as USERS.IDX, indexed by kestrel's whole run on real files in a
// scratch directory (its opens, reads, writes and replace): the run must
// succeed, and USERSIDX.BBS must hold one 8-byte record per whole 39-byte
// input record, in order: the hash of the trimmed, upper-cased name, then
// 0xFFFFFFFF.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "indexer/kestrel.h"
#include "base/crc32.h"
#include "base/text.h"

namespace {

constexpr std::size_t kInputRecord = 39;
constexpr std::size_t kOutputRecord = 8;
constexpr std::size_t kNameLimit = 36;

std::uint32_t LittleEndianAt(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int b = 3; b >= 0; --b) value = value << 8 | static_cast<std::uint8_t>(bytes[at + b]);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const std::string& dir = fuzz::ScratchDirectory();
  fuzz::WriteFile(dir + "USERS.IDX", fuzz::AsText(data, size));

  kestrel::Console out(devnull, false);
  kestrel::Console err(devnull, false);
  const std::vector<std::string_view> arguments = {dir, dir};
  fuzz::Check(kestrel::Run(arguments, out, err) == 0, "the run succeeds");

  const std::string index = fuzz::ReadFile(dir + "USERSIDX.BBS");
  const std::size_t records = size / kInputRecord;
  fuzz::Check(index.size() == records * kOutputRecord, "one output record per input record");
  for (std::size_t i = 0; i < records; ++i) {
    const std::uint8_t* record = data + i * kInputRecord;
    const std::size_t length = record[0] > kNameLimit ? kNameLimit : record[0];
    const std::string name = base::UpperStr(
        base::TrimStr(std::string(reinterpret_cast<const char*>(record + 1), length)));
    fuzz::Check(LittleEndianAt(index, i * kOutputRecord) ==
                    base::Crc32(name.data(), name.size(), 0xFFFFFFFF),
                "the name's hash");
    fuzz::Check(LittleEndianAt(index, i * kOutputRecord + 4) == 0xFFFFFFFF, "the handle's hash");
  }
  return 0;
}
