// A test program for the terminal backend (never installed): a titled frame,
// and inside it one line for each keystroke read, with its running number,
// its code and its name. Ins switches the cursor between line and block as
// the line editor does; q ends the program, Ctrl+F ends it through the
// kit's fatal error and Ctrl+X through exit() from inside. A mouse event
// shows as what it is and its cell ("Mouse click 1 at 10,5").
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "kit/keyboard.h"
#include "kit/mouse.h"
#include "kit/screen.h"
#include "platform/console.h"
#include "platform/key_decoder.h"
#include "platform/keys.h"
#include "platform/terminal.h"

namespace {

struct KeyName {
  std::uint16_t keystroke;
  const char* name;
};
constexpr KeyName kNames[] = {
    {platform::key::Up, "Up"},           {platform::key::Down, "Down"},
    {platform::key::Left, "Left"},       {platform::key::Right, "Right"},
    {platform::key::Home, "Home"},       {platform::key::End, "End"},
    {platform::key::PgUp, "PgUp"},       {platform::key::PgDn, "PgDn"},
    {platform::key::Ins, "Ins"},         {platform::key::Del, "Del"},
    {platform::key::CtrlLeft, "Ctrl+Left"}, {platform::key::CtrlRight, "Ctrl+Right"},
    {0x77E0, "Ctrl+Home"},               {0x75E0, "Ctrl+End"},
    {platform::key::F1, "F1"},           {0x3C00, "F2"},
    {0x4400, "F10"},                     {0x8600, "F12"},
    {platform::key::Enter, "Enter"},     {platform::key::KeypadEnter, "Keypad Enter"},
    {platform::key::Esc, "Esc"},         {platform::key::Backspace, "Backspace"},
    {platform::key::Tab, "Tab"},         {0x0F00, "Shift+Tab"},
    {0x1E01, "Ctrl+A"},
};

std::string MouseName(const platform::MouseEvent& event) {
  using Kind = platform::MouseEvent::Kind;
  std::string name = "Mouse ";
  if (event.kind == Kind::Click)
    name += std::string(event.button == platform::MouseButton::Right ? "right " : "") + "click " +
            std::to_string(event.clicks);
  else
    name += event.kind == Kind::WheelUp ? "wheel up" : "wheel down";
  return name + " at " + std::to_string(event.cell.x) + "," + std::to_string(event.cell.y);
}

std::string NameOf(std::uint16_t keystroke) {
  if (keystroke == platform::key::Mouse) return MouseName(kit::LastMouse());
  for (const KeyName& entry : kNames)
    if (entry.keystroke == keystroke) return entry.name;
  const std::uint8_t character = platform::key::CharOf(keystroke);
  if (character >= 0x20 && character != 0xE0) return std::string("Char ") + char(character);
  return "Other";
}

void Run() {
  kit::DrawTitledWindow(1, 1, 80, 25, 0x07, 1, "Key echo", 0x1E, "q ends", 0x0E, 1);
  kit::LineCursor();
  bool line_cursor = true;
  platform::ScreenModel& screen = platform::TheConsole().Screen();
  for (int count = 1;; ++count) {
    std::uint16_t keystroke = 0;
    kit::ReadKeyWord(keystroke);
    if (keystroke == platform::KeystrokeOfChar('q')) break;
    if (keystroke == platform::KeystrokeOfChar(0x06)) kit::FatalError("key_echo: fatal error on request");
    if (keystroke == platform::KeystrokeOfChar(0x18)) std::exit(3);
    char line[64];
    std::snprintf(line, sizeof line, "%03d %04X %s", count, keystroke, NameOf(keystroke).c_str());
    screen.Write(line);
    screen.WriteLn();
    if (keystroke == platform::key::Ins) {
      line_cursor = !line_cursor;
      line_cursor ? kit::LineCursor() : kit::BlockCursor();
    }
  }
}

}  // namespace

int main() {
  if (!platform::TerminalSession::Available()) {
    std::fputs("key_echo: standard input and output must be a terminal\n", stderr);
    return 2;
  }
  try {
    platform::TerminalSession terminal;
    Run();
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "key_echo: %s\n", error.what());
    return 2;
  }
  return 0;
}
