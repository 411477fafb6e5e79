// Context help: the section of a topic key from the help file, shown in a
// large framed window as a scrollable, read-only text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace editor {

inline constexpr std::string_view kHelpFileName = "NORVCFG.HLP";

// The directories the help file is looked for in, each ending in "/": the
// program's own, then the installation's data directory (for a program
// installed among the system's). Others may be set (the tests' own).
std::vector<std::string>& HelpDirectories();
// The help file of the first of them that has one (its name in any case);
// when none has, the name in the first, which cannot be opened.
std::string HelpFilePath();

// Shows the section of topic (any case) and returns when the operator
// closes the viewer with Enter or Esc. Saves and restores the screen (slot
// 5), so it can open over any form or list.
void ShowHelp(std::string_view topic);

}  // namespace editor
