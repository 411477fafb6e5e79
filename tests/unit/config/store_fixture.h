// A configuration directory of its own for every test, and the record
// state reset around it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "config/store.h"
#include "platform/clock.h"

namespace config::testing {

inline std::string RecordBytes(const ConfigRecord& r) {
  return std::string(reinterpret_cast<const char*>(&r), kRecordSize);
}

// A record with a site address and the current revision, the rest zero.
inline ConfigRecord SomeRecord(std::string_view site) {
  ConfigRecord r{};
  r.SiteAddress = site;
  r.RecordRevision = kCurrentRevision;
  return r;
}

// The writing step of a save alone: no question asked, not even about
// another program's change. True when the record was written.
inline bool WriteConfiguration() { return RetrySave({}) == SaveOutcome::Written; }

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "norvane-config-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    ConfigDirectory = dir_ + "/";
    ConfigFileName = "NORVANE.CFG";
    Loaded.LoadSnapshot = 0;
    // Whatever the record held before, a load starts from zero.
    std::memset(&TheConfig, 0xCC, sizeof TheConfig);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string PathOf(std::string_view name) const { return dir_ + "/" + std::string(name); }
  // The events of the configuration file, NORVANE.CFG of the test unless
  // path names another.
  StoreEvent On(Event what, int error = 0) const { return {what, PathOf("NORVANE.CFG"), error}; }
  StoreEvent Creating(std::string path = {}) const {
    return {Event::NewRecord, path.empty() ? PathOf("NORVANE.CFG") : path};
  }
  StoreEvent SaveQuestion() const {
    return {Event::SaveChanges, PathOf("NORVANE.CFG")};
  }

  void WriteFile(std::string_view name, std::string_view bytes) const {
    std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good());
  }
  std::string ReadFile(std::string_view name) const {
    std::ifstream in(PathOf(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The names in the directory, sorted.
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // After a save: the file, and the lock file that every save leaves.
  static std::vector<std::string> SavedAnd(std::vector<std::string> names = {}) {
    names.insert(names.end(), {".NORVANE.CFG.lock", "NORVANE.CFG"});
    std::sort(names.begin(), names.end());
    return names;
  }

  // Loads, remembering what was told.
  void Load() {
    notices_.clear();
    loaded_ = LoadConfiguration([this](const StoreEvent& event) { notices_.push_back(event); });
  }
  // Saves, answering every question with answer.
  SaveOutcome Save(bool answer) {
    questions_.clear();
    return SaveConfiguration([this, answer](const StoreEvent& question) {
      questions_.push_back(question);
      return answer;
    });
  }

  std::string dir_;
  bool loaded_ = false;  // what the last Load gave
  std::vector<StoreEvent> notices_;
  std::vector<StoreEvent> questions_;
  platform::FakeClock clock_;
  platform::ScopedClock scoped_clock_{&clock_};
};

}  // namespace config::testing

namespace config {

inline void PrintTo(const StoreEvent& event, std::ostream* os) {
  *os << "{event " << static_cast<int>(event.what) << ", " << event.path << ", error " << event.error
      << ", owner " << event.owner << ", count " << event.count << "}";
}

}  // namespace config
