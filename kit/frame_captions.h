// The title and footer that a list or a form sets into the edges of its
// frame, and the frame drawn with them.
#pragma once

#include <cstdint>
#include <string_view>

#include "kit/screen.h"
#include "base/short_str.h"

namespace kit {

struct FrameCaptions {
  base::ShortStr<80> title{};
  base::ShortStr<80> footer{};
  std::uint8_t title_colour = 0;
  std::uint8_t footer_colour = 0;
  std::uint8_t bracket_frame = 1;

  // Texts are cut at 80 characters.
  void Set(std::string_view title_text, std::uint8_t title_attr, std::string_view footer_text,
           std::uint8_t footer_attr, std::uint8_t brackets) {
    title.Set(title_text);
    title_colour = title_attr;
    footer.Set(footer_text);
    footer_colour = footer_attr;
    bracket_frame = brackets;
  }
  void Clear() {
    title.Set("");
    footer.Set("");
  }

  // DrawTitledWindow when there is a title or a footer, else DrawWindow;
  // either way the interior becomes the text window.
  void DrawFrame(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                 std::uint8_t attr, std::uint8_t frame) const {
    if (title.Empty() && footer.Empty()) {
      DrawWindow(x1, y1, x2, y2, attr, frame);
    } else {
      DrawTitledWindow(x1, y1, x2, y2, attr, frame, title.View(), title_colour, footer.View(),
                       footer_colour, bracket_frame);
    }
  }
};

}  // namespace kit
