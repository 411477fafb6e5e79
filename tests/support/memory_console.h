// A GoogleTest fixture for everything drawn on the console: each test gets a
// fresh screen and an empty key queue, the memory backend attached, a fake
// clock installed and a fatal-error handler that throws FatalErrorRaised.
// Links the kit (for the fatal-error handler).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "kit/screen.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/memory_backend.h"
#include "platform/screen_model.h"

namespace testsupport {

// What FatalError raises under the fixture instead of ending the program.
class FatalErrorRaised : public std::runtime_error {
 public:
  explicit FatalErrorRaised(std::string_view message)
      : std::runtime_error(std::string(message)), message_(message) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

class MemoryConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Console& con = platform::TheConsole();
    con.Attach(nullptr, nullptr);
    con.Reset();
    con.Screen() = platform::ScreenModel();
    con.SetCursorShape(platform::CursorShape::Line);
    con.Attach(&sink, &keys);
    keys.AttachClock(&clock);
    previous_clock_ = platform::SetClock(&clock);
    previous_fatal_ = kit::SetFatalHandler(
        [](std::string_view message) { throw FatalErrorRaised(message); });
    kit::RangeCheck = true;
  }

  void TearDown() override {
    platform::Console& con = platform::TheConsole();
    con.Attach(nullptr, nullptr);
    con.Reset();
    kit::SetFatalHandler(previous_fatal_);
    platform::SetClock(previous_clock_);
    kit::RangeCheck = true;
  }

  static platform::Console& console() { return platform::TheConsole(); }
  static platform::ScreenModel& screen() { return platform::TheConsole().Screen(); }

  // The characters (code page 437 bytes) of row, columns first to last,
  // absolute and inclusive.
  static std::string RowText(int row, int first = 1, int last = platform::kColumns) {
    std::string text;
    for (int column = first; column <= last; ++column)
      text += static_cast<char>(screen().CharAt(column, row));
    return text;
  }
  // Their attributes.
  static std::vector<std::uint8_t> RowAttrs(int row, int first = 1, int last = platform::kColumns) {
    std::vector<std::uint8_t> attrs;
    for (int column = first; column <= last; ++column) attrs.push_back(screen().AttrAt(column, row));
    return attrs;
  }
  static std::uint8_t AttrAt(int column, int row) { return screen().AttrAt(column, row); }

  // Keys typed when the program next waits, one per wait.
  void Keys(std::initializer_list<std::uint16_t> keystrokes) { keys.Type(keystrokes); }
  // Plain text as keystrokes ("\r" is Enter, "\x1b" Esc, "\b" Backspace).
  void TypeText(std::string_view text) { keys.TypeText(text); }

  platform::FakeClock clock;
  platform::MemorySink sink;
  platform::MemoryKeys keys;

 private:
  platform::Clock* previous_clock_ = nullptr;
  kit::FatalHandler previous_fatal_;
};

}  // namespace testsupport
