// The editor's look in one place: the frames and colours of its forms,
// lists, menus, boxes, messages, main screen and the screen it leaves.
#pragma once

#include <cstdint>

#include "kit/messages.h"
#include "kit/picklist.h"
#include "kit/screen.h"

namespace editor {

// Frame corners on the screen: left column, top row, right column, bottom
// row, from 1.
struct Corners {
  std::uint8_t x1, y1, x2, y2;
};

// A pick list's frame and colours.
struct ListStyle {
  std::uint8_t frame, window, item, bar;
};

// A form's frame and colours.
struct FormStyle {
  std::uint8_t frame, window, title, bracket_frame;
  std::uint8_t label, value, current_label, editing;
};

namespace theme {

using namespace kit::colour;
namespace frame = kit::frame;

// Every form and the entry windows behind the lists.
inline constexpr FormStyle kForm{.frame = frame::Double,
                                 .window = White,
                                 .title = LightCyan,
                                 .bracket_frame = frame::DoubleHorizontal,
                                 .label = Cyan,
                                 .value = LightGrey,
                                 .current_label = LightCyan,
                                 .editing = Cyan};
// Headings and hints written inside a form.
inline constexpr std::uint8_t kFormNote = Yellow;

// Menus and list editors; the help viewer lights no row.
inline constexpr ListStyle kList{.frame = frame::Double,
                                 .window = White,
                                 .item = LightGrey,
                                 .bar = LightCyan};
inline constexpr ListStyle kHelpViewer{.frame = frame::Double,
                                       .window = White,
                                       .item = LightGrey,
                                       .bar = LightGrey};
// Titles and footers set into a list's frame.
inline constexpr std::uint8_t kListCaption = LightCyan;
inline constexpr std::uint8_t kListBrackets = frame::DoubleHorizontal;
// The colour code that starts the help viewer's own notices ("Topic not
// found..."): a foreground on black, as every code in a list's line is.
inline constexpr std::uint8_t kHelpNotice = Yellow;

// The notices and questions of the load and the save.
inline constexpr kit::MessageStyle kMessage{.frame = frame::DoubleHorizontal,
                                            .frame_attr = kit::Attr(White, Red),
                                            .text_attr = kit::Attr(White, Red)};

// The main screen behind everything.
inline constexpr std::uint8_t kScreen = LightGrey;
inline constexpr std::uint8_t kTitleRow = kit::Attr(White, Blue);
inline constexpr std::uint8_t kHelpRow = kit::Attr(LightBlue, Blue);
inline constexpr std::uint8_t kDesktopFrame = frame::Single;
inline constexpr std::uint8_t kDesktopFrameColour = White;
inline constexpr std::uint8_t kDesktopPattern = DarkGrey;

// The information box.
inline constexpr std::uint8_t kInfoFrame = frame::Double;
inline constexpr std::uint8_t kInfoFrameColour = White;
inline constexpr std::uint8_t kInfoProduct = Yellow;
inline constexpr std::uint8_t kInfoText = White;
inline constexpr std::uint8_t kInfoHints = LightCyan;

// The screen left behind at every end, cleared for the shell.
inline constexpr std::uint8_t kExitScreen = LightGrey;

}  // namespace theme

// The list's window at corners in style.
inline void SetListWindow(kit::PickList& list, Corners at, ListStyle style) {
  list.SetWindow(at.x1, at.y1, at.x2, at.y2, style.frame, style.window, style.item, style.bar);
}

}  // namespace editor
