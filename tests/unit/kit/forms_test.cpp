/*
 * Drives the data entry forms of kit::Window against a screen held in memory and a scripted queue
 * of keystrokes. A typical test opens a form, binds fields to variables, queues keys, runs Edit
 * and then compares the variables, the screen cells and the number of keys left over. Keys go into
 * the queue before Edit starts, and the script has to contain the key that ends the run, usually a
 * closing Esc. Parameterised suites feed tables of cases through one body per topic: display,
 * Enter, number ranges, choice lists and navigation. The choice lists, the values handed to exit
 * procedures and the exit log are globals, so the fixtures reset them before a test body runs.
 */
#include "kit/forms.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "kit/keyboard.h"
#include "base/text.h"
#include "platform/keys.h"
#include "platform/memory_backend.h"
#include "tests/support/memory_console.h"
#include "tests/unit/kit/exit_procedures.h"

namespace {

namespace key = platform::key;
using kit_test::JumpLeft;
using kit_test::JumpRightAndEdit;
using kit_test::UpperCaseExit;
using Type = kit::FieldType;
using Kind = kit::FieldKind;
using kit::Align;
using kit::FormEnd;
using kit::Bind;
using testsupport::FatalErrorRaised;
using testsupport::MemoryConsoleTest;

// The attributes for label, value and current label differ from one another, so an attribute check
// shows which of the three roles a cell was drawn in.
constexpr std::uint8_t kLabel = 3, kValue = 7, kCurrentLabel = 11, kEditing = 3;

// The variables a test binds, one of each kind.
struct Vars {
  // Serves the yes/no, byte number and choice fields alike, since all three bind to a single byte.
  std::uint8_t byte = 0;
  base::LeWord word{};
  base::ShortStr<40> text{};
};

// Common fixture: opens the form, turns interior coordinates into screen cells and holds the
// variables that fields are bound to.
class FormTest : public MemoryConsoleTest {
 protected:
  void SetUp() override {
    MemoryConsoleTest::SetUp();
    // Lists installed by SetToggle outlive the form that uses them, so one left by an earlier test
    // in the same process would still be there. ChoiceTextsOfAList counts on list 2 having no
    // choices.
    for (auto& list : kit::ToggleTable) list.Set("");
    kit::FieldValue = kit::FieldRef();
    kit::FieldDone = false;
  }

  // A form over the whole screen but the last row: interior column c, row r
  // is screen column c + 1, row r + 1.
  void OpenForm() {
    // Init puts the default colours back, so SetColours has to come after it; in the other order
    // the form would be drawn in the defaults and the attribute checks would fail.
    form.Init();
    form.SetTitles(" Edit ", 11, "", 0, 4);
    form.Open(1, 1, 80, 24, 15, 1);
    form.SetColours(kLabel, kValue, kCurrentLabel, kEditing);
  }

  // Text and attributes at interior column c, row r.
  static std::string TextAt(int c, int r, int length) { return RowText(r + 1, c + 1, c + length); }
  // The last argument is an inclusive column: c = 3 with length 5 reads screen columns 4 to 8,
  // which are interior columns 3 to 7.
  static std::vector<std::uint8_t> AttrsAt(int c, int r, int length) {
    return RowAttrs(r + 1, c + 1, c + length);
  }
  // The parentheses matter: they ask for length copies of attr, while braces would select the
  // constructor that takes a list of elements.
  static std::vector<std::uint8_t> Attrs(int length, std::uint8_t attr) {
    return std::vector<std::uint8_t>(length, attr);
  }

  kit::Window form;
  // A field works on the bound variable itself, so an edit can be read here straight after Edit. A
  // variable bound in a test body must likewise stay alive until the last Edit or EditField that
  // uses it.
  Vars vars;
};

// --- Drawing ----------------------------------------------------------------

TEST_F(FormTest, ValueStartsAfterLabelAndSeparator) {
  // "Name " fills interior columns 3 to 7 and the separator ": " columns 8 and 9, so the ten cells
  // of the value run from 10 to 19. That makes 17 cells in the text comparison.
  OpenForm();
  vars.text.Set("Bob");
  form.DefShort("Name ", 3, 2, Type::Text, 10, Bind(vars.text));
  Keys({key::Esc});
  EXPECT_EQ(form.Edit(), FormEnd::Escape);

  EXPECT_EQ(TextAt(3, 2, 17), "Name : Bob       ");
  EXPECT_EQ(TextAt(10, 2, 3), "Bob") << "the value starts in column 10";
  EXPECT_EQ(AttrsAt(3, 2, 7), Attrs(7, kLabel));
  EXPECT_EQ(AttrsAt(10, 2, 10), Attrs(10, kValue));
  // While the form waited for the key, the current field's label stood out.
  const platform::ScreenModel& shown = sink.LastScreen();
  // AttrAt takes screen coordinates, one more than the interior ones: (4, 3) is the first label
  // cell and (9, 3) the first separator cell. LastScreen holds the picture from the wait for a
  // key, whereas AttrsAt above reads the screen after Edit, when the label is back in its normal
  // colour.
  EXPECT_EQ(shown.AttrAt(4, 3), kCurrentLabel);
  EXPECT_EQ(shown.AttrAt(9, 3), kLabel) << "the separator stays in the label colour";
}

// A value read from a file may hold the bell, backspace, line feed and
// carriage return: they show as glyphs in their own cells, and the labels
// around them stay as they were drawn.
TEST_F(FormTest, ControlBytesInAValueShowAsGlyphsAndLeaveTheLabelsAlone) {
  OpenForm();
  // The literal is split before B because a hex escape takes in as many hex digits as follow:
  // "\x0DB" would be read as one escape. The same holds for the C in the text of the second field.
  vars.text.Set("A\x07\x08\x08\x0A\x0D" "B");
  base::ShortStr<40> below{};
  below.Set("\x0D\x0A" "C");
  form.DefShort("Name ", 3, 2, Type::Text, 10, Bind(vars.text));
  form.DefShort("Next ", 3, 3, Type::Text, 10, Bind(below));
  Keys({key::Down, key::Esc});
  EXPECT_EQ(form.Edit(), FormEnd::Escape);

  EXPECT_EQ(TextAt(3, 2, 17), "Name : A\x07\x08\x08\x0A\x0D" "B   ");
  EXPECT_EQ(TextAt(3, 3, 17), "Next : \x0D\x0A" "C       ");
  // Row 1 lies directly above the first field. A line feed or backspace carried out as a cursor
  // movement, instead of being shown in its cell, would displace the characters after it.
  EXPECT_EQ(TextAt(1, 1, 78), std::string(78, ' ')) << "nothing was written above the fields";
  EXPECT_EQ(AttrsAt(3, 3, 5), Attrs(5, kLabel));
  EXPECT_EQ(vars.text.Str(), "A\x07\x08\x08\x0A\x0D" "B") << "the bytes themselves are kept";
}

TEST_F(FormTest, SeparatorCanBeEmptyAndEveryFieldIsDrawn) {
  OpenForm();
  // With no separator the value follows the label directly: "A" is in column 3, and the five cells
  // of "one" with its padding are in columns 4 to 8. The yes/no field is never made current, yet
  // it has to be drawn as well.
  form.SetSeparator("");
  vars.text.Set("one");
  vars.byte = 1;
  form.DefShort("A", 3, 2, Type::Text, 5, Bind(vars.text));
  form.DefShort("B", 3, 3, Type::YesNo, 0, Bind(vars.byte));
  Keys({key::Esc});
  form.Edit();
  EXPECT_EQ(TextAt(3, 2, 6), "Aone  ");
  EXPECT_EQ(TextAt(3, 3, 4), "BYes");
}

// One value and the text it must show. A case fills in the member its type reads, and width 0
// leaves the width to the field type, for example 3 cells for yes/no and 5 for a word.
struct ShowCase {
  const char* name;
  kit::FieldType type;
  std::uint8_t byte;
  std::uint16_t word;
  const char* text;
  std::uint8_t width;
  const char* shown;
};

// GoogleTest finds this overload through the parameter's type and prints the case name in a
// failure message; without it the message would dump the raw bytes of the struct. The PrintTo
// functions further down do the same for their tables.
void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.name; }

class FormShowTest : public FormTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(FormShowTest, ValueIsShownPaddedToItsWidth) {
  const ShowCase& c = GetParam();
  kit::Window::SetToggle(1, "RA|Text|None");
  OpenForm();
  vars.byte = c.byte;
  vars.word = c.word;
  vars.text.Set(c.text);
  // The variable has to match the type, since Def refuses a mismatch with a fatal error. Yes/no,
  // byte number and choice share the byte.
  const kit::FieldRef ref = c.type == Type::WordNumber ? Bind(vars.word)
                            : c.type == Type::Text     ? Bind(vars.text)
                                                        : Bind(vars.byte);
  // For a choice field the minimum argument picks the list. It is 0 here, and the cases expect the
  // texts of list 1, the one installed above.
  form.Def("L: ", 3, 2, c.type, Align::Left, c.width, c.width, Kind::Text, ref, 0, 0, nullptr);
  Keys({key::Esc});
  form.Edit();
  const std::string shown = c.shown;
  // Label "L: " and separator ": " take interior columns 3 to 7.
  EXPECT_EQ(TextAt(8, 2, static_cast<int>(shown.size()) + 1), shown + " ");
}

// List 1 has three choices, numbered 0 to 2, so 3 is the first value past its end and shows as
// question marks. Choice texts are padded to five cells: "RA" is followed by three blanks.
const ShowCase kShowCases[] = {
    {"YesNoZero", Type::YesNo, 0, 0, "", 0, "No "},
    {"YesNoOne", Type::YesNo, 1, 0, "", 0, "Yes"},
    {"YesNoAnyNonZero", Type::YesNo, 200, 0, "", 0, "Yes"},
    {"Byte", Type::ByteNumber, 42, 0, "", 0, "42 "},
    {"ByteMax", Type::ByteNumber, 255, 0, "", 0, "255"},
    {"Word", Type::WordNumber, 0, 65535, "", 0, "65535"},
    {"WordZero", Type::WordNumber, 0, 0, "", 0, "0    "},
    {"TextPadded", Type::Text, 0, 0, "ab", 5, "ab   "},
    {"TextCutToWidth", Type::Text, 0, 0, "C:\\FIDO\\IN\\", 5, "C:\\FI"},
    {"ChoiceFirst", Type::Choice, 0, 0, "", 0, "RA   "},
    {"ChoiceSecond", Type::Choice, 1, 0, "", 0, "Text "},
    {"ChoiceLast", Type::Choice, 2, 0, "", 0, "None "},
    {"ChoicePastTheList", Type::Choice, 3, 0, "", 0, "???? "},
    {"ChoiceFarPastTheList", Type::Choice, 5, 0, "", 0, "???? "},
};

// GoogleTest requires names made of letters, digits and underscores that are unique within the
// suite, so a new row needs a name of that form. The other tables are instantiated the same way.
INSTANTIATE_TEST_SUITE_P(Types, FormShowTest, ::testing::ValuesIn(kShowCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormTest, WriteAtWritesColourCodedTextInTheInterior) {
  OpenForm();
  // The byte 0x0C inside the text sets the attribute to 12 for what follows and takes no cell
  // itself. The 8 cells of "Inbound " therefore keep 14 and the 4 cells of "mail" get 12.
  form.WriteAt(3, 2, 14, "Inbound \x0C" "mail");
  EXPECT_EQ(TextAt(3, 2, 12), "Inbound mail");
  std::vector<std::uint8_t> attrs = Attrs(8, 14);
  attrs.insert(attrs.end(), 4, 12);
  EXPECT_EQ(AttrsAt(3, 2, 12), attrs);
}

TEST_F(FormTest, OpenAndDoneGiveBackTheScreenWindowAndCursor) {
  // Neighbouring cells get different letters, so a background restored one row or column out of
  // place would not match the copy.
  for (int row = 1; row <= platform::kRows; ++row) {
    for (int column = 1; column <= platform::kColumns; ++column)
      screen().Store(column, row, static_cast<std::uint8_t>('a' + (column + row) % 26), 0x17);
  }
  screen().SetWindow(3, 4, 50, 20);
  screen().GotoXY(5, 6);
  // The copy has to be taken before Init and Open, and after the window and cursor have been set,
  // because this is the state that Done must bring back.
  const platform::ScreenModel before = screen();

  form.Init();
  form.Open(10, 5, 60, 15, 15, 1);
  EXPECT_EQ(screen().CharAt(10, 5), 201);
  // The frame takes one cell on each side, so a box from (10, 5) to (60, 15) leaves the text
  // window (11, 6) to (59, 14).
  EXPECT_EQ(screen().Window(), (platform::TextWindow{11, 6, 59, 14}));
  form.DefShort("Flag ", 3, 2, Type::YesNo, 0, Bind(vars.byte));
  // Enter flips the flag and forces a redraw, so Done is tested on a form that was really used;
  // the check that the byte is 1 confirms it.
  Keys({key::Enter, key::Esc});
  form.Edit();
  form.Done();

  EXPECT_EQ(vars.byte, 1);
  EXPECT_EQ(0, std::memcmp(screen().Memory(), before.Memory(), platform::kScreenBytes));
  EXPECT_EQ(screen().Window(), (platform::TextWindow{3, 4, 50, 20}));
  EXPECT_EQ(screen().WhereX(), 5);
  EXPECT_EQ(screen().WhereY(), 6);
}

// Until SetColours a form stands in white on blue for the current label and
// the text being edited, white labels and light grey values; Init gives
// these back to an object that had colours of its own.
TEST_F(FormTest, InitGivesTheDefaultColoursUntilSetColours) {
  constexpr std::uint8_t kWhiteOnBlue = 0x1F, kWhite = 0x0F, kLightGrey = 0x07;
  // OpenForm sets colours of its own first. If Init left those in place, the attributes checked
  // below would be the ones from the constants at the top.
  OpenForm();
  form.Done();
  form.Init();
  form.Open(1, 1, 80, 24, 15, 1);
  vars.text.Set("Bob");
  form.DefShort("Name ", 3, 2, Type::Text, 10, Bind(vars.text));
  form.DefShort("Next ", 3, 3, Type::Text, 10, Bind(vars.text));
  sink.KeepHistory(true);
  // Enter opens the line editor, the first Esc leaves it and the second ends the form. That makes
  // three waits for a key and three recorded screens: fields, editor, fields again.
  Keys({key::Enter, key::Esc, key::Esc});
  form.Edit();

  // This one is an ASSERT because the lines below index into the history and must not run when it
  // is shorter.
  ASSERT_EQ(sink.History().size(), 3u);
  const platform::ScreenModel& fields = sink.History()[0].screen;
  EXPECT_EQ(fields.AttrAt(4, 3), kWhiteOnBlue) << "the current label";
  EXPECT_EQ(fields.AttrAt(9, 3), kWhite) << "the separator";
  EXPECT_EQ(fields.AttrAt(11, 3), kLightGrey) << "the value";
  EXPECT_EQ(fields.AttrAt(4, 4), kWhite) << "another label";
  const platform::ScreenModel& editing = sink.History()[1].screen;
  EXPECT_EQ(editing.AttrAt(11, 3), kWhiteOnBlue) << "the text in the line editor";
  // The value covers interior columns 10 to 19, so screen column 20 is its last cell, well beyond
  // the three letters of "Bob".
  EXPECT_EQ(editing.AttrAt(20, 3), kWhiteOnBlue) << "the empty rest of the field";
}

// --- Enter on each field type ------------------------------------------------

struct EnterCase {
  const char* name;
  kit::FieldType type;
  kit::FieldKind kind;
  std::uint8_t byte;
  const char* text;
  std::vector<std::uint16_t> typed;  // keys after the Enter that opens the field
  std::uint8_t expected_byte;
  const char* expected_text;
};

void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

class FormEnterTest : public FormTest, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(FormEnterTest, EnterChangesTheBoundVariable) {
  const EnterCase& c = GetParam();
  kit::Window::SetToggle(2, "RA|Text|None");
  OpenForm();
  vars.byte = c.byte;
  vars.text.Set(c.text);
  const kit::FieldRef ref = c.type == Type::Text ? Bind(vars.text) : Bind(vars.byte);
  // A choice field takes its list number from the minimum argument, so 2 selects the list
  // installed above.
  const std::int32_t minimum = c.type == Type::Choice ? 2 : 0;
  form.Def("Field ", 3, 2, c.type, Align::Left, 20, 20, c.kind, ref, minimum, 0, nullptr);
  Keys({key::Enter});
  for (std::uint16_t k : c.typed) keys.Type(k);
  Keys({key::Esc});
  EXPECT_EQ(form.Edit(), FormEnd::Escape);
  // An empty queue shows that the editor closed where the script expects. Had it closed early, the
  // remaining text would have gone to the form, or the final Esc would have been left unread.
  EXPECT_EQ(keys.Remaining(), 0u);
  if (c.type == Type::Text) {
    EXPECT_EQ(vars.text.View(), c.expected_text);
  } else {
    EXPECT_EQ(vars.byte, c.expected_byte);
  }
}

// Typed text as keystrokes, after extra keys when given.
std::vector<std::uint16_t> Typed(std::string_view text, std::vector<std::uint16_t> first = {}) {
  const std::vector<std::uint16_t> typed = platform::KeysOfText(text);
  first.insert(first.end(), typed.begin(), typed.end());
  return first;
}

// The editor opens with the cursor behind the text, and a character typed as the first key
// replaces the whole of it. So "x" turns "HELLO" into "x", while Left first moves before the O and
// keeps the text, giving "HELLxO". Esc drops what was typed, but a Directory field still has its
// old value put in form: "C:\FIDO" gains its closing backslash.
const EnterCase kEnterCases[] = {
    {"YesNoNoBecomesYes", Type::YesNo, Kind::Text, 0, "", {}, 1, ""},
    {"YesNoYesBecomesNo", Type::YesNo, Kind::Text, 1, "", {}, 0, ""},
    {"YesNoAnyNonZeroBecomesNo", Type::YesNo, Kind::Text, 9, "", {}, 0, ""},
    {"ChoiceSteps", Type::Choice, Kind::Text, 0, "", {}, 1, ""},
    {"ChoiceStepsAgain", Type::Choice, Kind::Text, 1, "", {}, 2, ""},
    {"ChoiceWrapsAfterTheLast", Type::Choice, Kind::Text, 2, "", {}, 0, ""},
    {"ChoicePastTheListBecomesTheFirst", Type::Choice, Kind::Text, 5, "", {}, 0, ""},
    {"TextFirstKeyReplaces", Type::Text, Kind::Text, 0, "HELLO", Typed("x\r"), 0, "x"},
    {"TextInsertAfterLeft", Type::Text, Kind::Text, 0, "HELLO", Typed("x\r", {key::Left}), 0, "HELLxO"},
    {"TextEscKeepsTheOldValue", Type::Text, Kind::Text, 0, "HELLO", Typed("abc\x1b"), 0, "HELLO"},
    {"TextEscStillNormalisesKind10", Type::Text, Kind::Directory, 0, "C:\\FIDO", Typed("x\x1b"), 0,
     "C:\\FIDO\\"},
    {"TextKind10AddsTheBackslash", Type::Text, Kind::Directory, 0, "", Typed("c:\\fido\r"), 0, "C:\\FIDO\\"},
    {"TextKind4DropsTrailingBlanks", Type::Text, Kind::UpperCase, 0, "", Typed("ab  \r"), 0, "AB"},
    {"TextKind1KeepsTrailingBlanks", Type::Text, Kind::Text, 0, "", Typed("ab  \r"), 0, "ab  "},
};

INSTANTIATE_TEST_SUITE_P(Types, FormEnterTest, ::testing::ValuesIn(kEnterCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Number fields: the editor opens again until the number is in range -----

struct NumberCase {
  const char* name;
  kit::FieldType type;
  kit::FieldKind kind;
  std::int32_t minimum, maximum;
  std::uint16_t initial;
  std::string typed;
  std::uint16_t expected;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.name; }

class FormNumberTest : public FormTest, public ::testing::WithParamInterface<NumberCase> {};

TEST_P(FormNumberTest, NumberIsStoredOnlyWhenInRange) {
  const NumberCase& c = GetParam();
  OpenForm();
  // Keeping the reference lets the final check read either variable through Number(), without
  // asking for the type again.
  kit::FieldRef ref;
  if (c.type == Type::WordNumber) {
    vars.word = c.initial;
    ref = Bind(vars.word);
  } else {
    vars.byte = static_cast<std::uint8_t>(c.initial);
    ref = Bind(vars.byte);
  }
  form.Def("Number ", 3, 2, c.type, Align::Left, 0, 0, c.kind, ref, c.minimum, c.maximum, nullptr);
  Keys({key::Enter});
  TypeText(c.typed);
  // This Esc must be left for the form. Scripts that end on a refused number carry an Esc of their
  // own for the reopened editor, as in "25\r\x1b".
  Keys({key::Esc});
  EXPECT_EQ(form.Edit(), FormEnd::Escape);
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_EQ(ref.Number(), c.expected);
}

// With the range 2 to 20, "25\r7\r" has 25 refused; the editor opens again holding "25", the 7
// replaces it as a first key, and 7 is stored. An emptied field counts as 0: that is stored in a
// word with the default range but refused when the minimum is 1. In the last case 300 lies within
// 0 to 1000, yet cut to 8 bits it would be stored as 44, so the capacity of the variable has to
// limit the range too.
const NumberCase kNumberCases[] = {
    {"InRange", Type::ByteNumber, Kind::Digits, 2, 20, 5, "7\r", 7},
    {"OutOfRangeReopensThenAccepts", Type::ByteNumber, Kind::Digits, 2, 20, 5, "25\r7\r", 7},
    {"OutOfRangeThenEscKeepsTheOldValue", Type::ByteNumber, Kind::Digits, 2, 20, 5, "25\r\x1b", 5},
    {"BelowTheMinimumReopens", Type::ByteNumber, Kind::Digits, 2, 20, 5, "1\r\x1b", 5},
    // Backspace in the reopened editor shortens 25 to 2: it held the text as typed.
    {"ReopenedEditorHoldsTheTextAsTyped", Type::ByteNumber, Kind::Digits, 2, 20, 5, "25\r\b\r", 2},
    {"TheMinimumIsAccepted", Type::ByteNumber, Kind::Digits, 2, 20, 5, "1\r2\r", 2},
    {"TheMaximumIsAccepted", Type::ByteNumber, Kind::Digits, 2, 20, 5, "20\r", 20},
    {"EscKeepsTheOldValue", Type::ByteNumber, Kind::Digits, 2, 20, 5, "9\x1b", 5},
    {"TrailingLetterIsIgnored", Type::ByteNumber, Kind::UpperCase, 2, 20, 5, "12x\r", 12},
    {"DefaultByteRange", Type::ByteNumber, Kind::Digits, 0, 0, 5, "300\r255\r", 255},
    {"EmptyWordStoresZero", Type::WordNumber, Kind::Digits, 0, 0, 123, "\b\b\b\r", 0},
    {"EmptyWordOutsideItsRangeReopens", Type::WordNumber, Kind::Digits, 1, 100, 50, "\b\b\r\x1b", 50},
    {"DefaultWordRange", Type::WordNumber, Kind::Digits, 0, 0, 1, "65535\r", 65535},
    {"WordAboveItsVariableReopens", Type::WordNumber, Kind::Digits, 0, 0, 1, "99999\r\x1b", 1},
    // A range wider than the variable must not store a number cut to 8 bits.
    {"ByteRangeWiderThanTheVariable", Type::ByteNumber, Kind::Digits, 0, 1000, 5, "300\r200\r", 200},
};

INSTANTIATE_TEST_SUITE_P(Ranges, FormNumberTest, ::testing::ValuesIn(kNumberCases),
                         [](const auto& info) { return std::string(info.param.name); });

// DefShort takes no kind argument, so it has to choose one from the type. The letter in "4a2" is
// refused as it is typed, which leaves the digits 42.
TEST_F(FormTest, DefShortGivesNumbersTheDigitKind) {
  OpenForm();
  form.DefShort("Count ", 3, 2, Type::ByteNumber, 3, Bind(vars.byte));
  Keys({key::Enter});
  TypeText("4a2\r");
  Keys({key::Esc});
  form.Edit();
  EXPECT_EQ(vars.byte, 42);
}

// --- Definitions and choice lists --------------------------------------------

TEST_F(FormTest, SixtyFirstFieldIsFatal) {
  OpenForm();
  // The rows run from 1 to 20 and then repeat, which keeps the fields inside the form; sharing a
  // place with another field is allowed.
  for (int i = 0; i < kit::Window::kMaxFields; ++i) {
    form.DefShort("F", 1, static_cast<std::uint8_t>(1 + i % 20), Type::YesNo, 0, Bind(vars.byte));
  }
  EXPECT_EQ(form.FieldCount(), 60);
  try {
    form.DefShort("F", 1, 1, Type::YesNo, 0, Bind(vars.byte));
    FAIL() << "the 61st field was accepted";
  } catch (const FatalErrorRaised& e) {
    // The test console turns a fatal error into an exception, which lets the message be compared
    // and the test go on.
    EXPECT_EQ(e.message(), "SETUPLIB: Out of range inserting fields into Window.Def(...)");
  }
}

TEST_F(FormTest, VariableThatDoesNotFitTheFieldTypeIsFatal) {
  OpenForm();
  EXPECT_THROW(form.DefShort("W", 1, 1, Type::ByteNumber, 3, Bind(vars.word)), FatalErrorRaised);
  EXPECT_THROW(form.DefShort("T", 1, 1, Type::Text, 3, Bind(vars.byte)), FatalErrorRaised);
  EXPECT_THROW(form.DefShort("B", 1, 1, Type::WordNumber, 3, Bind(vars.byte)), FatalErrorRaised);
  // The cast makes a type value that Def does not accept, and it must be refused even though the
  // variable is a valid byte.
  EXPECT_THROW(form.DefShort("U", 1, 1, static_cast<Type>(5), 3, Bind(vars.byte)), FatalErrorRaised);
  EXPECT_THROW(form.DefShort("N", 1, 1, Type::YesNo, 3, kit::FieldRef()), FatalErrorRaised);
  // A refused definition must not take up a field number, so five failures leave the count at 0.
  EXPECT_EQ(form.FieldCount(), 0);
}

TEST_F(FormTest, LabelIsCutAtFortyCharacters) {
  OpenForm();
  vars.byte = 1;
  form.DefShort(std::string(45, 'L'), 1, 2, Type::YesNo, 0, Bind(vars.byte));
  Keys({key::Esc});
  form.Edit();
  // The 45 letters are cut to 40, in columns 1 to 40. The separator follows in 41 and 42 and "Yes"
  // in 43 to 45, so the label's cut length, not its given one, decides where the value starts.
  EXPECT_EQ(TextAt(1, 2, 45), std::string(40, 'L') + ": Yes");
}

struct ToggleCase {
  const char* name;
  std::string choices;
  std::string stored;
  int count;
};

void PrintTo(const ToggleCase& c, std::ostream* os) { *os << c.name; }

class FormToggleTest : public FormTest, public ::testing::WithParamInterface<ToggleCase> {};

TEST_P(FormToggleTest, ListIsStoredWithItsClosingBar) {
  const ToggleCase& c = GetParam();
  kit::Window::SetToggle(4, c.choices);
  // List numbers start at 1 and the table index at 0, so list 4 is entry 3.
  EXPECT_EQ(kit::ToggleTable[3].View(), c.stored);
  EXPECT_EQ(kit::ChoiceCount(4), c.count);
}

// A bar is added only when the list does not end in one. The limit of 128 characters includes it:
// 127 letters grow to 128, and 127 letters with their own bar are stored unchanged. An empty list
// becomes a lone bar, which counts as one choice without text.
const ToggleCase kToggleCases[] = {
    {"OneChoice", "JAM", "JAM|", 1},
    {"ThreeChoices", "RA|Text|None", "RA|Text|None|", 3},
    {"AlreadyClosed", "Norm|Full|", "Norm|Full|", 2},
    {"Empty", "", "|", 1},
    {"OneHundredTwentySeven", std::string(127, 'a'), std::string(127, 'a') + "|", 1},
    {"OneHundredTwentyEightClosed", std::string(127, 'a') + "|", std::string(127, 'a') + "|", 1},
};

INSTANTIATE_TEST_SUITE_P(Lists, FormToggleTest, ::testing::ValuesIn(kToggleCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FormTest, ChoiceTextsOfAList) {
  kit::Window::SetToggle(1, "RA|Text|None");
  EXPECT_EQ(kit::ChoiceText(1, 0), "RA");
  EXPECT_EQ(kit::ChoiceText(1, 1), "Text");
  EXPECT_EQ(kit::ChoiceText(1, 2), "None");
  // A choice number past the end gives an empty text here; the question marks seen on the screen
  // come from the drawing of the field.
  EXPECT_EQ(kit::ChoiceText(1, 3), "");
  EXPECT_EQ(kit::ChoiceCount(2), 0) << "a list never installed has no choices";
  EXPECT_EQ(kit::ChoiceCount(0), 0);
  EXPECT_EQ(kit::ChoiceCount(11), 0);
}

TEST_F(FormTest, BadToggleListsAreFatal) {
  struct Case {
    std::uint8_t list;
    std::string choices;
    const char* message;
  };
  // The first case has 128 letters and would need a 129th place for the bar. In the last one both
  // the list number and the length are wrong, and the message about the length shows that the
  // length is checked first.
  const Case cases[] = {
      {1, std::string(128, 'a'), "SETUPLIB: Length of toggle string is too long."},
      {1, std::string(129, 'a') + "|", "SETUPLIB: Length of toggle string is too long."},
      {0, "A|B", "SETUPLIB: Invalid toggle value"},
      {11, "A|B", "SETUPLIB: Invalid toggle value"},
      {11, std::string(200, 'a'), "SETUPLIB: Length of toggle string is too long."},
  };
  for (const Case& c : cases) {
    try {
      kit::Window::SetToggle(c.list, c.choices);
      ADD_FAILURE() << "accepted list " << int(c.list) << " of " << c.choices.size();
    } catch (const FatalErrorRaised& e) {
      EXPECT_EQ(e.message(), c.message);
    }
  }
  // This relies on SetUp having emptied the list and on a refusal happening before anything is
  // stored.
  EXPECT_TRUE(kit::ToggleTable[0].Empty()) << "a refused list was installed";
}

TEST_F(FormTest, ToggleListIsSharedByEveryForm) {
  // SetToggle is called without a form object and before either form is opened. Both forms then
  // name list 3 in the minimum argument, and value 1 is its second choice, "Full".
  kit::Window::SetToggle(3, "Norm|Full");
  OpenForm();
  vars.byte = 1;
  form.Def("Log ", 3, 2, Type::Choice, Align::Left, 5, 5, Kind::Text, Bind(vars.byte), 3, 0, nullptr);
  Keys({key::Esc});
  form.Edit();
  form.Done();
  kit::Window other;
  other.Init();
  other.Open(1, 1, 80, 24, 15, 1);
  other.SetColours(kLabel, kValue, kCurrentLabel, kEditing);
  other.Def("Log ", 3, 2, Type::Choice, Align::Left, 5, 5, Kind::Text, Bind(vars.byte), 3, 0, nullptr);
  Keys({key::Esc});
  other.Edit();
  EXPECT_EQ(TextAt(9, 2, 5), "Full ");
}

// --- Navigation ---------------------------------------------------------------

struct Place {
  const char* label;
  std::uint8_t column, row;
};

// A layout, the keys pressed from field 1 and the number of the field that must be current at the
// end. Fields are numbered from 1 in the order of the layout.
struct NavCase {
  const char* name;
  std::vector<Place> layout;
  std::vector<std::uint16_t> keys;  // from field 1
  int expected;
};

// The general information form: one column.
const std::vector<Place> kOneColumn = {
    {"Domain         ", 3, 2}, {"Server Name    ", 3, 3}, {"Site Address   ", 3, 4},
    {"Uucp Address   ", 3, 5}, {"Uucp Secondary ", 3, 6},
};
// The file and path form: two columns, a gap row, then five more rows.
const std::vector<Place> kFilePaths = {
    {"Netmail path     ", 3, 2},  {"User base        ", 3, 3},  {"Message base     ", 3, 4},
    {"Log file         ", 3, 5},  {"Type ", 54, 3},             {"Type ", 54, 4},
    {"Type ", 54, 5},             {"Update semaphore ", 3, 7},  {"Update semaphore ", 3, 8},
    {"Update semaphore ", 3, 9},  {"Update semaphore ", 3, 10}, {"Update semaphore ", 3, 11},
};
// Two columns of 23-character labels.
const std::vector<Place> kTwoColumns = {
    {"Left one               ", 3, 2},
    {"Right one              ", 44, 2},
    {"Left two               ", 3, 3},
    {"Right two              ", 44, 3},
};
// Field 1 is drawn between fields 2 and 3.
const std::vector<Place> kFirstInTheMiddle = {{"First ", 3, 5}, {"Above ", 3, 2}, {"Below ", 3, 8}};
// Tolerances: the nearest row wins over a closer column; at equal rows the
// smallest tolerance wins, then the field defined last.
// The moving field is defined last, so that Up from it searches (Up on field
// 1 would go to the last field).
const std::vector<Place> kNearestRow = {{"L", 10, 2}, {"M", 13, 4}, {"Here", 10, 6}};
// Q is one column away from the moving field's column 10 and A is two away, both on row 3. Q is
// defined first, so it can win by its smaller distance but not by the order of definition.
const std::vector<Place> kSmallestTolerance = {{"Q", 9, 3}, {"A", 12, 3}, {"Here", 10, 5}};
// Both labels cover column 10, "LongLabel1" with columns 5 to 14 and "xyz" with 8 to 10, so
// neither is closer and the later definition decides.
const std::vector<Place> kDefinedLast = {{"LongLabel1", 5, 3}, {"xyz", 8, 3}, {"Here", 10, 5}};
// Right looks within two rows above and below, the nearest column first.
const std::vector<Place> kRowTolerance = {
    {"Here", 3, 5}, {"Far", 40, 8}, {"Near", 40, 7}, {"Same", 60, 5}, {"High", 20, 2}};

void PrintTo(const NavCase& c, std::ostream* os) { *os << c.name; }

class FormNavTest : public FormTest, public ::testing::WithParamInterface<NavCase> {};

TEST_P(FormNavTest, KeysMoveToTheExpectedField) {
  const NavCase& c = GetParam();
  OpenForm();
  // The fields share one byte, so an edit started by a navigation key would show up in the check
  // below, whichever field it happened on.
  for (const Place& p : c.layout) form.DefShort(p.label, p.column, p.row, Type::YesNo, 0, Bind(vars.byte));
  for (std::uint16_t k : c.keys) keys.Type(k);
  keys.Type(key::Esc);
  EXPECT_EQ(form.Edit(), FormEnd::Escape);
  EXPECT_EQ(form.CurrentField(), c.expected);
  EXPECT_EQ(vars.byte, 0) << "a navigation key changed a value";
}

// The rows copy the layouts above while the program starts, and objects in one source file are
// initialised in the order they are defined, so a layout has to stay above this table. In
// RightFromBelowTheGapWithinTwoRows, End goes to field 12 and four times Up to field 8 on row 7;
// Right then finds field 7, two rows higher on row 5. In RightTakesTheNearestColumnWithinTwoRows,
// the fields on rows 2 and 8 are three rows from row 5 and drop out, and column 40 then beats
// column 60 although the latter is on the same row.
const NavCase kNavCases[] = {
    {"DownGoesToTheNextRow", kOneColumn, {key::Down, key::Down}, 3},
    {"UpGoesToThePreviousRow", kOneColumn, {key::Down, key::Down, key::Up}, 2},
    {"UpOnTheFirstFieldGoesToTheLast", kOneColumn, {key::Up}, 5},
    {"DownOnTheLastFieldGoesToTheFirst", kOneColumn, {key::End, key::Down}, 1},
    {"EndAndHome", kOneColumn, {key::End, key::Up, key::Home}, 1},
    {"PgDnIsEnd", kOneColumn, {key::PgDn}, 5},
    {"PgUpIsHome", kOneColumn, {key::PgDn, key::PgUp}, 1},
    {"LeftAndRightFindNothingInOneColumn", kOneColumn, {key::Down, key::Left, key::Right}, 2},
    {"KeypadArrowsAreTheGreyOnes", kOneColumn, {0x5000, 0x5000, 0x4800}, 2},
    {"OtherKeysDoNothing", kOneColumn, {key::Down, key::Tab, 'x', key::Backspace, 0x3C00, key::F1}, 2},
    {"RightGoesToTheTypeField", kFilePaths, {key::Down, key::Right}, 5},
    {"LeftComesBackToTheSameRow", kFilePaths, {key::Down, key::Right, key::Left}, 2},
    {"RightPrefersTheSameRow", kFilePaths, {key::Right}, 5},
    {"RightFromTheThirdRow", kFilePaths, {key::Down, key::Down, key::Right}, 6},
    {"RightFromBelowTheGapWithinTwoRows", kFilePaths, {key::End, key::Up, key::Up, key::Up, key::Up, key::Right}, 7},
    {"DownInTheRightColumn", kFilePaths, {key::Right, key::Down}, 6},
    {"DownFromTheLastTypeFieldStays", kFilePaths, {key::Right, key::Down, key::Down, key::Down}, 7},
    {"UpFromTheFirstTypeFieldStays", kFilePaths, {key::Right, key::Up}, 5},
    {"DownAcrossTheGapRow", kFilePaths, {key::Down, key::Down, key::Down, key::Down}, 8},
    {"UpAcrossTheGapRow", kFilePaths, {key::End, key::Up, key::Up, key::Up, key::Up, key::Up}, 4},
    {"DownFromTheLastRowWraps", kFilePaths, {key::End, key::Down}, 1},
    {"LeftFromTheLeftColumnGoesNowhere", kFilePaths, {key::Down, key::Left}, 2},
    {"UpKeepsTheLeftColumn", kTwoColumns, {key::Down, key::Up}, 1},
    {"UpKeepsTheRightColumn", kTwoColumns, {key::End, key::Up}, 2},
    {"RightInTheSameRow", kTwoColumns, {key::Down, key::Right}, 4},
    {"LeftInTheSameRow", kTwoColumns, {key::End, key::Left}, 3},
    {"DownInTheLeftColumn", kTwoColumns, {key::Down}, 3},
    {"UpOnFieldOneGoesToTheLastEvenWithAFieldAbove", kFirstInTheMiddle, {key::Up}, 3},
    {"UpFromTheLastFindsTheNearestRow", kFirstInTheMiddle, {key::Up, key::Up}, 1},
    {"NearestRowWinsOverACloserColumn", kNearestRow, {key::End, key::Up}, 2},
    {"SmallestToleranceWins", kSmallestTolerance, {key::End, key::Up}, 1},
    {"DefinedLastWinsAmongEquals", kDefinedLast, {key::End, key::Up}, 2},
    {"RightTakesTheNearestColumnWithinTwoRows", kRowTolerance, {key::Right}, 3},
};

INSTANTIATE_TEST_SUITE_P(Layouts, FormNavTest, ::testing::ValuesIn(kNavCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The current field carries over from one run to the next. The first run ends on field 3, so the
// Up of the second reaches field 2, and the Enter of the third must flip the flag of field 2 and
// no other.
TEST_F(FormTest, HelpKeyEndsTheRunAndTheNextRunContinuesOnTheSameField) {
  OpenForm();
  std::uint8_t flags[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    form.DefShort("Flag ", 3, static_cast<std::uint8_t>(2 + i), Type::YesNo, 0, Bind(flags[i]));
  }
  // F1 is first in the queue. With the help key off it has to be passed over, and the two Downs
  // after it then lead to field 3.
  Keys({key::F1, key::Down, key::Down});
  form.SetHelpKey(false);
  Keys({key::Esc});
  EXPECT_EQ(form.Edit(), FormEnd::Escape) << "F1 ended the run with the help key off";
  EXPECT_EQ(form.CurrentField(), 3);

  form.SetHelpKey(true);
  Keys({key::Up, key::F1});
  EXPECT_EQ(form.Edit(), FormEnd::Help);
  EXPECT_EQ(form.CurrentField(), 2);
  Keys({key::Enter, key::Esc});
  EXPECT_EQ(form.Edit(), FormEnd::Escape);
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[1], 1);
  EXPECT_EQ(flags[2], 0);
}

// --- Exit procedures ------------------------------------------------------------

// What the exit procedures saw and how they answer.
struct ExitLog {
  int calls = 0;
  // Starts as true so that the check for false can succeed only if the procedure ran and found
  // FieldDone cleared.
  bool done_on_entry = true;
  kit::FieldRef value_on_entry;
  std::string text_on_entry;
  int accept_on_call = 1;  // FieldDone stays false on the calls before this one
};
// Exit procedures take no arguments and return nothing, so what they see and how they answer has
// to pass through a global.
ExitLog g_exit;

// Records the state on the first call only, since later calls come after a further round of
// editing. Setting FieldDone accepts the value; leaving it false sends the operator back into the
// field.
void RecordingExit() {
  ++g_exit.calls;
  if (g_exit.calls == 1) {
    g_exit.done_on_entry = kit::FieldDone;
    g_exit.value_on_entry = kit::FieldValue;
    g_exit.text_on_entry = kit::FieldText();
  }
  if (g_exit.calls >= g_exit.accept_on_call) kit::FieldDone = true;
}

// Accepts the field and stores 20 characters, more than the 5 that the variable bound in the test
// can hold.
void OverlongExit() {
  kit::FieldDone = true;
  kit::StoreFieldText("0123456789ABCDEFGHIJ");
}

class FormExitTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    g_exit = ExitLog();
  }
};

TEST_F(FormExitTest, ExitProcedureSeesTheFieldsVariable) {
  OpenForm();
  base::ShortStr<10> other{};
  // A second text field comes first so that a FieldValue left on the wrong field would differ from
  // the expected reference.
  form.Def("Other ", 3, 2, Type::Text, Align::Left, 10, 10, Kind::Text, Bind(other), 0, 0, nullptr);
  form.Def("Name ", 3, 3, Type::Text, Align::Left, 10, 10, Kind::Text, Bind(vars.text), 0, 0, RecordingExit);
  Keys({key::Down, key::Enter});
  TypeText("abc\r");
  Keys({key::Esc});
  form.Edit();
  EXPECT_EQ(g_exit.calls, 1);
  EXPECT_FALSE(g_exit.done_on_entry);
  EXPECT_TRUE(g_exit.value_on_entry == Bind(vars.text));
  EXPECT_EQ(g_exit.text_on_entry, "abc") << "the procedure runs after the value was stored";
}

// Esc drops "xyz" and leaves "keep" in the variable, but the exit procedure is still called, once,
// and sees the old text.
TEST_F(FormExitTest, ExitProcedureRunsAfterEscInTheEditorToo) {
  OpenForm();
  vars.text.Set("keep");
  form.Def("Name ", 3, 2, Type::Text, Align::Left, 10, 10, Kind::Text, Bind(vars.text), 0, 0, RecordingExit);
  Keys({key::Enter});
  TypeText("xyz\x1b");
  Keys({key::Esc});
  form.Edit();
  EXPECT_EQ(g_exit.calls, 1);
  EXPECT_EQ(g_exit.text_on_entry, "keep");
}

TEST_F(FormExitTest, FieldIsEditedAgainUntilTheProcedureAcceptsIt) {
  OpenForm();
  g_exit.accept_on_call = 3;
  form.Def("Name ", 3, 2, Type::Text, Align::Left, 10, 10, Kind::Text, Bind(vars.text), 0, 0, RecordingExit);
  Keys({key::Enter});
  // Three rounds for one Enter: "ab" and "cd" are refused and "ef" is accepted. The editor opens
  // again without a further key, so an extra Enter in the script would be taken as input to it.
  TypeText("ab\rcd\ref\r");
  Keys({key::Esc});
  form.Edit();
  EXPECT_EQ(g_exit.calls, 3);
  EXPECT_EQ(vars.text.View(), "ef");
  EXPECT_EQ(keys.Remaining(), 0u);
}

TEST_F(FormExitTest, ExitProcedureOnAYesNoFieldFlipsAgainWhenItRefuses) {
  OpenForm();
  g_exit.accept_on_call = 2;
  form.Def("Flag ", 3, 2, Type::YesNo, Align::Left, 0, 0, Kind::Text, Bind(vars.byte), 0, 0, RecordingExit);
  // One Enter causes both changes: 0 becomes 1 and is refused, then the field is edited again at
  // once, without a key, and goes back to 0, which is accepted.
  Keys({key::Enter, key::Esc});
  form.Edit();
  EXPECT_EQ(g_exit.calls, 2);
  EXPECT_EQ(vars.byte, 0) << "flipped twice";
}

TEST_F(FormExitTest, ExitProcedureNormalisesTheValue) {
  OpenForm();
  form.Def("Name ", 3, 2, Type::Text, Align::Left, 10, 10, Kind::Text, Bind(vars.text), 0, 0, UpperCaseExit);
  Keys({key::Enter});
  TypeText("abc\r");
  Keys({key::Esc});
  form.Edit();
  EXPECT_EQ(vars.text.View(), "ABC!");
  // The drawing has to come after the exit procedure; drawn before it, the field would still show
  // "abc".
  EXPECT_EQ(TextAt(10, 2, 5), "ABC! ") << "the field is redrawn with the normalised value";
}

TEST_F(FormExitTest, StuffedKeysCarryTheOperatorToTheNextField) {
  OpenForm();
  base::ShortStr<10> target{};
  form.Def("From ", 3, 2, Type::Text, Align::Left, 10, 10, Kind::Text, Bind(vars.text), 0, 0, JumpRightAndEdit);
  form.Def("To ", 30, 2, Type::Text, Align::Left, 10, 10, Kind::Text, Bind(target), 0, 0, JumpLeft);
  form.DefShort("Next ", 3, 3, Type::Text, 10, Bind(vars.text));
  Keys({key::Enter});
  // The script contains neither a Right nor a second Enter, so "xyz" can reach the second field
  // only through keys that the first field's exit procedure puts in. The second field's procedure
  // then leads back to field 1, where the Esc ends the form.
  TypeText("abc\rxyz\r");
  Keys({key::Esc});
  form.Edit();
  EXPECT_EQ(vars.text.View(), "abc");
  EXPECT_EQ(target.View(), "xyz");
  EXPECT_EQ(form.CurrentField(), 1) << "the target's procedure moved back left";
  EXPECT_EQ(keys.Remaining(), 0u);
}

TEST_F(FormExitTest, StoreFieldTextIsCutToTheCapacity) {
  struct {
    base::ShortStr<5> text;
    std::uint8_t guard[4];
  } bound{};
  // One length byte, five characters and four guard bytes make 10, so there is no padding and
  // guard[0] is the first byte after the text. A store that ran past the capacity would overwrite
  // it.
  static_assert(sizeof(bound) == 10);
  bound.guard[0] = bound.guard[1] = bound.guard[2] = bound.guard[3] = 0xA5;
  OpenForm();
  form.Def("Name ", 3, 2, Type::Text, Align::Left, 5, 5, Kind::Text, Bind(bound.text), 0, 0, OverlongExit);
  Keys({key::Enter});
  TypeText("a\r");
  Keys({key::Esc});
  form.Edit();
  EXPECT_EQ(bound.text.View(), "01234");
  EXPECT_EQ(bound.text.length, 5);
  EXPECT_EQ(bound.guard[0], 0xA5);
}

TEST_F(FormTest, EditFieldEditsOneFieldWithoutNavigation) {
  OpenForm();
  base::ShortStr<30> name{};
  name.Set("old");
  form.DefShort("Name ", 3, 2, Type::Text, 30, Bind(name));
  // No Enter comes first: EditField opens the editor directly, so the first key already belongs to
  // the text and replaces "old".
  TypeText("new name\r");
  form.EditField(1);
  EXPECT_EQ(name.View(), "new name");
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_EQ(TextAt(3, 2, 15), "Name : new name");
  EXPECT_EQ(AttrsAt(3, 2, 5), Attrs(5, kLabel)) << "drawn without highlight afterwards";

  TypeText("other\x1b");
  form.EditField(1);
  EXPECT_EQ(name.View(), "new name");
  // Field numbers start at 1 and a single field is defined, so 2 is the first number without a
  // field.
  form.EditField(2);  // no such field: nothing happens, no key is read
}

// --- Bound texts never go past their capacity -----------------------------------

struct GuardedText {
  base::ShortStr<5> text;
  std::uint8_t guard[4];
};
// Without padding the guard bytes lie right behind the text, where the first character written too
// far would land.
static_assert(sizeof(GuardedText) == 10);

class FormCapacityTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    // The length and characters are written directly, because a stored length of 200 with a
    // capacity of 5 is the very state these tests need.
    bound.text.length = 200;  // as a record from disk may hold
    for (int i = 0; i < 5; ++i) bound.text.chars[i] = static_cast<std::uint8_t>('a' + i);
    for (std::uint8_t& g : bound.guard) g = 0xA5;
  }
  void ExpectGuardIntact() {
    for (std::uint8_t g : bound.guard) EXPECT_EQ(g, 0xA5);
  }
  GuardedText bound{};
};

TEST_F(FormCapacityTest, OverlongLengthByteShowsOnlyTheCapacity) {
  OpenForm();
  // If the length byte were taken at its word, the 0xA5 guard bytes would follow "abcde" into the
  // remaining cells, which must be blank.
  form.Def("Name ", 3, 2, Type::Text, Align::Left, 5, 10, Kind::Text, Bind(bound.text), 0, 0, nullptr);
  Keys({key::Esc});
  form.Edit();
  EXPECT_EQ(TextAt(10, 2, 10), "abcde     ");
  ExpectGuardIntact();
}

TEST_F(FormCapacityTest, EditingAnOverlongTextStoresAtMostTheCapacity) {
  OpenForm();
  form.Def("Name ", 3, 2, Type::Text, Align::Left, 5, 5, Kind::Text, Bind(bound.text), 0, 0, nullptr);
  // End as the first key keeps the old text, since a character typed first would replace it. The
  // five places are then full, "xyz" finds no room, and Enter stores "abcde" with the length
  // corrected from 200 to 5.
  Keys({key::Enter, key::End});
  TypeText("xyz\r");
  Keys({key::Esc});
  form.Edit();
  EXPECT_EQ(bound.text.View(), "abcde");
  EXPECT_EQ(bound.text.length, 5);
  ExpectGuardIntact();
}

TEST_F(FormCapacityTest, EditLengthLargerThanTheVariableIsHeldToItsCapacity) {
  OpenForm();
  form.DefShort("Name ", 3, 2, Type::Text, 0, Bind(bound.text));  // default 60 characters
  // Characters past the capacity are refused while typing, not cut later:
  // Del at the start then leaves four.
  Keys({key::Enter});
  // Five of the eight characters are kept, "01234", and Del removes the 0. If all eight had been
  // held until the store, Del would leave "1234567" and the cut would give "12345" with length 5.
  TypeText("01234567");
  Keys({key::Home, key::Del, key::Enter, key::Esc});
  form.Edit();
  EXPECT_EQ(bound.text.View(), "1234");
  EXPECT_EQ(bound.text.length, 4);
  ExpectGuardIntact();
}

}  // namespace
