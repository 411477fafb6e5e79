// The screen save slots, one purpose each for the whole program, so that a
// pop-up opened over another never takes the outer one's slot.
#pragma once

#include <cstdint>

namespace editor::slot {

inline constexpr std::uint8_t kForm = 0;          // every open form (taken by the kit's Window)
inline constexpr std::uint8_t kMainScreen = 1;    // the main screen behind the main menu
inline constexpr std::uint8_t kAdvancedMenu = 2;  // the screen behind the advanced setup menu
inline constexpr std::uint8_t kNotice = 3;        // the start-up notice, and the name lists
inline constexpr std::uint8_t kUseridForm = 4;    // the custom userid options form
inline constexpr std::uint8_t kHelp = 5;          // the help viewer, over any screen

}  // namespace editor::slot
