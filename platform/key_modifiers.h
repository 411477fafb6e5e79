// The modifier bits of a key or a mouse report, shared by the key decoder
// and the mouse.
#pragma once

namespace platform {

// As xterm numbers them (its parameter is 1 + these bits).
inline constexpr unsigned kShift = 1, kAlt = 2, kCtrl = 4;

}  // namespace platform
