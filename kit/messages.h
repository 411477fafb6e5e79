// The one-row message box and the Yes/No reader that answers it.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/screen.h"

namespace kit {

// The box every message of the kit stands in unless a caller passes its own:
// white on red in single verticals and double horizontals.
inline constexpr std::uint8_t MessageFrameAttr = Attr(colour::White, colour::Red);
inline constexpr std::uint8_t MessageTextAttr = Attr(colour::White, colour::Red);
inline constexpr std::uint8_t MessageFrame = frame::DoubleHorizontal;

struct MessageStyle {
  std::uint8_t frame = MessageFrame;
  std::uint8_t frame_attr = MessageFrameAttr;
  std::uint8_t text_attr = MessageTextAttr;
};

// The one-row message box over rows 10 to 12; does not wait. Unless
// keep_state, its inside stays the text window with the cursor after the
// text, where AskYesNo then echoes the answer.
void ShowMessage(std::string_view text, bool keep_state, const MessageStyle& style = {});

inline constexpr char YesKey = 'Y';
inline constexpr char NoKey = 'N';
inline constexpr std::string_view YesText = "Yes";
inline constexpr std::string_view NoText = "No ";

// Waits for Y or N (Enter stands for def), echoes "Yes" or "No " at the
// cursor and returns 'Y' or 'N'.
char AskYesNo(char def);

}  // namespace kit
