// The text commands on a configuration in a scratch directory, run as
// norvcfg runs them once -config= is resolved: what they print on which
// stream, their exit codes, and the files they leave.
#pragma once

#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "config/defaults.h"
#include "config/store.h"
#include "config/table.h"
#include "editor/command_line.h"
#include "editor/text_commands.h"
#include "platform/clock.h"

namespace editor {

namespace fs = std::filesystem;

inline bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

class TextCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "norvcfg-text-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern + "/";
    config::ConfigDirectory = dir_;
    config::ConfigFileName = "NORVANE.CFG";
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Runs a command line as norvcfg would, after -config= was resolved.
  int Run(std::vector<std::string_view> arguments) {
    output_ = {};
    const CommandLine line = ParseCommandLine(arguments);
    EXPECT_FALSE(line.Refused()) << line.error;
    return RunTextCommand(line, output_);
  }

  void Write(const std::string& name, std::string_view bytes) const {
    std::ofstream out(dir_ + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // A record the editor might have written, its log file set to the
  // gateway's DOS path.
  std::string Record(std::string_view domain = "board.example") const {
    config::ConfigRecord r{};
    config::ApplyDefaults(r, dir_);
    config::RecountTables(r);
    r.Domain = domain;
    r.LogFile = "C:\\NORVANE\\NORVANE.LOG";
    r.MinHandleLength = 4, r.MaxHandleLength = 12;
    r.RecordRevision = config::kCurrentRevision;
    return std::string(reinterpret_cast<const char*>(&r), config::kRecordSize);
  }

  std::string dir_;
  TextOutput output_;
  platform::FakeClock clock_;
  platform::ScopedClock scoped_clock_{&clock_};
};

}  // namespace editor
