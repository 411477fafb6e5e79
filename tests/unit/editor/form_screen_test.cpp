/*
 * Drives forms with scripted keys and checks how a form numbers its choice lists and how much text
 * its fields take. The lists live in the global kit::ToggleTable, which outlasts a form, so the
 * fixture fills it with a marker beforehand and the tests read it after the form has closed. Some
 * tests open the editor's real forms, others hand editor::RunForm small field arrays bound to
 * local variables. The whole key script must be queued before the form opens, and it has to end by
 * closing it.
 */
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

// Ins opens the edit window of a new entry, the first Esc leaves that window and the second leaves
// the list. The choice lists belong to the edit window, so the list screen has to be taken this
// far.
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
  // An unread key would mean that the form closed earlier than the script expects, and that the
  // lists were read after a different path.
  EXPECT_EQ(keys.Remaining(), 0u);
  // The whole table is compared, so a form that wrote to a number it does not use would fail by
  // losing an "Old|".
  EXPECT_EQ(Lists(), f.lists);
}

INSTANTIATE_TEST_SUITE_P(Forms, EveryChoiceForm, ::testing::ValuesIn(kChoiceForms),
                         [](const auto& info) { return std::string(info.param.name); });

// Lists are numbered in the order of their first field, fields that are
// no choice aside, and a field whose words came before uses their list.
TEST_F(FormScreenTest, FieldsWithTheSameWordsShareOneList) {
  base::ShortStr<10> text{};
  std::uint8_t size = 0, colour = 0, again = 0;
  // The value is taken by reference because the form writes the choice through the binding. A copy
  // would leave size, colour and again at 0.
  const auto choice = [](std::uint8_t row, std::uint8_t& value, std::string_view words) {
    return editor::FormField{.label = "Pick ", .column = 3, .row = row,
                             .type = kit::FieldType::Choice, .value = kit::Bind(value),
                             .choices = words};
  };
  // The text field takes no list number, so Small|Large becomes list 1 and Red|Green|Blue list 2.
  // The last field finds its words already in list 1, and slot 3 keeps its marker.
  const editor::FormField fields[] = {
      {.label = "Text ", .column = 3, .row = 2, .length = 10, .width = 10, .value = kit::Bind(text)},
      choice(3, size, "Small|Large"),
      choice(4, colour, "Red|Green|Blue"),
      choice(5, again, "Small|Large"),
  };
  Type({key::Down, key::Enter,              // Small -> Large
        key::Down, key::Enter,              // Red -> Green
        key::Down, key::Enter, key::Enter,  // Small -> Large -> Small: two words
        key::Esc});
  editor::RunForm({.title = " Edit ", .corners = {10, 5, 50, 12}}, fields);
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_EQ(size, 1);
  EXPECT_EQ(colour, 1);
  EXPECT_EQ(again, 0);
  EXPECT_EQ(Lists(), (std::vector<std::string>{"Small|Large|", "Red|Green|Blue|", "Old|", "Old|",
                                               "Old|", "Old|", "Old|", "Old|", "Old|", "Old|"}));
  EXPECT_TRUE(WasShown("Pick : Green"));
}

// A text takes as many characters as its variable holds, unless the field
// says fewer; the columns it shows are its own.
TEST_F(FormScreenTest, ATextTakesWhatItsVariableHoldsUnlessTheFieldSaysFewer) {
  // Both variables hold 12 characters, so only the field's own length of 3 can make the second
  // text shorter.
  base::ShortStr<12> whole{}, cut{};
  const editor::FormField fields[] = {
      {.label = "Whole ", .column = 3, .row = 2, .width = 5, .value = kit::Bind(whole)},
      {.label = "Cut   ", .column = 3, .row = 3, .length = 3, .width = 5, .value = kit::Bind(cut)},
  };
  // Sixteen letters overrun both limits: the first field keeps a to l, the second a to c.
  const std::string typed = "abcdefghijklmnop";
  std::vector<std::uint16_t> keystrokes = {key::Enter};
  for (char c : typed) keystrokes.push_back(key::OfChar(c));
  keystrokes.insert(keystrokes.end(), {key::Enter, key::Down, key::Enter});
  for (char c : typed) keystrokes.push_back(key::OfChar(c));
  keystrokes.insert(keystrokes.end(), {key::Enter, key::Esc});
  Type(keystrokes);
  editor::RunForm({.title = " Edit ", .corners = {10, 5, 50, 12}}, fields);
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_EQ(whole.View(), typed.substr(0, 12));
  EXPECT_EQ(cut.View(), typed.substr(0, 3));
  const std::string shown = TextOf(ScreenWith("Cut"));
  EXPECT_NE(shown.find("Whole : abcde "), std::string::npos) << shown;
  EXPECT_NE(shown.find("Cut   : abc   "), std::string::npos) << shown;
}

TEST_F(FormScreenTest, AnEleventhListIsAFatalError) {
  std::uint8_t value = 0;
  std::vector<std::string> words;
  std::vector<editor::FormField> fields;
  // The strings are all in place before a field is built from them, because growing the vector
  // later could move text that a field still refers to.
  for (int i = 1; i <= 11; ++i) words.push_back("Word" + std::to_string(i));
  for (const std::string& w : words)
    fields.push_back({.label = "Pick ", .column = 3, .row = 2, .type = kit::FieldType::Choice,
                      .value = kit::Bind(value), .choices = w});
  try {
    editor::RunForm({.title = " Edit ", .corners = {10, 5, 50, 12}}, fields);
    ADD_FAILURE() << "eleven lists were accepted";
  } catch (const testsupport::FatalErrorRaised& e) {
    EXPECT_EQ(e.message(), "SETUPLIB: Invalid toggle value");
  }
  // Index 9 is list 10: the ten lists that fit were installed before the eleventh was refused.
  EXPECT_EQ(ToggleTable[9].Str(), "Word10|");
}

}  // namespace
}  // namespace editor_test
