// The one-row message box and the Yes/No reader that answers it.
#pragma once

#include <cstdint>
#include <string_view>

namespace kit {

inline constexpr std::uint8_t MessageFrameAttr = 0x4F;
inline constexpr std::uint8_t MessageTextAttr = 0x4F;
inline constexpr std::uint8_t MessageFrame = 4;

// The one-row message box over rows 10 to 12; does not wait. Unless
// keep_state, its inside stays the text window with the cursor after the
// text, where AskYesNo then echoes the answer.
void ShowMessage(std::string_view text, bool keep_state);

inline constexpr char YesKey = 'Y';
inline constexpr char NoKey = 'N';
inline constexpr std::string_view YesText = "Yes";
inline constexpr std::string_view NoText = "No ";

// Waits for Y or N (Enter stands for def), echoes "Yes" or "No " at the
// cursor and returns 'Y' or 'N'.
char AskYesNo(char def);

}  // namespace kit
