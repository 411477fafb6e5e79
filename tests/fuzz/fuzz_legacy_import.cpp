// Any bytes as keyword text, line by line into a record: nothing may crash,
// and the counts must match the entries the lines added.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "config/legacy_import.h"
#include "config/record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  config::ConfigRecord record{};
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    config::ApplyLegacyLine(record, text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  config::CorrectHandleLengths(record);

  config::ConfigRecord recounted = record;
  config::RecountTables(recounted);
  if (std::memcmp(&recounted, &record, sizeof record) != 0) __builtin_trap();
  if (record.MaxHandleLength > 20 || record.MinHandleLength == 0) __builtin_trap();
  return 0;
}
