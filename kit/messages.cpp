#include "kit/messages.h"

#include <string>

#include "kit/screen.h"
#include "base/text.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/screen_model.h"

namespace kit {

void ShowMessage(std::string_view text, bool keep_state, const MessageStyle& style) {
  platform::ScreenModel& screen = Screen();
  const std::uint8_t attr = screen.Attr();
  const platform::TextWindow window = screen.Window();
  const int x = screen.WhereX(), y = screen.WhereY();

  DrawWindow(10, 10, 70, 12, style.frame_attr, style.frame);
  screen.SetAttr(style.text_attr);
  std::string centred = base::CenterStr(text, 60);
  // A text that fills the one-row inside would wrap and scroll itself out of
  // sight; its last cell is stored directly instead, as a frame corner is.
  if (static_cast<int>(centred.size()) >= screen.WindowWidth()) {
    const auto last = static_cast<std::uint8_t>(centred.back());
    centred.pop_back();
    screen.Write(centred);
    screen.Store(screen.CursorColumn(), screen.CursorRow(), last, style.text_attr);
  } else {
    screen.Write(centred);
  }

  if (keep_state) {
    screen.SetWindow(window.left, window.top, window.right, window.bottom);
    screen.GotoXY(x, y);
    screen.SetAttr(attr);
  }
}

char AskYesNo(char def) {
  constexpr std::uint8_t kEnter = platform::key::CharOf(platform::key::Enter);
  platform::Console& console = platform::TheConsole();
  std::uint8_t answer = 0;
  while (answer != YesKey && answer != NoKey) {
    answer = console.ReadChar();
    if (answer == 0) {
      // An extended key: its scan code (Shift+F6 is 'Y') is no answer.
      console.ReadChar();
      continue;
    }
    if (answer == kEnter) answer = static_cast<std::uint8_t>(def);
    answer = base::AsciiUpper(answer);
  }
  Screen().Write(answer == YesKey ? YesText : NoText);
  return static_cast<char>(answer);
}

}  // namespace kit
