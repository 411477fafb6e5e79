#include "editor/help.h"

#include <string>

#include "editor/screen_slots.h"
#include "editor/theme.h"
#include "base/files.h"
#include "kit/picklist.h"
#include "kit/screen.h"
#include "base/text.h"
#include "platform/dos_file.h"

#ifndef NORVANE_DATA_DIR
#define NORVANE_DATA_DIR "/usr/local/share/norvane"
#endif

namespace editor {

namespace {

constexpr std::uint16_t kMaxLines = 200;
constexpr std::uint16_t kLineWidth = 100;
constexpr std::size_t kReadWidth = 160;
constexpr std::string_view kIndent = "  ";
constexpr std::string_view kCannotOpen = "Cannot open help file...";
constexpr std::string_view kTopicNotFound = "Topic not found...";

constexpr Corners kViewerCorners{1, 2, 80, 24};
// A blank, the arrows up and down, a blank.
constexpr std::string_view kViewerFooter = " \x18\x19 ";

void BuildViewer(kit::PickList& viewer) {
  viewer.Init(kMaxLines, kLineWidth);
  viewer.SetMargin(1);
  viewer.SetTitles(" Help ", theme::kListCaption, kViewerFooter, theme::kListCaption,
                   theme::kListBrackets);
  SetListWindow(viewer, kViewerCorners, theme::kHelpViewer);
  viewer.SetScrollMode(true);
}

// The viewer's line for one of its own notices: indented as a topic's
// lines are, in the theme's colour.
std::string NoticeLine(std::string_view notice) {
  static_assert(theme::kHelpNotice < 16, "a colour code in a line is a byte 0 to 15");
  return std::string(kIndent) + static_cast<char>(theme::kHelpNotice) + std::string(notice);
}

enum class Lookup { Found, NotFound, Unreadable };

// Adds the lines of the topic's first section to the viewer. A section runs
// from its header ("[]" and the key, trimmed, any case) to the next line
// that begins with "[]", other than a repeated header of the same key.
Lookup AddSection(base::SharedTextFile& file, const std::string& header, kit::PickList& viewer) {
  bool in_section = false;
  std::string line;
  while (base::ReadLine(file, line, kReadWidth)) {
    const std::string trimmed = base::TrimStr(line);
    if (base::UpperStr(trimmed) == header) {
      in_section = true;
    } else if (in_section && trimmed.starts_with("[]")) {
      break;
    } else if (in_section) {
      viewer.AddItem(std::string(kIndent) + line);
    }
  }
  if (in_section) return Lookup::Found;
  // A file that fails while being read is reported as unreadable rather than
  // ending the editor with the operator's unsaved changes.
  return file.error ? Lookup::Unreadable : Lookup::NotFound;
}

}  // namespace

std::vector<std::string>& HelpDirectories() {
  static std::vector<std::string> directories = {base::ProgramDir(), std::string(NORVANE_DATA_DIR "/")};
  return directories;
}

std::string HelpFilePath() {
  const std::string name(kHelpFileName);
  std::string first;
  for (const std::string& directory : HelpDirectories()) {
    const std::string path = platform::ResolveFixedName(directory, name);
    if (platform::GetAttributes(path).exists) return path;
    if (first.empty()) first = path;
  }
  return first;
}

void ShowHelp(std::string_view topic) {
  kit::SaveScreen(slot::kHelp);
  kit::PickList viewer;
  BuildViewer(viewer);

  base::SharedTextFile file;
  const std::string path = HelpFilePath();
  if (!base::OpenSharedText(file, path, base::kTextModeRead, base::ShareReadWriteDenyNone)) {
    viewer.AddItem(NoticeLine(kCannotOpen));
  } else {
    const Lookup lookup = AddSection(file, "[]" + base::UpperStr(topic), viewer);
    base::CloseSharedText(file);
    if (lookup == Lookup::NotFound) viewer.AddItem(NoticeLine(kTopicNotFound));
    if (lookup == Lookup::Unreadable) viewer.AddItem(NoticeLine(kCannotOpen));
  }

  viewer.Run();
  viewer.Done();
  kit::RestoreScreen(slot::kHelp);
}

}  // namespace editor
