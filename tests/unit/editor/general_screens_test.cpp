/*
 * Whole screens of the editor are worked by queued keys and then checked in two places: the
 * configuration record, which the forms change directly, and the last screen presented, read cell
 * by cell. The keys must be queued before a screen is opened and must end with Esc, since the call
 * returns only when the form is closed. Moves are relative to the current field, so a field added
 * to a form shifts the key sequences here.
 */
#include "editor/general_screens.h"

#include <cstring>

#include "config/store.h"
#include "platform/keys.h"
#include "tests/support/memory_console.h"

namespace editor {
namespace {

namespace key = platform::key;
using platform::key::OfChar;
auto& c = config::TheConfig;

class GeneralScreensTest : public testsupport::MemoryConsoleTest {
 protected:
  void SetUp() override {
    MemoryConsoleTest::SetUp();
    // c is a reference, so sizeof gives the size of the whole record.
    std::memset(&c, 0, sizeof c);
  }
};

TEST_F(GeneralScreensTest, GeneralInformationLabelsAndValuesLineUp) {
  c.Domain.Set("yoursite.example");
  Keys({key::Esc});
  EditGeneralInformation();
  // The window's interior starts at column 9, row 8: labels at its column
  // 3, values at its column 20.
  const auto& shown = sink.LastScreen();
  std::string row;
  // Interior column 3 is screen column 9 + 3 - 1 = 11, and column 20 is 28. The 34 cells read are
  // 17 of label, 16 of domain and one blank after it.
  for (int column = 11; column <= 44; ++column) row += static_cast<char>(shown.CharAt(column, 9));
  EXPECT_EQ(row, "Domain         : yoursite.example ");
  EXPECT_EQ(shown.AttrAt(11, 9), 11);  // the current field's label
  EXPECT_EQ(shown.AttrAt(28, 9), 7);   // its value
}

TEST_F(GeneralScreensTest, DomainIsLowerCasedAndJunkLeavesAddressesOnceEdited) {
  c.SiteAddress.Set("2:250/100 hub");
  Keys({key::Enter});
  TypeText("Example.ORG\r");
  // The second Enter accepts the address unedited, yet the check on leaving still runs: it drops
  // the word hub and copies the result to the first AKA.
  Keys({key::Down, key::Down, key::Enter, key::Enter,  // site address: kept as it is
        key::Esc});
  EditGeneralInformation();
  EXPECT_EQ(c.Domain.Str(), "example.org");
  EXPECT_EQ(c.SiteAddress.Str(), "2:250/100");
  EXPECT_EQ(c.SiteAkas[0].Str(), "2:250/100");
}

TEST_F(GeneralScreensTest, ClearingTheSiteAddressClearsTheFirstAka) {
  c.SiteAddress.Set("2:250/100");
  c.SiteAkas[0].Set("2:250/100");
  Keys({key::Down, key::Down, key::Enter, key::Home});
  // Nine deletions from the start remove the nine characters of 2:250/100.
  for (int i = 0; i < 9; ++i) Keys({key::Del});
  Keys({key::Enter, key::Esc});
  EditGeneralInformation();
  EXPECT_EQ(c.SiteAddress.Str(), "");
  EXPECT_EQ(c.SiteAkas[0].Str(), "");
}

TEST_F(GeneralScreensTest, FilePathsHomeEndAndTheChoices) {
  c.UserBaseType = 2;  // None
  c.LogMode = 1;       // Full
  Keys({key::End, key::Enter});
  TypeText("c:\\bin\\rescan.now /Q\r");
  // Each Enter steps a choice and wraps after its last word: 2 of three words goes to 0, 1 of two
  // goes to 0, and the single word JAM stays at 0 however often it is stepped.
  Keys({key::Home, key::Down, key::Right, key::Enter,  // user base type: None -> RA
        key::Down, key::Enter, key::Enter,              // message base type stays JAM
        key::Down, key::Enter,                          // log: Full -> Norm
        key::Esc});
  EditFilePaths();
  EXPECT_EQ(c.UpdateSemaphores[4].Str(), "C:\\BIN\\RESCAN.NOW /Q");
  EXPECT_EQ(c.UserBaseType, 0);
  EXPECT_EQ(c.MessageBaseType, 0);
  EXPECT_EQ(c.LogMode, 0);
  const auto& shown = sink.LastScreen();
  std::string jam;
  for (int column = 61; column <= 68; ++column) jam += static_cast<char>(shown.CharAt(column, 10));
  EXPECT_EQ(jam, "Type : J");  // interior column 54 is screen column 61
}

TEST_F(GeneralScreensTest, AnOutOfRangeChoiceShowsQuestionMarksUntilStepped) {
  // The user base type has three words, numbered 0 to 2, so 5 names none of them.
  c.UserBaseType = 5;
  Keys({key::Esc});
  EditFilePaths();
  const auto& shown = sink.LastScreen();
  std::string value;
  for (int column = 68; column <= 72; ++column) value += static_cast<char>(shown.CharAt(column, 9));
  EXPECT_EQ(value, "???? ");
}

// A yes-or-no field changes on one Enter, with no second key to accept it. The third option is
// never visited and shows that its neighbours' changes do not spill over.
TEST_F(GeneralScreensTest, SystemOptionsFlipInPlace) {
  c.CacheTables = 1;
  Keys({key::Down, key::Down, key::Down, key::Down, key::Enter,  // cache tables
        key::Down, key::Enter,                                   // lowercase outbound
        key::Esc});
  EditSystemOptions();
  EXPECT_EQ(c.CacheTables, 0);
  EXPECT_EQ(c.LowercaseOutbound, 1);
  EXPECT_EQ(c.ImportAllAsPublic, 0);
}

}  // namespace
}  // namespace editor
