// A configuration directory of its own for every test, and the record
// state reset around it.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "config/store.h"
#include "platform/clock.h"

namespace config::testing {

inline std::string RecordBytes(const ConfigRecord& r) {
  return std::string(reinterpret_cast<const char*>(&r), kRecordSize);
}

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "norvane-config-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ConfigDirectory = dir_ + "/";
    ConfigFileName = "NORVANE.CFG";
    LoadSnapshot = 0;
    // Whatever the record held before, a load starts from zero.
    std::memset(&TheConfig, 0xCC, sizeof TheConfig);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string PathOf(std::string_view name) const { return dir_ + "/" + std::string(name); }

  void WriteFile(std::string_view name, std::string_view bytes) const {
    std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
  }
  std::string ReadFile(std::string_view name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
    return names;
  }

  // Loads, remembering what was said.
  void Load() {
    notices_.clear();
    LoadConfiguration([this](std::string_view text) { notices_.emplace_back(text); });
  }
  // Saves, answering the question with answer.
  SaveOutcome Save(bool answer) {
    questions_.clear();
    return SaveConfiguration([this, answer](std::string_view q) {
      questions_.emplace_back(q);
      return answer;
    });
  }

  std::string dir_;
  std::vector<std::string> notices_;
  std::vector<std::string> questions_;
  platform::FakeClock clock_;
  platform::ScopedClock scoped_clock_{&clock_};
};

}  // namespace config::testing
