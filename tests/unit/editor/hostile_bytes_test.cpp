// A record from disk whose texts hold the bell, backspace, line feed and
// carriage return: every screen draws them as glyphs in their own cells, the
// labels and frames around them stay where they belong, and the record's
// bytes are written back as they were.
#include <string>

#include "config/record.h"
#include "config/store.h"
#include "editor/app.h"
#include "platform/keys.h"
#include "tests/unit/editor/editor_fixture.h"

namespace editor_test {
namespace {

namespace key = platform::key;

constexpr std::string_view kHostile = "A\x07\x08\x08\x0A\x0D" "B";

// The record bytes of a short string.
std::string Stored(std::string_view text) {
  return std::string(1, static_cast<char>(text.size())) + std::string(text);
}

TEST_F(EditorTest, ControlBytesFromTheRecordLeaveEveryLabelAndFrameCellIntact) {
  std::string record(config::kRecordSize, '\0');
  record.replace(124, kHostile.size() + 1, Stored(kHostile));   // Domain
  record.replace(168, kHostile.size() + 1, Stored(kHostile));   // Server name
  record.replace(8478, kHostile.size() + 1, Stored(kHostile));  // restricted site 1
  record.replace(10379, kHostile.size() + 1, Stored(kHostile)); // ignored account 1
  record[23892] = static_cast<char>(2510 & 0xFF);
  record[23893] = static_cast<char>(2510 >> 8);
  WriteFile("NORVANE.CFG", record);

  // General information; Restricted sites; Advanced, Ignored accounts; out.
  KeyAfterNotices(key::Enter);
  Keys({key::Esc});
  Keys({key::Down, key::Down, key::Down, key::Down, key::Enter, key::Esc});
  Keys({key::Down, key::Enter, key::Down, key::Enter, key::Esc, key::Esc, key::Esc});
  EXPECT_EQ(editor::RunSession(), editor::kExitNormal);

  const std::string glyphs(kHostile);
  // The form: interior from column 9, row 8; labels at its column 3.
  const platform::ScreenModel& form = ScreenWith("General Information");
  EXPECT_EQ(RowOf(form, 9, 11, 34), "Domain         : " + glyphs);
  EXPECT_EQ(RowOf(form, 10, 11, 34), "Server Name    : " + glyphs);
  EXPECT_EQ(RowOf(form, 11, 11, 27), "Site Address   : ");
  EXPECT_EQ(form.CharAt(8, 9), 0xBA) << "the frame's left edge";
  EXPECT_EQ(form.CharAt(73, 9), 0xBA) << "the frame's right edge";
  // The lists: the row shows the bytes, and the frame around it stands.
  const platform::ScreenModel& sites = ScreenWith("Restricted Sites");
  EXPECT_EQ(RowOf(sites, 7, 18, 28), "\xBA  " + glyphs + " ");
  EXPECT_EQ(sites.CharAt(62, 7), 0xBA);
  const platform::ScreenModel& ignored = ScreenWith("Ignored Accounts");
  EXPECT_EQ(RowOf(ignored, 7, 20, 30), "\xBA  " + glyphs + " ");
  EXPECT_EQ(ignored.CharAt(60, 7), 0xBA);
  // Nothing was changed, so nothing was asked and the file is as it was.
  EXPECT_FALSE(WasShown("Save changes?"));
  EXPECT_EQ(ReadFile("NORVANE.CFG"), record);
}

}  // namespace
}  // namespace editor_test
