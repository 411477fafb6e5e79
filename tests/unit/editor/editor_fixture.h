// The editor on the memory console, with its configuration in a scratch
// directory and every presented screen kept, so that a test can see what
// the operator saw while the program waited.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "config/store.h"
#include "editor/help.h"
#include "platform/console.h"
#include "platform/screen_model.h"
#include "tests/support/memory_console.h"

namespace editor_test {

// Every screen the program showed, in order.
class RecordingSink : public platform::ScreenSink {
 public:
  void Present(const platform::ScreenModel& screen, platform::CursorShape cursor) override {
    screens.push_back(screen);
    cursors.push_back(cursor);
  }
  std::vector<platform::ScreenModel> screens;
  std::vector<platform::CursorShape> cursors;
};

inline std::string RowOf(const platform::ScreenModel& screen, int row, int first = 1,
                         int last = platform::kColumns) {
  std::string text;
  for (int column = first; column <= last; ++column) text += static_cast<char>(screen.CharAt(column, row));
  return text;
}

// What action writes to standard error.
inline std::string StandardErrorOf(const std::function<void()>& action) {
  std::fflush(stderr);
  FILE* capture = std::tmpfile();
  if (capture == nullptr) return "(standard error not captured)";
  const int saved = dup(STDERR_FILENO);
  dup2(fileno(capture), STDERR_FILENO);
  action();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text;
  std::rewind(capture);
  for (int c; (c = std::fgetc(capture)) != EOF;) text += static_cast<char>(c);
  std::fclose(capture);
  return text;
}

inline std::string TextOf(const platform::ScreenModel& screen) {
  std::string text;
  for (int row = 1; row <= platform::kRows; ++row) text += RowOf(screen, row) + "\n";
  return text;
}

class EditorTest : public testsupport::MemoryConsoleTest {
 protected:
  void SetUp() override {
    MemoryConsoleTest::SetUp();
    console().Attach(&recorder, &keys);
    std::string pattern = (std::filesystem::temp_directory_path() / "norvcfg-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern + "/";
    config::ConfigDirectory = dir;
    config::ConfigFileName = "NORVANE.CFG";
    // The help file beside the configuration, as for a program installed
    // in the gateway's directory.
    saved_help_directories_ = editor::HelpDirectories();
    editor::HelpDirectories() = {dir};
    std::memset(&config::TheConfig, 0, sizeof config::TheConfig);
    config::Loaded.LoadSnapshot = 0;
    // A rescue copy that cannot go beside the configuration goes here.
    std::string home_pattern = (std::filesystem::temp_directory_path() / "norvcfg-home-XXXXXX").string();
    ASSERT_NE(mkdtemp(home_pattern.data()), nullptr);
    home = home_pattern + "/";
    if (const char* previous = getenv("HOME")) previous_home = previous;
    setenv("HOME", home.c_str(), 1);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    std::filesystem::remove_all(home, ignored);
    setenv("HOME", previous_home.c_str(), 1);
    editor::HelpDirectories() = saved_help_directories_;
    MemoryConsoleTest::TearDown();
  }

  void WriteFile(const std::string& name, std::string_view bytes) {
    std::ofstream out(dir + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(dir + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(dir + name); }

  // Whether any screen shown so far holds text.
  bool WasShown(std::string_view text) const {
    for (const auto& screen : recorder.screens)
      if (TextOf(screen).find(text) != std::string::npos) return true;
    return false;
  }
  // The last screen shown that holds text; the current screen when none does.
  const platform::ScreenModel& ScreenWith(std::string_view text) const {
    for (auto it = recorder.screens.rbegin(); it != recorder.screens.rend(); ++it)
      if (TextOf(*it).find(text) != std::string::npos) return *it;
    return platform::TheConsole().Screen();
  }

  // A key typed well after every timed notice of the start-up has passed.
  void KeyAfterNotices(std::uint16_t keystroke) { keys.Type(keystroke, 10000); }

  RecordingSink recorder;
  std::string dir;
  std::string home;

 private:
  std::vector<std::string> saved_help_directories_;
  std::string previous_home;
};

}  // namespace editor_test
