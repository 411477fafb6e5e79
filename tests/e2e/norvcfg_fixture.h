// norvcfg end to end, as a sysop meets it: the real program in tmux, in a
// directory of its own beside its help file, and the NORVANE.CFG it leaves.
#pragma once

#include <stdlib.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "tests/support/tmux.h"

namespace norvcfg_e2e {

namespace fs = std::filesystem;
using testsupport::TmuxOptions;
using testsupport::TmuxSession;

inline constexpr std::size_t kRecordSize = 24891;
// The exit status of a command line, a directory or a value refused.
inline constexpr int kExitRefused = 2;
inline constexpr std::string_view kMainMenuItem = "Advanced setup options";
// A line of the information box, and the top-left corner of the message box
// a notice stands in.
inline constexpr std::string_view kInformationHint = "Press F1 on any menu";
inline constexpr std::string_view kMessageBoxCorner = "╒═";

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// The main menu, with no box over it: the information box, drawn before
// the menu, hides where it stands.
inline bool MenuShows(const std::string& screen) {
  return Contains(screen, kMainMenuItem) && !Contains(screen, kInformationHint);
}

// A box that a key ends before its time: the information box, or a notice
// of the load, which comes before the main menu.
inline bool ShowsAPausingBox(const std::string& screen) {
  return Contains(screen, kInformationHint) ||
         (!Contains(screen, kMainMenuItem) && Contains(screen, kMessageBoxCorner));
}

// The names in a directory: what a run left there.
inline std::set<std::string> EntriesOf(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.insert(entry.path().filename());
  return names;
}

inline std::string ShortStrAt(const std::string& record, std::size_t offset) {
  return record.substr(offset + 1, static_cast<std::uint8_t>(record[offset]));
}

// A scratch directory for each test, removed afterwards, and the directory
// of the programs under test.
class Scratch : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = getenv("NORVANE_BIN");
    ASSERT_NE(bin, nullptr) << "NORVANE_BIN names the directory of the programs";
    bin_ = bin;
    std::string pattern = (fs::temp_directory_path() / "norvane-e2e-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    // $HOME of the programs, where a rescue copy goes that cannot go beside
    // the configuration.
    std::string home_pattern = (fs::temp_directory_path() / "norvane-e2e-home-XXXXXX").string();
    ASSERT_NE(mkdtemp(home_pattern.data()), nullptr);
    home_ = home_pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!dir_.empty()) fs::remove_all(dir_, ignored);
    if (!home_.empty()) fs::remove_all(home_, ignored);
  }

  // The editor and its help file side by side in dir, as a sysop installs them.
  void InstallEditorHere() {
    fs::copy_file(bin_ / "norvcfg", dir_ / "norvcfg");
    fs::copy_file(bin_ / "NORVCFG.HLP", dir_ / "NORVCFG.HLP");
  }

  TmuxOptions Here() const {
    TmuxOptions options;
    options.directory = dir_.string();
    options.environment.push_back("HOME=" + home_.string());
    return options;
  }

  // Waits for the main menu of an editor just started. The boxes that stand
  // for a while before it (a notice of the load, the information box) are
  // each closed with a key once they show; the menu ignores that key should
  // the box have closed by itself meanwhile. A test that looks for a notice
  // waits for it first: a key typed before it shows would skip it.
  static void WaitForMenu(TmuxSession& tmux, int timeout_ms = 15000) {
    ASSERT_TRUE(tmux.Started()) << tmux.Error();
    std::string pressed_on;
    ASSERT_TRUE(tmux.WaitUntil(
        [&](const std::string& screen) {
          if (MenuShows(screen)) return true;
          if (ShowsAPausingBox(screen) && screen != pressed_on) {
            tmux.SendKeys({"Space"});
            pressed_on = screen;
          }
          return false;
        },
        timeout_ms))
        << tmux.LastCapture();
  }

  // As WaitForMenu, but with no key: the information box shows, and closes
  // by itself.
  static void WaitForMenuUntouched(TmuxSession& tmux, int timeout_ms = 15000) {
    ASSERT_TRUE(tmux.Started()) << tmux.Error();
    ASSERT_TRUE(tmux.WaitForText(kInformationHint, timeout_ms)) << tmux.LastCapture();
    ASSERT_TRUE(tmux.WaitUntil(MenuShows, timeout_ms)) << tmux.LastCapture();
  }

  // From the main menu: System options opened, its switch n (0 the first)
  // flipped, and back in the main menu, the record changed.
  static void FlipASwitch(TmuxSession& tmux, int n = 0) {
    tmux.SendKeys({"Down", "Down", "Enter"});  // System options
    ASSERT_TRUE(tmux.WaitForText("Inbound mail")) << tmux.LastCapture();
    for (int i = 0; i < n; ++i) tmux.SendKeys({"Down"});
    tmux.SendKeys({"Enter", "Escape"});  // flip the switch, close the form
    ASSERT_TRUE(tmux.WaitForTextGone("Inbound mail", "   Quit")) << tmux.LastCapture();
  }

  fs::path bin_, dir_, home_;
};

// The editor installed in the scratch directory, run in tmux.
class Norvcfg : public Scratch {
 protected:
  void SetUp() override {
    if (!testsupport::TmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
    Scratch::SetUp();
    InstallEditorHere();
  }

  fs::path Config() const { return dir_ / "NORVANE.CFG"; }
};

}  // namespace norvcfg_e2e
