/*
 * Drives the line editor on an in-memory console: a test queues its keystrokes, runs one edit and
 * compares the returned flag, the text and the screen cells. The keys go in before the call,
 * because the editor keeps reading until an Enter it accepts or an Esc, and they must include the
 * one that ends it. The text is passed by reference and serves as both entry and result, so it is
 * checked after Esc as well. Tests about the picture switch the sink's history on first; its frame
 * n shows the screen at key read n, counted from 0, before that key has acted.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/edit_line.h"
#include "kit/keyboard.h"
#include "platform/keys.h"
#include "tests/support/memory_console.h"

namespace kit {
namespace {

namespace key = platform::key;

// The field carries kEditing while keys are read and kNormal once the edit has ended.
constexpr std::uint8_t kNormal = 0x07, kEditing = 0x1F;
constexpr int kColumn = 10, kRow = 5;
// The cast gives the same char that SeenAt makes from a cell, so shaded cells compare equal even
// where char is signed and 176 does not fit.
constexpr char kShade = static_cast<char>(176);

class EditLineTest : public testsupport::MemoryConsoleTest {
 protected:
  // Edits text in a field at column 10 of row 5 of the whole screen.
  bool Edit(std::string& text, std::uint8_t max_len, std::uint8_t width, FieldKind kind) {
    // The editor takes no position: it draws from the cursor, so the cursor must be placed before
    // each call.
    screen().GotoXY(kColumn, kRow);
    return EditLine(text, max_len, width, kNormal, kEditing, kind);
  }
  // The field's cells as the operator saw them at the n-th key read.
  std::string SeenAt(std::size_t n, int width) const {
    // Frame 0 is the field as first drawn. The history must have been switched on before the edit,
    // or there is no frame to look at.
    const platform::ScreenModel& seen = sink.History().at(n).screen;
    std::string cells;
    // The character codes are taken as they are, so a line feed stored in a cell comes back as
    // "\n" and can be compared with the text.
    for (int column = kColumn; column < kColumn + width; ++column) cells += static_cast<char>(seen.CharAt(column, kRow));
    return cells;
  }
  // This is a screen column, not an offset in the field: a cursor on the first cell gives kColumn.
  int CursorColumnAt(std::size_t n) const { return sink.History().at(n).screen.CursorColumn(); }

  // The edit must end by Enter, as ExpectResults demands a true return for each case.
  struct KeysCase {
    std::vector<std::uint16_t> keys;
    std::string result;
  };
  // Each case edits entry afresh with its keys, which end with Enter.
  void ExpectResults(const std::string& entry, FieldKind kind, const std::vector<KeysCase>& cases) {
    for (const KeysCase& c : cases) {
      // Keys that a failed case left unread would otherwise be taken as the first keys of the next
      // one.
      keys.Clear();
      for (std::uint16_t k : c.keys) keys.Type(k);
      std::string text = entry;
      // The room of 40 characters and the width of 20 exceed the entries used here, so neither a
      // full field nor scrolling affects the results.
      EXPECT_TRUE(Edit(text, 40, 20, kind));
      EXPECT_EQ(text, c.result);
    }
  }
};

// entered is the editor's return value, true for Enter and false for Esc. result is compared in
// both cases, since some kinds change the text on Esc too.
struct KindCase {
  FieldKind kind;
  std::string entry;
  std::string typed;  // "\r" Enter, "\x1b" Esc
  std::string result;
  bool entered;
};

class EditLineKindTest : public EditLineTest, public ::testing::WithParamInterface<KindCase> {};

TEST_P(EditLineKindTest, FiltersAndChangesTypedCharactersByKind) {
  const KindCase c = GetParam();
  TypeText(c.typed);
  std::string text = c.entry;
  EXPECT_EQ(Edit(text, 40, 40, c.kind), c.entered);
  EXPECT_EQ(text, c.result);
  // An empty queue shows that the edit went on to the last key. With "12345\r\x1b" in a phone
  // field an accepted Enter would leave the Esc behind.
  EXPECT_EQ(keys.Remaining(), 0u);
}

// Characters a kind does not allow are dropped while typing: "JOHN o'brien-smith" loses its
// apostrophe, and the letter after the hyphen is raised. Some kinds also work on the finished
// text: Directory closes it with a backslash, even when it is empty or left by Esc, and UpperCase
// drops trailing blanks, while Text keeps them. The values 18 and 255, cast to the kind, let every
// character typed here through.
INSTANTIATE_TEST_SUITE_P(
    Kinds, EditLineKindTest,
    ::testing::Values(
        KindCase{FieldKind::Plain, "", " x\r", "x", true},  // no leading space
        KindCase{FieldKind::Plain, "", "a\nb\r", "a\nb", true},  // control characters are text
        KindCase{FieldKind::Text, "", " x\r", " x", true},
        KindCase{FieldKind::Text, "", "abc  \r", "abc  ", true},
        KindCase{FieldKind::Plain2, "", "aB!~\r", "aB!~", true},
        KindCase{FieldKind::LowerCase, "", "HeLLo\r", "hello", true},
        KindCase{FieldKind::UpperCase, "", "abc  \r", "ABC", true},
        KindCase{FieldKind::UpperCase, "", "\x82" "a\r", "\x82" "A", true},  // plain ASCII upper-casing
        KindCase{FieldKind::UpperCase, "ABC", " \r", "", true},  // a first space replaces the text
        KindCase{FieldKind::Name, "", "JOHN o'brien-smith\r", "John Obrien-Smith", true},
        KindCase{FieldKind::Name, "", "mary (ann) o.k/x+y*z,w\r", "Mary (Ann) O.K/X+Y*Z,W", true},
        KindCase{FieldKind::Name, "Ab", "xY\r", "Xy", true},  // the first key is upper-cased
        KindCase{FieldKind::Digits, "", "a1b2\r", "12", true},
        KindCase{FieldKind::Letters, "", "ab1c\r", "ABC", true},
        KindCase{FieldKind::Phone, "", "(555) 123-4567x\r", "(555) 123-4567", true},
        KindCase{FieldKind::Phone, "", "555-1234\r", "555-1234", true},
        KindCase{FieldKind::Phone, "", "12345\r\x1b", "", false},  // Enter refused below 7 characters
        KindCase{FieldKind::Phone, "", "123456\r\x1b", "", false},
        KindCase{FieldKind::UpperFirst, "", "abc\r", "Abc", true},
        KindCase{FieldKind::Directory, "", "c:\\fido\r", "C:\\FIDO\\", true},
        KindCase{FieldKind::Directory, "", "a!#$-.09:z\\_~%\r", "A!#$-.09:Z\\_~\\", true},
        KindCase{FieldKind::Directory, "C:\\FIDO\\", "\r", "C:\\FIDO\\", true},
        KindCase{FieldKind::Directory, "", "\r", "\\", true},
        KindCase{FieldKind::Directory, "", "\x1b", "\\", false},
        KindCase{FieldKind::Directory, "C:\\FIDO", "x\x1b", "C:\\FIDO\\", false},
        KindCase{FieldKind::FileWithOptions, "", "c:\\ra\\users.bbs /x\r", "C:\\RA\\USERS.BBS /x", true},
        KindCase{FieldKind::FileWithOptions, "", "a<>?|=@\r", "A=@", true},
        KindCase{FieldKind::FileWithOptions, "A B", "x\r", "X", true},  // the first key is upper-cased
        KindCase{FieldKind::SignedDigits, "", "-12a\r", "-12", true},
        KindCase{FieldKind::Time, "", "12:3a4\r", "12:34", true},
        KindCase{FieldKind::Address, "", "2:250/1.5x\r", "2:250/1.5", true},
        KindCase{FieldKind::AddressPattern, "", "*.*/1:a\r", "*.*/1:", true},
        KindCase{FieldKind::Decimal, "", "1.2.3a/\r", "1.2.3", true},
        KindCase{FieldKind::Hex, "", "0a1fg\r", "0A1F", true},
        KindCase{static_cast<FieldKind>(18), "", "aB!~ \r", "aB!~", true},
        KindCase{static_cast<FieldKind>(255), "", "aB!~\r", "aB!~", true},
        KindCase{FieldKind::UpperCase, "ABC  ", "xyz\x1b", "ABC", false},  // Esc: the entry, normalised
        KindCase{FieldKind::Text, "ABC  ", "xyz\x1b", "ABC  ", false}));

// A character as the first key replaces the entry; another key first keeps it, with the cursor
// starting behind the last character. With HELLO, Left puts the cursor between L and O, so x gives
// HELLxO, while x alone gives just x.
TEST_F(EditLineTest, TheFirstKeyReplacesTheTextAndAMovedCursorInserts) {
  ExpectResults("HELLO", FieldKind::Plain,
                {
                    {{'x', key::Enter}, "x"},
                    {{key::Left, 'x', key::Enter}, "HELLxO"},
                    {{key::Up, 'x', key::Enter}, "HELLOx"},  // other extended keys only end the first key
                    {{key::F1, 'x', key::Enter}, "HELLOx"},
                    {{key::Backspace, key::Enter}, "HELL"},
                    {{key::Home, key::Backspace, key::Enter}, "HELLO"},
                    {{key::Home, key::Del, key::Enter}, "ELLO"},
                    {{key::End, key::Del, key::Enter}, "HELLO"},
                    {{key::Home, key::Right, 'x', key::Enter}, "HxELLO"},
                    {{0x4B00, 0x4B00, 'x', key::Enter}, "HELxLO"},  // keypad arrows act the same
                });
}

// From the end of C:\FIDO\IN, Ctrl-Left stops at offset 8, then 3, then 0. The colon is no break,
// or there would be a stop at offset 2. Ctrl-Right in the last word goes to the end of the text.
TEST_F(EditLineTest, CtrlArrowsStopAfterWordBreaks) {
  ExpectResults("C:\\FIDO\\IN", FieldKind::UpperCase,
                {
                    {{key::CtrlLeft, 'X', key::Enter}, "C:\\FIDO\\XIN"},
                    {{key::CtrlLeft, key::CtrlLeft, 'X', key::Enter}, "C:\\XFIDO\\IN"},
                    {{key::CtrlLeft, key::CtrlLeft, key::CtrlLeft, 'X', key::Enter}, "XC:\\FIDO\\IN"},
                    {{key::Home, key::CtrlRight, 'X', key::Enter}, "C:\\XFIDO\\IN"},
                    {{key::Home, key::CtrlRight, key::CtrlRight, 'X', key::Enter}, "C:\\FIDO\\XIN"},
                    {{key::Home, key::CtrlRight, key::CtrlRight, key::CtrlRight, 'X', key::Enter},
                     "C:\\FIDO\\INX"},
                });
}

TEST_F(EditLineTest, CtrlArrowsTreatSpacesCommasHyphensAndDotsAsBreaks) {
  // After an insertion the first Ctrl-Left merely steps back over the new letter, so two are
  // needed to reach the word before. X goes in at offset 8, Y at 6 behind the hyphen, and Z at 4
  // behind the comma.
  Keys({key::CtrlLeft, 'X', key::CtrlLeft, key::CtrlLeft, 'Y', key::CtrlLeft, key::CtrlLeft, 'Z', key::Enter});
  std::string text = "a b,c-d.e";
  EXPECT_TRUE(Edit(text, 40, 20, FieldKind::Plain));
  EXPECT_EQ(text, "a b,Zc-Yd.Xe");
}

TEST_F(EditLineTest, AFullFieldTakesCharactersOnlyInOverwriteMode) {
  sink.KeepHistory(true);
  // The first x is refused, because inserting would make six characters. After Ins, y and z
  // replace A and B; w at the end would lengthen the text and is refused as well.
  Keys({key::Home, 'x', key::Ins, 'y', 'z', key::End, 'w', key::Enter});
  std::string text = "ABCDE";
  EXPECT_TRUE(Edit(text, 5, 5, FieldKind::Plain));
  EXPECT_EQ(text, "yzCDE");
  ASSERT_EQ(sink.History().size(), 8u);
  // Frame 2 is taken when Ins is about to be read, so it still shows the insert cursor; frame 3 is
  // the first one after Ins has acted.
  EXPECT_EQ(sink.History()[2].cursor, platform::CursorShape::Line);
  EXPECT_EQ(sink.History()[3].cursor, platform::CursorShape::Block) << "overwrite shows a block";
}

TEST_F(EditLineTest, OverwriteReplacesInsideTheTextAndGrowsItAtTheEnd) {
  // In overwrite mode x, y and z replace ABC and w is appended, giving xyzw. The second Ins
  // returns to inserting, so v at the start pushes the rest to the right.
  Keys({key::Home, key::Ins, 'x', 'y', 'z', 'w', key::Ins, key::Home, 'v', key::Enter});
  std::string text = "ABC";
  EXPECT_TRUE(Edit(text, 10, 10, FieldKind::Plain));
  EXPECT_EQ(text, "vxyzw");
}

TEST_F(EditLineTest, ALongTextShowsItsEndAndHomeShowsItsStart) {
  sink.KeepHistory(true);
  Keys({key::Home, key::End, key::Esc});
  std::string text = "ABCDEFGHIJKL";
  EXPECT_FALSE(Edit(text, 20, 5, FieldKind::Plain));
  EXPECT_EQ(SeenAt(0, 5), "HIJKL");
  // The cursor stands behind the twelfth character, which would be one column past the five shown,
  // so it is held on the last one.
  EXPECT_EQ(CursorColumnAt(0), kColumn + 4) << "the cursor sits on the field's last column";
  EXPECT_EQ(SeenAt(1, 5), "ABCDE");
  EXPECT_EQ(CursorColumnAt(1), kColumn);
  EXPECT_EQ(SeenAt(2, 5), "HIJKL");
  EXPECT_EQ(screen().CharAt(kColumn + 5, kRow), ' ') << "nothing is drawn past the field";
}

TEST_F(EditLineTest, TypingPastTheWidthScrollsAndTheEndShowsTheTextFromItsStart) {
  sink.KeepHistory(true);
  TypeText("ABCDEFG");
  Keys({key::Left, key::Left, key::Left, key::Left, key::Left, key::Left, key::Enter});
  std::string text;
  EXPECT_TRUE(Edit(text, 20, 5, FieldKind::Plain));
  EXPECT_EQ(text, "ABCDEFG");
  EXPECT_EQ(SeenAt(7, 5), "CDEFG");
  EXPECT_EQ(CursorColumnAt(7), kColumn + 4);
  // The view starts at offset 2. Five steps bring the cursor from offset 7 to 2, the first shown
  // character; the next one, to offset 1, has to move the view.
  EXPECT_EQ(SeenAt(12, 5), "CDEFG") << "five steps left stay inside the shown part";
  EXPECT_EQ(CursorColumnAt(12), kColumn);
  EXPECT_EQ(SeenAt(13, 5), "BCDEF") << "the sixth scrolls";
  EXPECT_EQ(CursorColumnAt(13), kColumn);
  EXPECT_EQ(RowText(kRow, kColumn, kColumn + 4), "ABCDE");
  EXPECT_EQ(RowAttrs(kRow, kColumn, kColumn + 4), std::vector<std::uint8_t>(5, kNormal));
}

TEST_F(EditLineTest, TheFieldIsShadedWhileEditingAndPaddedWithBlanksAfter) {
  sink.KeepHistory(true);
  Keys({key::Enter});
  std::string text = "AB";
  // An attribute unlike both field colours shows that the editor leaves kNormal set instead of
  // putting the caller's attribute back.
  screen().SetAttr(0x4F);
  EXPECT_TRUE(Edit(text, 10, 6, FieldKind::Plain));
  EXPECT_EQ(SeenAt(0, 6), std::string("AB") + std::string(4, kShade));
  EXPECT_EQ(sink.History()[0].screen.AttrAt(kColumn + 5, kRow), kEditing);
  EXPECT_EQ(sink.History()[0].cursor, platform::CursorShape::Line);
  EXPECT_EQ(CursorColumnAt(0), kColumn + 2);
  EXPECT_EQ(RowText(kRow, kColumn, kColumn + 5), "AB    ");
  EXPECT_EQ(RowAttrs(kRow, kColumn, kColumn + 5), std::vector<std::uint8_t>(6, kNormal));
  EXPECT_EQ(screen().Attr(), kNormal);
  EXPECT_EQ(console().Cursor(), platform::CursorShape::Hidden);
}

TEST_F(EditLineTest, AWidthAboveMaxLenBlanksTheRestAndEditsOverMaxLenColumns) {
  sink.KeepHistory(true);
  // Four characters fill the field, so v is refused although the width of 10 has columns left.
  Keys({'x', 'y', 'z', 'w', 'v', key::Enter});
  std::string text = "AB";
  EXPECT_TRUE(Edit(text, 4, 10, FieldKind::Plain));
  EXPECT_EQ(text, "xyzw");
  EXPECT_EQ(SeenAt(0, 10), std::string("AB") + std::string(2, kShade) + std::string(6, ' '));
  EXPECT_EQ(sink.History()[0].screen.AttrAt(kColumn + 9, kRow), kNormal);
  // Eleven cells are read, one more than the width, to see that the blanking leaves the next cell
  // blank too.
  EXPECT_EQ(RowText(kRow, kColumn, kColumn + 10), "xyzw       ");
}

TEST_F(EditLineTest, AControlCharacterInTheTextTakesOneCellAndMovesNothing) {
  sink.KeepHistory(true);
  // The mark lies straight below the field's first cell, where output would land if the line feed
  // in the text were carried out.
  screen().Store(kColumn, kRow + 1, '#', 7);
  Keys({key::Esc});
  std::string text = "a\nb";
  EXPECT_FALSE(Edit(text, 10, 5, FieldKind::Plain));
  EXPECT_EQ(SeenAt(0, 5), std::string("a\nb") + std::string(2, kShade));
  EXPECT_EQ(CursorColumnAt(0), kColumn + 3);
  EXPECT_EQ(sink.History()[0].screen.CursorRow(), kRow);
  EXPECT_EQ(screen().CharAt(kColumn, kRow + 1), '#');
}

TEST_F(EditLineTest, AFieldInTheWindowsLastCellDoesNotScrollTheWindow) {
  screen().Store(1, 1, '#', 7);
  Keys({'a', 'b', key::Enter});
  // Columns 76 to 80 of row 25 end in the window's last cell. Ordinary output there would scroll
  // the window and carry away the mark at the top left.
  screen().GotoXY(76, 25);
  std::string text;
  EXPECT_TRUE(EditLine(text, 5, 5, kNormal, kEditing, FieldKind::Plain));
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(screen().CharAt(1, 1), '#');
  EXPECT_EQ(RowText(25, 76, 80), "ab   ");
}

TEST_F(EditLineTest, StuffedKeysSteerTheEditorBeforeAnythingTyped) {
  StuffKey(key::Left);
  StuffKey('x');
  StuffKey(key::Enter);
  std::string text = "HELLO";
  EXPECT_TRUE(Edit(text, 20, 10, FieldKind::Plain));
  EXPECT_EQ(text, "HELLxO");
  // Stuffed keys alone finish the edit, so the editor had no need to wait for the keyboard.
  EXPECT_EQ(keys.Waits(), 0);
}

// max_len is an 8-bit number, so 255 is the most a caller can allow. The cut is applied to the
// entry itself, as Enter is the only key here.
TEST_F(EditLineTest, TheEntryIsCutTo255Characters) {
  Keys({key::Enter});
  std::string text(300, 'a');
  EXPECT_TRUE(Edit(text, 255, 20, FieldKind::Plain));
  EXPECT_EQ(text, std::string(255, 'a'));
}

}  // namespace
}  // namespace kit
