// Context help: the section of a topic key from the help file, shown in a
// large framed window as a scrollable, read-only text.
#pragma once

#include <string_view>

namespace editor {

inline constexpr std::string_view kHelpFileName = "NORVCFG.HLP";

// Shows the section of topic (any case) and returns when the operator
// closes the viewer with Enter or Esc. Saves and restores the screen (slot
// 5), so it can open over any form or list.
void ShowHelp(std::string_view topic);

}  // namespace editor
