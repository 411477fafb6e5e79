// norvcfg end to end, as a sysop meets it: the real program in tmux, in a
// directory of its own beside its help file, and the NORVANE.CFG it leaves.
#pragma once

#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "tests/support/tmux.h"

namespace norvcfg_e2e {

namespace fs = std::filesystem;
using testsupport::TmuxOptions;
using testsupport::TmuxSession;

inline constexpr std::size_t kRecordSize = 24891;
inline constexpr std::string_view kMainMenuItem = "Advanced setup options";

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::string ShortStrAt(const std::string& record, std::size_t offset) {
  return record.substr(offset + 1, static_cast<std::uint8_t>(record[offset]));
}

class Norvcfg : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    const char* bin = getenv("NORVANE_BIN");
    ASSERT_NE(bin, nullptr) << "NORVANE_BIN names the directory of the programs";
    std::string pattern = (fs::temp_directory_path() / "norvcfg-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // Installed as a sysop would: the program and its help file side by side.
    fs::copy_file(fs::path(bin) / "norvcfg", dir_ / "norvcfg");
    fs::copy_file(fs::path(bin) / "NORVCFG.HLP", dir_ / "NORVCFG.HLP");
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
  }

  TmuxOptions Here() const {
    TmuxOptions options;
    options.directory = dir_.string();
    return options;
  }
  fs::path Config() const { return dir_ / "NORVANE.CFG"; }

  // Starts the editor (optionally through a shell line) and waits for the
  // main menu.
  void WaitForMenu(TmuxSession& tmux) {
    ASSERT_TRUE(tmux.Started()) << tmux.Error();
    ASSERT_TRUE(tmux.WaitForText(kMainMenuItem, 8000)) << tmux.LastCapture();
    // The start-up information box closes by itself; the menu is then alone.
    ASSERT_TRUE(tmux.WaitForTextGone("Press F1 on any menu", "   Quit")) << tmux.LastCapture();
  }

  fs::path dir_;
};

}  // namespace norvcfg_e2e
