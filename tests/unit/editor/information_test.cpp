// The information box names the file being edited, a long path cut in the
// middle so that the box keeps its frame.
#include <string>

#include "editor/app.h"
#include "base/text.h"
#include "platform/keys.h"
#include "tests/unit/editor/editor_fixture.h"

namespace editor_test {
namespace {

// The box's interior: columns 11 to 70; the path is its fifth row.
constexpr int kPathRow = 12, kLeft = 11, kRight = 70;

TEST_F(EditorTest, InformationShowsTheConfigurationPathCutInTheMiddleWhenLong) {
  struct Case {
    std::string directory, file_name;
    std::string shown;  // the path's row inside the frame, blanks trimmed
  };
  const std::string deep = "/srv/" + std::string(60, 'd') + "/gateway/";
  const Case cases[] = {
      {"/srv/norvane/", "NORVANE.CFG", "/srv/norvane/NORVANE.CFG"},
      {"/srv/norvane/", "TEST.CFG", "/srv/norvane/TEST.CFG"},
      // 58 columns: 27 of the start, "...", 28 of the end.
      {deep, "NORVANE.CFG", "/srv/" + std::string(22, 'd') + "..." + std::string(8, 'd') +
                                "/gateway/NORVANE.CFG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory + c.file_name);
    config::ConfigDirectory = c.directory;
    config::ConfigFileName = c.file_name;
    recorder.screens.clear();
    Keys({platform::key::Esc});
    editor::ShowInformation(false);
    const auto& box = ScreenWith("Configuration editor of the Norvane mail gateway");
    const std::string row = RowOf(box, kPathRow, kLeft, kRight);
    EXPECT_EQ(base::TrimStr(row), c.shown) << row;
    EXPECT_EQ(box.CharAt(kLeft - 1, kPathRow), 0xBA);  // the double frame stays
    EXPECT_EQ(box.CharAt(kRight + 1, kPathRow), 0xBA);
    EXPECT_EQ(RowOf(box, 9, kLeft, kRight).find("Norvane 3.0"), 24u);  // the product line stays
  }
}

}  // namespace
}  // namespace editor_test
