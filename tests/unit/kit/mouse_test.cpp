// The mouse in the kit's windows, on the memory console: clicks and the
// wheel in pick lists, clicks on form fields and in the line editor, the
// clicks that close a window, and the boxes that ignore the mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/forms.h"
#include "kit/keyboard.h"
#include "kit/messages.h"
#include "kit/mouse.h"
#include "kit/picklist.h"
#include "base/text.h"
#include "platform/keys.h"
#include "tests/support/memory_console.h"
#include "tests/unit/kit/exit_procedures.h"

namespace {

namespace key = platform::key;
using kit_test::JumpLeft;
using kit_test::JumpRightAndEdit;
using kit_test::UpperCaseExit;
using platform::MouseButton;
using platform::MouseEvent;
using platform::MouseReport;
using testsupport::MemoryConsoleTest;

// The bottom line's "F1 = Help", as the editor has it.
constexpr kit::ScreenArea kHelpArea{71, 25, 79, 25};
constexpr int kSlow = 1000;  // ms between two clicks that are no double click
constexpr int kFast = 100;   // and between two that are

class MouseTest : public MemoryConsoleTest {
 protected:
  void SetUp() override {
    MemoryConsoleTest::SetUp();
    kit::SetHelpArea(kHelpArea);
  }
  void TearDown() override {
    kit::SetHelpArea(std::nullopt);
    MemoryConsoleTest::TearDown();
  }

  void Wheel(bool up, int column = 20, int row = 5) {
    keys.Mouse({.action = up ? MouseReport::Action::WheelUp : MouseReport::Action::WheelDown,
                .column = column,
                .row = row});
  }
};

// ---- Pick lists ------------------------------------------------------------------

class PickListMouseTest : public MouseTest {
 protected:
  void TearDown() override {
    list.Done();
    MouseTest::TearDown();
  }

  // count items "Item n" in rows visible rows: a frame from column 10 to 40
  // and from row 2, margin 1, so that row r of the list is screen row 3 + r.
  void MakeList(kit::PickList& l, int count, int rows) {
    l.Init(250, 80);
    l.SetMargin(1);
    l.SetWindow(10, 2, 40, static_cast<std::uint8_t>(2 + rows + 3), 1, 15, 7, 11);
    for (int i = 1; i <= count; ++i) l.AddItem("Item " + std::to_string(i));
  }
  static int ScreenRowOf(int list_row) { return 3 + list_row; }

  kit::PickList list;
};

TEST_F(PickListMouseTest, AClickMovesTheBarAndASecondClickOnItOpensIt) {
  MakeList(list, 10, 5);
  keys.Click(15, ScreenRowOf(3));
  keys.Click(15, ScreenRowOf(3), kSlow);
  EXPECT_EQ(list.Run(), 3);
  EXPECT_EQ(list.BarRow(), 3);
  EXPECT_EQ(keys.Remaining(), 0u);
}

TEST_F(PickListMouseTest, ADoubleClickOnARowOpensIt) {
  MakeList(list, 10, 5);
  keys.Click(39, ScreenRowOf(4));
  keys.Click(39, ScreenRowOf(4), kFast);
  EXPECT_EQ(list.Run(), 4);
}

TEST_F(PickListMouseTest, AClickOnTheRowOfTheBarOpensItAtOnce) {
  MakeList(list, 10, 5);
  list.SetPosition(2, 1);  // item 3 on the first row
  keys.Click(11, ScreenRowOf(1));
  EXPECT_EQ(list.Run(), 3);
}

TEST_F(PickListMouseTest, AMenuOpensAnItemOnTheFirstClick) {
  MakeList(list, 8, 8);
  list.SetOpenOnClick(true);
  keys.Click(20, ScreenRowOf(6));
  EXPECT_EQ(list.Run(), 6);
}

// The first click opened the menu's item, and the window it opened sees the
// second: it belongs to the first, and does nothing there.
TEST_F(PickListMouseTest, TheSecondClickOfADoubleClickDoesNothingInTheWindowTheFirstOpened) {
  MakeList(list, 8, 8);
  list.SetOpenOnClick(true);
  keys.Click(20, ScreenRowOf(2));
  keys.Click(20, ScreenRowOf(2), kFast);
  keys.Type(key::Enter);
  ASSERT_EQ(list.Run(), 2);

  kit::PickList opened;
  MakeList(opened, 8, 8);
  EXPECT_EQ(opened.Run(), 1) << "Enter on the first row: the second click moved nothing";
  opened.Done();
}

TEST_F(PickListMouseTest, ClicksOnTheFrameTheMarginOrARowWithoutAnItemDoNothing) {
  MakeList(list, 3, 5);
  keys.Click(10, ScreenRowOf(2));  // the left side of the frame
  keys.Click(20, ScreenRowOf(0));  // the margin row above the list
  keys.Click(20, ScreenRowOf(4));  // below the last item
  keys.Click(40, 2);               // the frame's top-right corner
  keys.Type(key::Enter);
  EXPECT_EQ(list.Run(), 1);
}

TEST_F(PickListMouseTest, AClickOutsideTheWindowOrTheRightButtonClosesItAsEscDoes) {
  MakeList(list, 5, 5);
  keys.Click(41, ScreenRowOf(2));
  EXPECT_EQ(list.Run(), 0);
  keys.Click(20, ScreenRowOf(2), 0, MouseButton::Right);
  EXPECT_EQ(list.Run(), 0);
  EXPECT_EQ(list.BarRow(), 1);
}

TEST_F(PickListMouseTest, TheHelpAreaIsF1WhereTheListHasHelpAndOutsideWhereItHasNone) {
  MakeList(list, 5, 5);
  list.SetPosition(0, 2);
  list.SetHelpKey(true);
  keys.Click(75, 25);
  EXPECT_EQ(list.Run(), 2);
  EXPECT_TRUE(list.HelpPressed());
  list.SetHelpKey(false);
  keys.Click(71, 25);
  EXPECT_EQ(list.Run(), 0);
  EXPECT_FALSE(list.HelpPressed());
}

TEST_F(PickListMouseTest, TheWheelMovesTheBarThreeRowsANotchAndStopsAtBothEnds) {
  MakeList(list, 10, 5);
  struct Step {
    bool up;
    int notches;
    std::int32_t item, scroll;  // where the bar then is
  };
  const Step steps[] = {
      {true, 1, 1, 0},   // at the top: nowhere to go, and no way round to the end
      {false, 1, 4, 0},  {false, 1, 7, 2},  {false, 1, 10, 5},
      {false, 2, 10, 5},  // at the bottom: no way round to the top
      {true, 1, 7, 5},   {true, 2, 1, 0},
  };
  for (const Step& step : steps) {
    for (int i = 0; i < step.notches; ++i) Wheel(step.up);
    keys.Type(key::Enter);
    EXPECT_EQ(list.Run(), step.item) << (step.up ? "up " : "down ") << step.notches;
    EXPECT_EQ(list.ScrollOffset(), step.scroll);
  }
}

TEST_F(PickListMouseTest, InTheTextViewerTheWheelScrollsAndClicksInsideDoNothing) {
  MakeList(list, 20, 5);
  list.SetScrollMode(true);
  Wheel(false);
  keys.Click(20, ScreenRowOf(3));
  keys.Click(20, ScreenRowOf(3), kFast);
  keys.Type(key::Enter);
  EXPECT_EQ(list.Run(), 4);
  EXPECT_EQ(list.ScrollOffset(), 3);
  EXPECT_EQ(list.BarRow(), 1);
  for (int i = 0; i < 6; ++i) Wheel(false);
  keys.Type(key::Enter);
  list.Run();
  EXPECT_EQ(list.ScrollOffset(), 15) << "the last line stays at the bottom";
  for (int i = 0; i < 6; ++i) Wheel(true);
  keys.Click(60, 20);  // outside: closes the viewer
  EXPECT_EQ(list.Run(), 0);
  EXPECT_EQ(list.ScrollOffset(), 0);
}

// ---- Forms -------------------------------------------------------------------------

class FormMouseTest : public MouseTest {
 protected:
  void SetUp() override {
    MouseTest::SetUp();
    for (auto& choices : kit::ToggleTable) choices.Set("");
  }

  // A form over all rows but the last: interior column c, row r is screen
  // column c + 1, row r + 1. Labels of five characters and ": ", so a value
  // starts at interior column 10 (screen column 11).
  void OpenForm() {
    form.Init();
    form.Open(1, 1, 80, 24, 15, 1);
  }
  void DefText(int row, base::ShortStr<20>& text, kit::ExitProc exit = nullptr,
               kit::FieldKind kind = kit::FieldKind::Text) {
    form.Def("Text ", 3, static_cast<std::uint8_t>(row), kit::FieldType::Text, kit::Align::Left,
             20, 20, kind, kit::Bind(text), 0, 0, exit);
  }
  static constexpr int kValueColumn = 11;
  static int ScreenRow(int row) { return row + 1; }

  kit::Window form;
};

TEST_F(FormMouseTest, AClickOnAFieldIsEnterThereAndTheFirstKeyReplacesItsText) {
  OpenForm();
  std::uint8_t flag = 0;
  base::ShortStr<20> text{};
  text.Set("old");
  std::uint8_t choice = 0;
  kit::Window::SetToggle(1, "One|Two|Three");
  form.DefShort("Flag ", 3, 2, kit::FieldType::YesNo, 3, kit::Bind(flag));
  DefText(3, text);
  form.Def("Pick ", 3, 4, kit::FieldType::Choice, kit::Align::Left, 5, 5, kit::FieldKind::Text,
           kit::Bind(choice), 1, 0, nullptr);
  keys.Click(kValueColumn, ScreenRow(2));  // the value of the Yes/No field: flips it
  keys.Click(5, ScreenRow(4), kSlow);      // the label of the choice: the next choice
  keys.Click(4, ScreenRow(3), kSlow);      // the label of the text: edits it
  TypeText("new\r");
  Keys({key::Esc});
  EXPECT_EQ(form.Edit(), kit::FormEnd::Escape);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(choice, 1);
  EXPECT_EQ(text.View(), "new");
  EXPECT_EQ(form.CurrentField(), 2);
}

TEST_F(FormMouseTest, AClickInsideTheTextBeingEditedPlacesTheCursorThere) {
  OpenForm();
  base::ShortStr<20> text{};
  text.Set("abcdef");
  DefText(2, text);
  keys.Click(kValueColumn, ScreenRow(2));
  keys.Click(kValueColumn + 2, ScreenRow(2), kSlow);  // before the c
  TypeText("X");
  keys.Click(kValueColumn + 15, ScreenRow(2), kSlow);  // past the end of the text
  TypeText("Z\r");
  Keys({key::Esc});
  form.Edit();
  EXPECT_EQ(text.View(), "abXcdefZ");
}

TEST_F(FormMouseTest, AClickOnAnotherFieldLeavesTheEditedOneAsEnterDoesThenEditsTheClickedOne) {
  OpenForm();
  base::ShortStr<20> first{}, second{};
  second.Set("keep?");
  DefText(2, first, UpperCaseExit);
  DefText(3, second);
  sink.KeepHistory(true);
  Keys({key::Enter});
  TypeText("abc");
  keys.Click(kValueColumn + 3, ScreenRow(3));
  TypeText("xyz\r");
  Keys({key::Esc});
  form.Edit();
  EXPECT_EQ(first.View(), "ABC!");
  EXPECT_EQ(second.View(), "xyz");
  // At the first wait in the second field, the first shows what its exit
  // procedure made of it.
  const std::vector<platform::MemorySink::Shown>& shown = sink.History();
  ASSERT_GE(shown.size(), 5u);
  const auto typing_x = shown.end() - 5;  // waits for x, y, z, Enter, Esc
  std::string first_then;
  for (int column = kValueColumn; column < kValueColumn + 4; ++column)
    first_then += static_cast<char>(typing_x->screen.CharAt(column, ScreenRow(2)));
  EXPECT_EQ(first_then, "ABC!");
  EXPECT_EQ(typing_x->screen.CursorRow(), ScreenRow(3));
}

// A grid row whose source carries the operator to its target by stuffed
// keys: a click elsewhere still lands where it was made, after the keys.
TEST_F(FormMouseTest, AClickLeavingAFieldWhoseExitStuffsKeysLandsAfterThem) {
  OpenForm();
  base::ShortStr<20> from{}, to{}, next{};
  form.Def("From ", 3, 2, kit::FieldType::Text, kit::Align::Left, 20, 20, kit::FieldKind::Text,
           kit::Bind(from), 0, 0, JumpRightAndEdit);
  form.Def("To ", 40, 2, kit::FieldType::Text, kit::Align::Left, 20, 20, kit::FieldKind::Text,
           kit::Bind(to), 0, 0, JumpLeft);
  DefText(3, next);
  Keys({key::Enter});
  TypeText("abc");
  keys.Click(kValueColumn, ScreenRow(3));
  TypeText("n\r");
  Keys({key::Esc});
  form.Edit();
  EXPECT_EQ(from.View(), "abc");
  EXPECT_EQ(to.View(), "");
  EXPECT_EQ(next.View(), "n");
  EXPECT_EQ(form.CurrentField(), 3);
  EXPECT_EQ(keys.Remaining(), 0u);
}

TEST_F(FormMouseTest, AClickOffAFieldThatEnterCannotLeaveIsSpent) {
  OpenForm();
  base::ShortStr<20> phone{}, other{};
  std::uint8_t number = 5;
  DefText(2, phone, nullptr, kit::FieldKind::Phone);  // Enter wants 7 characters
  form.Def("Byte ", 3, 3, kit::FieldType::ByteNumber, kit::Align::Left, 3, 3,
           kit::FieldKind::Digits, kit::Bind(number), 1, 10, nullptr);
  DefText(4, other);
  Keys({key::Enter});
  TypeText("12");
  keys.Click(kValueColumn, ScreenRow(4));  // ignored: the phone number is too short
  TypeText("34567\r");
  keys.Click(kValueColumn, ScreenRow(3), kSlow);
  TypeText("99");
  keys.Click(kValueColumn, ScreenRow(4), kSlow);  // out of range: the number is edited again
  TypeText("7\r");
  Keys({key::Esc});
  form.Edit();
  EXPECT_EQ(phone.View(), "1234567");
  EXPECT_EQ(number, 7);
  EXPECT_EQ(other.View(), "");
  EXPECT_EQ(form.CurrentField(), 2);
}

TEST_F(FormMouseTest, AClickOutsideTheFormOrTheRightButtonClosesIt) {
  OpenForm();
  base::ShortStr<20> text{};
  DefText(2, text);
  keys.Click(40, 25);
  EXPECT_EQ(form.Edit(), kit::FormEnd::Escape);
  keys.Click(40, 12, 0, MouseButton::Right);
  EXPECT_EQ(form.Edit(), kit::FormEnd::Escape);
}

TEST_F(FormMouseTest, AClickOutsideWhileEditingKeepsWhatWasTypedAndClosesTheForm) {
  OpenForm();
  base::ShortStr<20> text{};
  text.Set("old");
  DefText(2, text, UpperCaseExit);
  Keys({key::Enter});
  TypeText("typed");
  keys.Click(40, 25);
  EXPECT_EQ(form.Edit(), kit::FormEnd::Escape);
  EXPECT_EQ(text.View(), "TYPED!");
  EXPECT_EQ(keys.Remaining(), 0u);
}

TEST_F(FormMouseTest, TheRightButtonWhileEditingIsEscThere) {
  OpenForm();
  base::ShortStr<20> text{};
  text.Set("old");
  DefText(2, text);
  Keys({key::Enter});
  TypeText("typed");
  keys.Click(kValueColumn, ScreenRow(2), 0, MouseButton::Right);
  Keys({key::Esc});
  EXPECT_EQ(form.Edit(), kit::FormEnd::Escape);
  EXPECT_EQ(text.View(), "old");
}

TEST_F(FormMouseTest, TheHelpAreaIsF1WhereTheFormHasHelp) {
  OpenForm();
  base::ShortStr<20> text{};
  DefText(2, text);
  form.SetHelpKey(true);
  keys.Click(72, 25);
  EXPECT_EQ(form.Edit(), kit::FormEnd::Help);
}

TEST_F(FormMouseTest, ADoubleClickFlipsAYesNoFieldOnceAndTheWheelDoesNothing) {
  OpenForm();
  std::uint8_t flag = 0;
  form.DefShort("Flag ", 3, 2, kit::FieldType::YesNo, 3, kit::Bind(flag));
  keys.Click(kValueColumn, ScreenRow(2));
  keys.Click(kValueColumn, ScreenRow(2), kFast);
  Wheel(false, kValueColumn, ScreenRow(2));
  Keys({key::Esc});
  form.Edit();
  EXPECT_EQ(flag, 1);
}

TEST_F(FormMouseTest, AClickThatLeavesTheOneFieldOfEditFieldEndsItAndIsSpent) {
  OpenForm();
  base::ShortStr<20> text{};
  DefText(2, text);
  TypeText("name");
  keys.Click(40, 25);  // outside: the field is left, and the form with it
  form.EditField(1);
  EXPECT_EQ(text.View(), "name");
  EXPECT_FALSE(console().KeyPressed()) << "nothing is left for the window behind";
}

// ---- Boxes that ask for nothing, and questions --------------------------------------

TEST_F(MouseTest, YesNoQuestionsIgnoreEveryClick) {
  kit::ShowMessage("Save changes? ", false);
  keys.Click(40, 11);
  keys.Click(5, 5, kSlow);
  keys.Click(40, 11, kSlow, MouseButton::Right);
  Wheel(true);
  TypeText("x\r");  // Enter answers the default
  EXPECT_EQ(kit::AskYesNo('N'), 'N');
  EXPECT_EQ(keys.Remaining(), 0u);
}

TEST_F(MouseTest, APauseIsNotEndedByTheMouse) {
  const std::int64_t start = clock.SteadyMillis();
  keys.Click(40, 11, 300);
  Wheel(false);
  kit::Pause(2);
  EXPECT_EQ(clock.SteadyMillis() - start, 3000);
  EXPECT_FALSE(console().KeyPressed());
  keys.Click(40, 11, 300);
  keys.Type('k', 200);
  kit::Pause(0);
  EXPECT_EQ(clock.SteadyMillis() - start, 3500);
}

TEST_F(MouseTest, ABoxThatWaitsForAnyKeyClosesOnAClickButNotOnTheWheelOrASecondClick) {
  console().StuffMouse(MouseEvent{.kind = MouseEvent::Kind::Click, .button = MouseButton::Left,
                                  .cell = {5, 5}, .clicks = 2});
  Wheel(true);
  keys.Click(5, 5, kSlow);
  keys.Type('k');
  EXPECT_EQ(kit::ReadKeyOrClick(), key::Mouse);
  EXPECT_EQ(kit::LastMouse().clicks, 1);
  EXPECT_EQ(kit::ReadKeyOrClick(), key::OfChar('k'));
}

}  // namespace
