#include "editor/form_screen.h"

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "config/store.h"
#include "editor/general_screens.h"
#include "editor/list_screens.h"
#include "kit/forms.h"
#include "platform/keys.h"
#include "tests/unit/editor/editor_fixture.h"

namespace editor_test {
namespace {

namespace key = platform::key;
using kit::ToggleTable;

class FormScreenTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // Lists left by earlier forms: a form replaces only the ones it uses.
    for (auto& list : ToggleTable) list.Set("Old|");
  }
  void Type(const std::vector<std::uint16_t>& keystrokes) {
    for (std::uint16_t k : keystrokes) keys.Type(k);
  }
  static std::vector<std::string> Lists() {
    std::vector<std::string> lists;
    for (const auto& list : ToggleTable) lists.push_back(list.Str());
    return lists;
  }
};

// Each form with choices, and the choice lists it leaves installed, by number.
struct ChoiceForm {
  const char* name;
  std::function<void()> open;
  std::vector<std::uint16_t> keys;  // open the form and close it again
  std::vector<std::string> lists;   // lists 1 to 10 afterwards
};

void PrintTo(const ChoiceForm& f, std::ostream* os) { *os << f.name; }

const std::vector<std::uint16_t> kNewEntryOpenedAndLeft = {key::Ins, key::Esc, key::Esc};

const ChoiceForm kChoiceForms[] = {
    {"FilePaths", editor::EditFilePaths, {key::Esc},
     {"RA|Text|None|", "JAM|", "Norm|Full|", "Old|", "Old|", "Old|", "Old|", "Old|", "Old|",
      "Old|"}},
    {"InfobotResponse", editor::EditInfobotResponses, kNewEntryOpenedAndLeft,
     {"Return|Reply and forward|Run|Delay run|", "Old|", "Old|", "Old|", "Old|", "Old|", "Old|",
      "Old|", "Old|", "Old|"}},
    {"TableDefinition", editor::EditTables, kNewEntryOpenedAndLeft,
     {"Return|Reply and forward|Run|", "Old|", "Old|", "Old|", "Old|", "Old|", "Old|", "Old|",
      "Old|", "Old|"}},
    {"ListMerger", editor::EditListMergers, kNewEntryOpenedAndLeft,
     {"To|From|Disable|", "Allow|Restrict|", "Old|", "Old|", "Old|", "Old|", "Old|", "Old|",
      "Old|", "Old|"}},
};

class EveryChoiceForm : public FormScreenTest, public ::testing::WithParamInterface<ChoiceForm> {};

TEST_P(EveryChoiceForm, InstallsItsListsUnderTheirNumbers) {
  const ChoiceForm& f = GetParam();
  Type(f.keys);
  f.open();
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_EQ(Lists(), f.lists);
}

INSTANTIATE_TEST_SUITE_P(Forms, EveryChoiceForm, ::testing::ValuesIn(kChoiceForms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace editor_test
