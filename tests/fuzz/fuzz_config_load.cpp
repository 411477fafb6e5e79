// Any bytes as the configuration file: exactly 24891 of them are a record,
// anything else is keyword text. The load must take a record byte for byte
// (only a revision below the current one is raised) and build every other
// record with exact counts.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/record.h"
#include "config/store.h"

namespace {

// A directory of its own for the run, removed at the end.
struct ScratchDirectory {
  std::string path;
  ScratchDirectory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "norvane-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern + "/";
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

const std::string& Directory() {
  static const ScratchDirectory directory;
  return directory.path;
}

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using config::ConfigRecord;
  using config::TheConfig;
  config::ConfigDirectory = Directory();
  config::ConfigFileName = "NORVANE.CFG";
  {
    std::ofstream out(Directory() + "NORVANE.CFG", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }

  bool notified = false;
  config::LoadConfiguration([&](std::string_view) { notified = true; });
  Check(TheConfig.RecordRevision.Get() >= config::kCurrentRevision);

  if (size == config::kRecordSize) {
    Check(!notified);
    ConfigRecord expected;
    std::memcpy(&expected, data, size);
    if (expected.RecordRevision.Get() < config::kCurrentRevision) expected.RecordRevision = config::kCurrentRevision;
    Check(std::memcmp(&expected, &TheConfig, size) == 0);
  } else {
    Check(notified);
    ConfigRecord recounted = TheConfig;
    config::RecountTables(recounted);
    Check(std::memcmp(&recounted, &TheConfig, sizeof recounted) == 0);
    Check(TheConfig.MaxHandleLength <= 20 && TheConfig.MinHandleLength >= 1);
  }
  return 0;
}
