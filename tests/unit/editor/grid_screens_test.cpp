// The grid forms of the advanced setup menu on the memory console: scripted
// keys in, the cells the operator saw and the record's bytes out.
#include "editor/grid_screens.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "config/record.h"
#include "editor/app.h"
#include "editor/theme.h"
#include "kit/screen.h"
#include "base/text.h"
#include "platform/keys.h"
#include "tests/unit/editor/editor_fixture.h"

namespace editor_test {
namespace {

namespace key = platform::key;
using editor::Corners;
// The forms take no record as an argument but edit this global, so a test sets its members before
// opening a form and reads the results from them afterwards.
auto& c = config::TheConfig;

constexpr std::uint8_t kTitle = kit::colour::LightCyan;
// The current field is known only by its label's colour, which the tests use to find out where the
// cursor stands.
constexpr std::uint8_t kCurrentLabel = kit::colour::LightCyan;
constexpr std::uint8_t kLabel = kit::colour::Cyan;
constexpr std::uint8_t kValue = kit::colour::LightGrey;
constexpr std::uint8_t kFrame = kit::colour::White;
// Corner characters of the double-line frame in code page 437. In the same page 0x1A is the right
// arrow that stands between the two halves of a remapping row.
constexpr std::uint8_t kTopLeftDouble = 0xC9, kBottomRightDouble = 0xBC;
const std::string kArrow = "\x1A ";

// Left, top, right and bottom of the frame itself. The interior starts one cell further in, so
// this form has interior rows 1 to 17, and its 15 remappings stand on rows 2 to 16.
constexpr Corners kMailboxForm{5, 4, 76, 22};
constexpr Corners kAddressForm{5, 6, 76, 19};
constexpr Corners kSiteAkaForm{20, 7, 61, 19};
constexpr Corners kPostingForm{20, 13, 61, 18};
constexpr Corners kUseridForm{7, 4, 74, 22};

// Gives access to the record by its stored layout, for checks on byte offsets and on bytes that
// the members' text does not show.
const std::uint8_t* RecordBytes(std::size_t offset) {
  return reinterpret_cast<const std::uint8_t*>(&c) + offset;
}

class GridScreensTest : public EditorTest {
 protected:
  // The screen shown at the last wait for a key.
  const platform::ScreenModel& Shown() const { return recorder.screens.back(); }
  // Cells of a form's interior (column and row from 1 inside the frame).
  static std::string Inside(const platform::ScreenModel& screen, Corners form, int column,
                            int row, std::size_t length) {
    // Both ends of the range are included, hence the 1 taken off. In the mailbox form, column 3
    // and row 2 with length 23 are screen columns 8 to 30 of row 6.
    return RowOf(screen, form.y1 + row, form.x1 + column,
                 form.x1 + column + static_cast<int>(length) - 1);
  }
  static std::uint8_t AttrInside(const platform::ScreenModel& screen, Corners form, int column,
                                 int row) {
    return screen.AttrAt(form.x1 + column, form.y1 + row);
  }
  void TypeLine(std::string_view text) { TypeText(std::string(text) + "\r"); }
  void Down(int times) {
    for (int i = 0; i < times; ++i) Keys({key::Down});
  }
  // Types a number into the field downs below the first, then Esc and Esc.
  // An accepted number closes the field and the first Esc the form; a
  // refused one keeps the field open, the first Esc leaves the value as it
  // was and the second closes the form. Whether the field stayed open.
  bool FieldStayedOpen(void (*open)(), int downs, std::string_view typed) {
    // An accepted number leaves the second Esc unread, and in the next case that key would close
    // the form before anything was typed.
    keys.Clear();
    Down(downs);
    Keys({key::Enter});
    TypeLine(typed);
    Keys({key::Esc, key::Esc});
    open();
    // Both Esc keys were used only if the field was still open at the first one. After an accepted
    // number one is left over and the result is false.
    return keys.Remaining() == 0;
  }
};

// ---- Layout ------------------------------------------------------------------

struct Cell {
  int column, row;  // inside the frame
  std::string text;
};

struct FormCase {
  const char* name;
  void (*open)();
  void (*fill)();
  Corners corners;
  std::string title;
  std::string help_topic;
  std::vector<Cell> cells;
};

// A remapping row from its label: both values in 23 columns, the target's
// label at column 44.
std::string RemapRow(std::string_view label, std::string_view from, std::string_view to) {
  // With the 16-character label at column 3, the source fills columns 19 to 41 and the arrow lands
  // on column 44. The arrow is the target's label, so its colour tells whether the target is
  // current.
  return std::string(label) + base::PadStr(from, 23) + "  " + kArrow + base::PadStr(to, 23);
}

const std::vector<FormCase>& FormCases() {
  static const std::vector<FormCase> cases = {
      {"Mailbox", editor::EditMailboxRemaps,
       [] {
         c.MailboxRemaps[0].From = "ROOT";
         c.MailboxRemaps[0].To = "SYSOP";
         c.MailboxRemaps[14].From = std::string(30, 'A');  // wider than its 23 columns
         c.MailboxRemaps[14].To = "LAST";
       },
       kMailboxForm, " Mailbox Remapping ", "MRM",
       {{3, 2, RemapRow("Remap mailbox : ", "ROOT", "SYSOP")},
        {3, 16, RemapRow("Remap mailbox : ", std::string(23, 'A'), "LAST")}}},
      {"Address", editor::EditAddressRemaps,
       [] {
         c.AddressRemaps[0].From = "2:250/5";
         c.AddressRemaps[0].To = "2:250/7";
         // The target stays empty, so the row must still show the arrow, followed by 23 blanks.
         c.AddressRemaps[9].From = "1:1/1";
       },
       kAddressForm, " Address Remapping ", "ARM",
       {{3, 2, RemapRow("Remap address : ", "2:250/5", "2:250/7")},
        {3, 11, RemapRow("Remap address : ", "1:1/1", "")}}},
      {"SiteAkas", editor::EditSiteAkas,
       [] {
         // Entry 0 is the main address and not on this form, so index 1 appears as number 1 and
         // index 9 as number 9, on the last row.
         c.SiteAkas[1] = "2:250/200";
         c.SiteAkas[9] = "2:250/900";
       },
       kSiteAkaForm, " Additional Site Addresses ", "SA",
       {{3, 2, "Site Aka 1 : " + base::PadStr("2:250/200", 23)},
        {3, 10, "Site Aka 9 : " + base::PadStr("2:250/900", 23)}}},
      {"PostingLimits", editor::EditPostingLimits,
       [] {
         // The value is shown in a column of five, so 10 is followed by three blanks, while 65535
         // below it fills the width.
         c.PostingLimitLevel = 10;
         c.PostingLimitPosts = 65535;
       },
       kPostingForm, " Posting Limits ", "PL",
       {{3, 2, "Apply to upto security level : 10   "},
        {3, 3, "Number of posts to restrict  : 65535"}}},
      {"Userid", editor::EditCustomUseridOptions,
       [] {
         // Group 2 is the letter B, and mask 4 is bit 2, the third flag, which together show as
         // B3.
         c.HandleFlagGroup = 2;
         c.HandleFlagMask = 4;
         c.MinHandleLength = 4;
         c.MaxHandleLength = 12;
         // The 22 names stand in two columns of eleven on rows 6 to 16, filled downwards. Indexes
         // 0 and 10 are the ends of the left column, 11 and 21 those of the right.
         c.BadHandles[0] = "POSTMASTER";
         c.BadHandles[10] = "ROOT";
         c.BadHandles[11] = "MAIL-DAEMON";
         c.BadHandles[21] = "ABUSE";
       },
       kUseridForm, " Custom Userid Options ", "UE",
       {{3, 2, "Userid selected flag : B3"},
        {3, 3, "Min userid length    : 4 "},
        {3, 4, "Max userid length    : 12"},
        {3, 6, "Bad handle : " + base::PadStr("POSTMASTER", 17) + "  Bad handle : MAIL-DAEMON"},
        {3, 16, "Bad handle : " + base::PadStr("ROOT", 17) + "  Bad handle : ABUSE"}}},
  };
  return cases;
}

TEST_F(GridScreensTest, EachFormHasItsFrameTitleAndColumns) {
  for (const FormCase& form : FormCases()) {
    SCOPED_TRACE(form.name);
    // The forms share one record, so what the previous case filled in is wiped first.
    std::memset(&c, 0, sizeof c);
    form.fill();
    editor::DrawMainScreen();
    // DrawMainScreen comes first to give the form something to cover. Clearing the recording
    // afterwards means that a screen found in it was shown by the form.
    recorder.screens.clear();
    const std::string behind = TextOf(screen());
    Keys({key::Esc});
    form.open();
    ASSERT_FALSE(recorder.screens.empty());
    const platform::ScreenModel& shown = Shown();
    const Corners at = form.corners;
    EXPECT_EQ(shown.CharAt(at.x1, at.y1), kTopLeftDouble);
    EXPECT_EQ(shown.CharAt(at.x2, at.y2), kBottomRightDouble);
    EXPECT_EQ(shown.AttrAt(at.x2, at.y2), kFrame);
    EXPECT_EQ(RowOf(shown, at.y1, at.x1 + 4, at.x1 + 3 + static_cast<int>(form.title.size())),
              form.title);
    EXPECT_EQ(shown.AttrAt(at.x1 + 4, at.y1), kTitle);
    for (const Cell& cell : form.cells) {
      EXPECT_EQ(Inside(shown, at, cell.column, cell.row, cell.text.size()), cell.text)
          << "at " << cell.column << ", " << cell.row;
    }
    // The first field is the current one; values stand in their own colour.
    const Cell& first = form.cells.front();
    EXPECT_EQ(AttrInside(shown, at, first.column, first.row), kCurrentLabel);
    // The last listed row is never the current one here, so its label must have the plain colour.
    EXPECT_EQ(AttrInside(shown, at, first.column, form.cells.back().row), kLabel);
    EXPECT_EQ(AttrInside(shown, at, first.column + static_cast<int>(first.text.size()) - 1,
                         first.row),
              kValue);
    EXPECT_EQ(shown.AttrAt(at.x2 - 1, at.y1 + 1), kFrame);  // the interior in the window's colour
    EXPECT_EQ(TextOf(screen()), behind) << "the screen under the form comes back";
  }
}

TEST_F(GridScreensTest, F1ShowsEachFormsOwnHelpAndReturnsToTheForm) {
  std::string help;
  // Each topic's text names its form, so a form that asked for another form's topic would show the
  // wrong name.
  for (const FormCase& form : FormCases())
    help += "[]" + form.help_topic + "\r\nHelp of " + form.name + "\r\n";
  WriteFile("NORVCFG.HLP", help);
  for (const FormCase& form : FormCases()) {
    SCOPED_TRACE(form.name);
    recorder.screens.clear();
    Keys({key::F1, key::Esc, key::Esc});  // help, close it, close the form
    form.open();
    EXPECT_TRUE(WasShown(std::string("Help of ") + form.name));
    EXPECT_EQ(keys.Remaining(), 0u);
  }
}

TEST_F(GridScreensTest, AdvancedMenuOpensTheGridForms) {
  struct Item {
    int number;
    const char* title;
  };
  const Item items[] = {{1, " Additional Site Addresses "}, {4, " Mailbox Remapping "},
                        {5, " Address Remapping "},         {8, " Custom Userid Options "},
                        {9, " Posting Limits "}};
  for (const Item& item : items) {
    SCOPED_TRACE(item.title);
    recorder.screens.clear();
    // Items count from 1 and the menu opens on the first, so item 4 needs three steps down.
    Down(item.number - 1);
    Keys({key::Enter, key::Esc, key::Esc});  // open the form, close it, leave the menu
    editor::AdvancedMenu();
    EXPECT_TRUE(WasShown(item.title));
    EXPECT_EQ(keys.Remaining(), 0u);
  }
}

// ---- Remapping -----------------------------------------------------------------

TEST_F(GridScreensTest, MailboxSourceAndTargetInOneSequenceBackOnTheSource) {
  Down(6);  // row 7
  Keys({key::Enter});
  // Only the first field is opened with Enter by hand. Leaving the source queues Right and Enter,
  // which open the target for the next line, and leaving the target queues Left, which leads back.
  TypeLine("root");
  TypeLine("sysop");
  Keys({key::Esc});
  editor::EditMailboxRemaps();
  EXPECT_EQ(keys.Remaining(), 0u) << "no key beyond the sequence was needed";
  EXPECT_EQ(c.MailboxRemaps[6].From.Str(), "ROOT");
  EXPECT_EQ(c.MailboxRemaps[6].To.Str(), "SYSOP");
  // Indexes 5 and 7 are the rows on either side of the edited one, which is index 6.
  for (int i : {5, 7})
    EXPECT_TRUE(c.MailboxRemaps[i].From.Empty() && c.MailboxRemaps[i].To.Empty()) << i;
  // The cursor waits on the source of the same row.
  EXPECT_EQ(AttrInside(Shown(), kMailboxForm, 3, 8), kCurrentLabel);
  // Row 7 of the table is interior row 8, because the first one stands on row 2. The arrow in the
  // plain colour shows that the target is no longer current.
  EXPECT_EQ(AttrInside(Shown(), kMailboxForm, 44, 8), kLabel);
}

TEST_F(GridScreensTest, AddressSourceIsCompletedBeforeTheTargetOpens) {
  c.SiteAddress = "2:250/100";
  recorder.screens.clear();
  Keys({key::Enter});
  // Only the missing parts come from the site address: 5 becomes 2:250/5, while 7/3 brings its own
  // middle part and becomes 2:7/3.
  TypeLine("5");
  TypeLine("7/3");
  Keys({key::Esc});
  editor::EditAddressRemaps();
  EXPECT_EQ(c.AddressRemaps[0].From.Str(), "2:250/5");
  EXPECT_EQ(c.AddressRemaps[0].To.Str(), "2:7/3");
  // The first wait with the target current: the source already completed.
  const platform::ScreenModel* at_target = nullptr;
  // Searches from the oldest screen, because the last one has the cursor back on the source and
  // could not show when the completion happened. The pointer stays valid since no more screens are
  // recorded after the form has closed.
  for (const auto& screen : recorder.screens) {
    if (screen.AttrAt(kAddressForm.x1 + 44, kAddressForm.y1 + 2) == kCurrentLabel) {
      at_target = &screen;
      break;
    }
  }
  ASSERT_NE(at_target, nullptr);
  EXPECT_EQ(Inside(*at_target, kAddressForm, 3, 2, 23), "Remap address : 2:250/5");
  EXPECT_EQ(AttrInside(Shown(), kAddressForm, 3, 2), kCurrentLabel);
}

// ---- Additional site addresses --------------------------------------------------

TEST_F(GridScreensTest, SiteAkasOneToNineWithoutTheMainAddress) {
  c.SiteAddress = "2:250/100";
  c.SiteAkas[0] = "2:250/100";
  Keys({key::Esc});
  editor::EditSiteAkas();
  const platform::ScreenModel& shown = Shown();
  for (int n = 1; n <= 9; ++n)
    EXPECT_EQ(Inside(shown, kSiteAkaForm, 3, n + 1, 13), "Site Aka " + std::to_string(n) + " : ");
  // A tenth address would have its label on row 11, so blanks there show that the list ends at
  // nine.
  EXPECT_EQ(Inside(shown, kSiteAkaForm, 3, 11, 13), std::string(13, ' '));
  EXPECT_EQ(TextOf(shown).find("2:250/100"), std::string::npos) << TextOf(shown);
}

TEST_F(GridScreensTest, SiteAkasAreCompletedAndTheMainOneIsNeverTouched) {
  c.SiteAddress = "2:250/100";
  c.SiteAkas[0] = "2:250/100";
  Keys({key::Enter});
  TypeLine(".1");
  // End goes to the last field, number 9, which is index 9 of the table.
  Keys({key::End, key::Enter});
  TypeLine("5");
  Keys({key::Esc});
  editor::EditSiteAkas();
  EXPECT_EQ(c.SiteAkas[0].Str(), "2:250/100");
  EXPECT_EQ(c.SiteAkas[1].Str(), "2:250/100.1");
  EXPECT_EQ(c.SiteAkas[9].Str(), "2:250/5");
}

// ---- Posting limits ----------------------------------------------------------------

// A number typed into a form's field, and what the field holds afterwards.
struct NumberCase {
  int downs;  // from the first field
  const char* typed;
  bool accepted;
  unsigned stored;
};

TEST_F(GridScreensTest, PostingLimitsTakeZeroToFiveDigitsUpTo65535) {
  // 70000 and 99999 have five digits and can be typed, but exceed 65535 and are refused, so the
  // old value stays. 1234567 is accepted because only 12345 of it reaches the field.
  const NumberCase cases[] = {
      {0, "0", true, 0},       {0, "65535", true, 65535}, {0, "70000", false, 100},
      {0, "1234567", true, 12345},  // the sixth digit cannot be typed
      {1, "65535", true, 65535},    {1, "99999", false, 200},
  };
  for (const NumberCase& n : cases) {
    SCOPED_TRACE(std::string(n.typed) + (n.downs ? " as the number of posts" : " as the level"));
    // Set again for each case, so that a refused number can be recognised by the starting value
    // still being there.
    c.PostingLimitLevel = 100;
    c.PostingLimitPosts = 200;
    EXPECT_EQ(FieldStayedOpen(editor::EditPostingLimits, n.downs, n.typed), !n.accepted);
    const std::size_t offset = n.downs ? 23889 : 23887;
    // Puts the two stored bytes together with the low one first, which checks both the place in
    // the record and the byte order. A level of 100 is stored as 100 and 0.
    EXPECT_EQ(RecordBytes(offset)[0] | RecordBytes(offset)[1] << 8, static_cast<int>(n.stored));
  }
}

// ---- Custom userid options -------------------------------------------------------

TEST_F(GridScreensTest, UseridLengthsTakeTwoToTwentyEachOnItsOwn) {
  // Each length is checked against 2 to 20 only, not against the other one, so a minimum of 20 is
  // accepted beside a maximum of 12.
  const NumberCase cases[] = {
      {1, "1", false, 4},  {1, "21", false, 4}, {1, "2", true, 2},  {1, "20", true, 20},
      {1, "15", true, 15},  // above the maximum of 12: nothing stops it
      {2, "1", false, 12}, {2, "21", false, 12}, {2, "2", true, 2}, {2, "20", true, 20},
  };
  for (const NumberCase& n : cases) {
    SCOPED_TRACE(std::string(n.typed) + (n.downs == 1 ? " as the minimum" : " as the maximum"));
    c.MinHandleLength = 4;
    c.MaxHandleLength = 12;
    EXPECT_EQ(FieldStayedOpen(editor::EditCustomUseridOptions, n.downs, n.typed), !n.accepted);
    EXPECT_EQ(n.downs == 1 ? c.MinHandleLength : c.MaxHandleLength, n.stored);
    // The length that was not edited must keep its starting value, 12 for the maximum or 4 for the
    // minimum.
    EXPECT_EQ(n.downs == 1 ? c.MaxHandleLength : c.MinHandleLength, n.downs == 1 ? 12 : 4);
  }
}

TEST_F(GridScreensTest, FlagShowsNoOrTheFlagAndIsStoredWhenTheFormCloses) {
  struct Case {
    std::uint8_t group, mask;
    const char* shown;
    const char* typed;  // nullptr: the field is left alone
    const char* shown_after;
    std::uint8_t stored_group, stored_mask;
  };
  // The group counts the letters from 1 and the mask has one bit for each digit, so D8 is group 4
  // and mask 128. A9 is no flag, so it shows No and clears both bytes.
  const Case cases[] = {
      {0, 0, "No", "A1", "A1", 1, 1},
      {2, 4, "B3", nullptr, "B3", 2, 4},
      {2, 4, "B3", "a9", "No", 0, 0},
      {0, 0, "No", "d8", "D8", 4, 128},
  };
  for (const Case& f : cases) {
    SCOPED_TRACE(f.shown + std::string(" then ") + (f.typed ? f.typed : "nothing"));
    keys.Clear();
    recorder.screens.clear();
    c.HandleFlagGroup = f.group;
    c.HandleFlagMask = f.mask;
    if (f.typed) {
      Keys({key::Enter});
      TypeLine(f.typed);
    }
    Keys({key::Esc});
    editor::EditCustomUseridOptions();
    // The first recorded screen shows the flag before a key was read, the last one as it stood
    // before the closing Esc. The label takes 23 columns from column 3, so the value starts at 26.
    EXPECT_EQ(Inside(recorder.screens.front(), kUseridForm, 26, 2, 2), base::PadStr(f.shown, 2));
    EXPECT_EQ(Inside(Shown(), kUseridForm, 26, 2, 2), base::PadStr(f.shown_after, 2));
    EXPECT_EQ(c.HandleFlagGroup, f.stored_group);
    EXPECT_EQ(c.HandleFlagMask, f.stored_mask);
  }
}

TEST_F(GridScreensTest, BadHandlesTwentyThreeToTwentyFiveStayByteForByte) {
  // Every byte of the table set, behind the lengths too, as a file may hold.
  std::memset(c.BadHandles, 0xA5, sizeof c.BadHandles);
  for (int i = 0; i < 25; ++i) c.BadHandles[i] = "HANDLE" + base::NumStr(i + 1, 2);
  c.BadHandleCount = 25;
  // Entries 23 to 25 and the count byte behind them.
  const auto last_three = [] {
    // An entry is 21 bytes, a length and 20 characters, so 22 entries put number 23 at 462 bytes
    // into the table. The copy of 64 bytes is three entries and the count.
    const std::uint8_t* from = RecordBytes(offsetof(config::ConfigRecord, BadHandles) + 22 * 21);
    return std::vector<std::uint8_t>(from, from + 3 * 21 + 1);
  };
  const std::vector<std::uint8_t> before = last_three();

  Keys({key::End, key::Enter});  // the last field: entry 22, bottom right
  TypeLine("nobody");
  Keys({key::Home});
  Down(3);                         // minimum, maximum, entry 1 at the top left
  Keys({key::Right, key::Enter});  // entry 12 beside it
  TypeLine("abuse");
  Keys({key::Esc});
  editor::EditCustomUseridOptions();

  EXPECT_EQ(c.BadHandles[21].Str(), "NOBODY");
  EXPECT_EQ(c.BadHandles[11].Str(), "ABUSE");
  // Entry 11 ends the left column, next to the two edited fields in form order and on screen. Its
  // old text shows that End and Right led to entries 22 and 12 instead.
  EXPECT_EQ(c.BadHandles[10].Str(), "HANDLE11");
  EXPECT_EQ(last_three(), before);
  for (const char* hidden : {"HANDLE23", "HANDLE24", "HANDLE25"})
    EXPECT_EQ(TextOf(Shown()).find(hidden), std::string::npos) << hidden;
}

TEST_F(GridScreensTest, UseridFormKeepsTheScreenBehindItInSlotFour) {
  kit::SetAttr(kit::colour::Yellow);
  kit::Screen().Write("behind the form");
  Keys({key::Esc});
  editor::EditCustomUseridOptions();
  EXPECT_EQ(RowText(1, 1, 15), "behind the form");
  // The form has already put the screen back by itself, so it is wiped here to prove that slot 4
  // still holds the copy after the form has closed, colours included.
  kit::Screen().ClrScr();
  kit::RestoreScreen(4);
  EXPECT_EQ(RowText(1, 1, 15), "behind the form");
  EXPECT_EQ(AttrAt(1, 1), kit::colour::Yellow);
}

}  // namespace
}  // namespace editor_test
