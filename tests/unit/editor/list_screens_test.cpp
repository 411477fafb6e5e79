#include "editor/list_screens.h"

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "config/store.h"
#include "config/table.h"
#include "kit/screen.h"
#include "platform/keys.h"
#include "tests/unit/editor/editor_fixture.h"

namespace editor_test {
namespace {

namespace key = platform::key;
using editor::NameListKind;
auto& c = config::TheConfig;

// The bytes of a record or an entry, to compare them whole.
template <typename T>
std::string Bytes(const T& value) {
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// Each list screen with what the tests need to drive it: the keys that
// type a value into the first field of a new entry's window and close it,
// the table, and where its list rows stand on the screen.
struct ListCase {
  const char* name;
  std::function<void()> open;
  std::function<config::TableView()> table;
  // Keys after Ins that type text into the first field and close the window.
  std::function<std::vector<std::uint16_t>(std::string_view)> type_first;
  std::function<std::string(int)> first_text;  // the first field of entry index
  std::function<std::string(int)> row_text;
  int left, top;                                // the list's frame corner
  bool bare_names;                              // "Empty" for a cleared entry
  // Makes entry 1 of a record what an abandoned Ins leaves there, over the
  // characters of an earlier entry.
  std::function<void(config::ConfigRecord&)> abandoned;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::uint16_t> KeysOf(std::string_view text) { return platform::KeysOfText(text); }

// In a form: Enter opens the first field, the text and Enter end it, Esc
// closes the form.
std::vector<std::uint16_t> TypeInForm(std::string_view text) {
  std::vector<std::uint16_t> keys = {key::Enter};
  for (std::uint16_t k : KeysOf(text)) keys.push_back(k);
  keys.push_back(key::Enter);
  keys.push_back(key::Esc);
  return keys;
}
// A name's window opens its one field at once and closes when it is left.
std::vector<std::uint16_t> TypeName(std::string_view text) {
  std::vector<std::uint16_t> keys = KeysOf(text);
  keys.push_back(key::Enter);
  return keys;
}

std::string TrimRight(std::string text) { return text.erase(text.find_last_not_of(' ') + 1); }

const ListCase kLists[] = {
    {"RestrictedSites", editor::EditRestrictedSites,
     [] { return config::ViewOf(c.RestrictedSites); }, TypeInForm,
     [](int i) { return c.RestrictedSites[i - 1].Site.Str(); }, editor::RestrictedSiteRowText, 18, 5, true,
     [](config::ConfigRecord& r) { r.RestrictedSites[0] = {}; }},
    {"InfobotResponses", editor::EditInfobotResponses,
     [] { return config::ViewOf(c.InfobotResponses); }, TypeInForm,
     [](int i) { return c.InfobotResponses[i - 1].Trigger.Str(); }, editor::InfobotRowText, 8, 5, false,
     [](config::ConfigRecord& r) { r.InfobotResponses[0] = {}; }},
    {"Tables", editor::EditTables, [] { return config::ViewOf(c.Tables); }, TypeInForm,
     [](int i) { return c.Tables[i - 1].Name.Str(); }, editor::TableRowText, 14, 5, false,
     [](config::ConfigRecord& r) { r.Tables[0] = {}; }},
    {"ListMergers", editor::EditListMergers, [] { return config::ViewOf(c.ListMergers); },
     TypeInForm, [](int i) { return c.ListMergers[i - 1].Trigger.Str(); }, editor::MergerRowText, 14, 5, false,
     // A merger without a trigger is disabled.
     [](config::ConfigRecord& r) { r.ListMergers[0] = {}; r.ListMergers[0].MatchOn = 2; }},
    // Only the length byte was cleared, and the window's "Empty" stays behind it.
    {"IgnoredAccounts", [] { editor::EditNameList(NameListKind::IgnoredAccounts); },
     [] { return config::ViewOf(c.IgnoredAccounts); }, TypeName,
     [](int i) { return c.IgnoredAccounts[i - 1].Str(); },
     [](int i) { return "  " + c.IgnoredAccounts[i - 1].Str(); }, 20, 5, true,
     [](config::ConfigRecord& r) { std::memcpy(r.IgnoredAccounts[0].chars, "Empty", 5); }},
    {"EncodedFilePermissions", [] { editor::EditNameList(NameListKind::EncodedFilePermissions); },
     [] { return config::ViewOf(c.EncodedFilePermissions); }, TypeName,
     [](int i) { return c.EncodedFilePermissions[i - 1].Str(); },
     [](int i) { return "  " + c.EncodedFilePermissions[i - 1].Str(); }, 20, 5, true,
     [](config::ConfigRecord& r) { std::memcpy(r.EncodedFilePermissions[0].chars, "Empty", 5); }},
};

class ListScreenTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    // What the menu saved before the list opened, so that leaving the list
    // puts something known back.
    kit::Screen().Store(1, 1, '#', 7);
    for (std::uint8_t slot = 1; slot <= 3; ++slot) kit::SaveScreen(slot);
  }
  void Type(const std::vector<std::uint16_t>& keystrokes) {
    for (std::uint16_t k : keystrokes) keys.Type(k);
  }
  // Row r (from 1) of the list as the operator last saw it, from the
  // interior's first column, blanks at the right removed.
  std::string ListRow(const ListCase& l, int r) const {
    const platform::ScreenModel& shown = recorder.screens.back();
    std::string text = RowOf(shown, l.top + 1 + r, l.left + 1, 79);
    const std::size_t frame = text.find('\xBA');  // the frame's right edge
    text = text.substr(0, frame);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

class EveryList : public ListScreenTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(EveryList, InsThenEscOrAnEmptyValueAddsNothing) {
  const ListCase& l = GetParam();
  Type({key::Ins, key::Esc});             // the window closed at once
  Type({key::Ins});
  Type(l.type_first("A\b"));              // a value typed and taken back
  Type({key::Esc});
  l.open();
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_EQ(config::LeadingInUse(l.table()), 0);
  EXPECT_EQ(l.table().Entry(1)[0], 0) << "no \"Empty\" is left in an abandoned name";
  EXPECT_EQ(ListRow(l, 1), "") << "the empty list keeps its one blank row";
  EXPECT_EQ(config::Loaded.LoadSnapshot, 0u) << "nothing was deleted";
}

// Byte for byte what an abandoned Ins leaves in the record, over an entry
// that still holds the characters of an earlier one.
TEST_P(EveryList, AbandonedInsLeavesTheRecordAsItAlwaysHas) {
  const ListCase& l = GetParam();
  const config::TableView table = l.table();
  std::memset(table.Entry(1), 'z', table.entry_size);
  table.Entry(1)[0] = 0;
  config::ConfigRecord expected = c;
  l.abandoned(expected);
  Type({key::Ins, key::Esc});
  Type({key::Esc});
  l.open();
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_EQ(Bytes(c), Bytes(expected));
}

// A name typed and taken back leaves no trace of its characters either:
// "Empty" covers them.
TEST_F(ListScreenTest, NameTypedAndTakenBackLeavesEmptyBehindTheLength) {
  auto& name = c.IgnoredAccounts[0];
  std::memset(&name, 'z', sizeof name);
  name.length = 0;
  config::ConfigRecord expected = c;
  std::memcpy(expected.IgnoredAccounts[0].chars, "Empty", 5);
  Type({key::Ins});
  Type(KeysOf("joe\b\b\b"));
  Type({key::Enter, key::Esc});
  editor::EditNameList(NameListKind::IgnoredAccounts);
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_EQ(Bytes(c), Bytes(expected));
}

TEST_P(EveryList, InsAddsAnEntryInPlaceOfTheBlankRowThenAtTheEnd) {
  const ListCase& l = GetParam();
  Type({key::Ins});
  Type(l.type_first("first"));
  Type({key::Ins});
  Type(l.type_first("second"));
  Type({key::Esc});
  l.open();
  EXPECT_EQ(l.first_text(1), "FIRST");
  EXPECT_EQ(l.first_text(2), "SECOND");
  EXPECT_NE(ListRow(l, 1).find("FIRST"), std::string::npos) << ListRow(l, 1);
  EXPECT_NE(ListRow(l, 2).find("SECOND"), std::string::npos) << ListRow(l, 2);
  EXPECT_EQ(ListRow(l, 3), "");
  // Leaving restores what the menu behind it saved.
  EXPECT_EQ(kit::Screen().CharAt(1, 1), '#');
}

TEST_P(EveryList, InsAtTheCapacityDoesNothing) {
  const ListCase& l = GetParam();
  const config::TableView table = l.table();
  for (int i = 1; i <= table.capacity; ++i) {
    table.Entry(i)[0] = 1;
    table.Entry(i)[1] = 'X';
  }
  const std::string before = Bytes(c);
  // With a window opened by the Ins, the Esc would close it and the list
  // would wait for a key that never comes.
  Type({key::Ins, key::Esc});
  l.open();
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_EQ(Bytes(c), before);
  EXPECT_EQ(config::LeadingInUse(table), table.capacity);
}

TEST_P(EveryList, DeletingEntryThreeOfFiveMovesTheLaterOnesAndForcesTheQuestion) {
  const ListCase& l = GetParam();
  const config::TableView table = l.table();
  const char* names[] = {"A", "B", "C", "D", "E"};
  for (int i = 1; i <= 5; ++i) {
    table.Entry(i)[0] = 1;
    table.Entry(i)[1] = names[i - 1][0];
  }
  config::Loaded.LoadSnapshot = 0x12345678;
  Type({key::Down, key::Down, key::Del, key::Esc});
  l.open();
  EXPECT_EQ(l.first_text(3), "D");
  EXPECT_EQ(l.first_text(4), "E");
  EXPECT_EQ(table.Entry(5)[0], 0);
  EXPECT_EQ(table.Entry(5)[1], 'E') << "only the length of the freed entry changes";
  EXPECT_EQ(config::Loaded.LoadSnapshot, 0xFFFFFFFFu) << "leaving the program always asks to save";
  EXPECT_EQ(ListRow(l, 3), TrimRight(l.row_text(3)));
  EXPECT_NE(ListRow(l, 3).find('D'), std::string::npos);
  EXPECT_EQ(ListRow(l, 5), "");
  // The rebuilt list stands on its first row.
  const platform::ScreenModel& shown = recorder.screens.back();
  EXPECT_EQ(shown.AttrAt(l.left + 1, l.top + 2), 11);
  EXPECT_EQ(shown.AttrAt(l.left + 1, l.top + 4), 7);
}

TEST_P(EveryList, DeletingTheOnlyEntryLeavesTheBlankRowAndDelOnItDoesNothing) {
  const ListCase& l = GetParam();
  const config::TableView table = l.table();
  table.Entry(1)[0] = 1;
  table.Entry(1)[1] = 'A';
  Type({key::Del, key::Del, key::Enter, key::Esc});  // Del and Enter on the blank row: nothing
  l.open();
  EXPECT_EQ(config::LeadingInUse(table), 0);
  EXPECT_EQ(ListRow(l, 1), "");
}

// Entries after a gap are hidden and untouched; the Ins that fills the gap
// brings them into the list, as a new visit would, so that the next Ins
// goes after them: abandoned, it leaves them as they were, taken, it adds
// an entry behind them.
TEST_P(EveryList, InsFillsAGapAndTheEntriesBehindItAreListedAndKept) {
  const ListCase& l = GetParam();
  const config::TableView table = l.table();
  auto entry = [&](int index) {
    return std::string(reinterpret_cast<const char*>(table.Entry(index)), table.entry_size);
  };
  for (const bool second_taken : {false, true}) {
    config::TheConfig = {};
    table.Entry(1)[0] = 1;
    table.Entry(1)[1] = 'A';
    table.Entry(2)[0] = 1;
    table.Entry(2)[1] = 'B';
    // Entry 4, behind the free entry 3, every one of its bytes set.
    std::memset(table.Entry(4), 'h', table.entry_size);
    table.Entry(4)[0] = 6;
    std::memcpy(table.Entry(4) + 1, "HIDDEN", 6);
    const std::string hidden = entry(4);
    Type({key::End, key::Ins});
    Type(l.type_first("c"));
    if (second_taken) {
      Type({key::Ins});
      Type(l.type_first("e"));
    } else {
      Type({key::Ins, key::Esc});
    }
    Type({key::Esc});
    l.open();
    EXPECT_EQ(keys.Remaining(), 0u);
    EXPECT_EQ(l.first_text(3), "C");
    EXPECT_TRUE(entry(4) == hidden) << (second_taken ? "taken" : "abandoned");
    EXPECT_EQ(ListRow(l, 3), TrimRight(l.row_text(3)));
    EXPECT_NE(ListRow(l, 4).find("HIDDEN"), std::string::npos) << ListRow(l, 4);
    if (second_taken) {
      EXPECT_EQ(l.first_text(5), "E");
      EXPECT_EQ(ListRow(l, 5), TrimRight(l.row_text(5)));
    } else {
      EXPECT_EQ(table.Entry(5)[0], 0);
      EXPECT_EQ(ListRow(l, 5), "");
    }
  }
}

// Entries behind a gap that is not filled stay hidden and untouched.
TEST_P(EveryList, EntriesBehindAGapAreNeitherListedNorTouched) {
  const ListCase& l = GetParam();
  const config::TableView table = l.table();
  table.Entry(1)[0] = 1;
  table.Entry(1)[1] = 'A';
  std::memset(table.Entry(3), 'c', table.entry_size);
  table.Entry(3)[0] = 1;
  const std::string third(reinterpret_cast<const char*>(table.Entry(3)), table.entry_size);
  Type({key::Down, key::Enter});  // Down wraps on the one row
  Type(l.type_first("a"));
  Type({key::Esc});
  l.open();
  EXPECT_EQ(keys.Remaining(), 0u);
  EXPECT_TRUE(std::string(reinterpret_cast<const char*>(table.Entry(3)), table.entry_size) ==
              third);
  EXPECT_EQ(ListRow(l, 2), "");
  EXPECT_EQ(ListRow(l, 3), "");
}

TEST_P(EveryList, ClearingAnEntryInUseLeavesItInPlace) {
  const ListCase& l = GetParam();
  const config::TableView table = l.table();
  table.Entry(1)[0] = 2;
  table.Entry(1)[1] = 'A';
  table.Entry(1)[2] = 'B';
  Type({key::Enter});
  Type(l.type_first("\b\b"));
  Type({key::Esc});
  l.open();
  // An entry in use never becomes free through its window: a site or a name
  // reads "Empty", the others keep an empty first field until Del.
  EXPECT_EQ(l.first_text(1), l.bare_names ? "Empty" : "");
  EXPECT_EQ(ListRow(l, 1), TrimRight(l.row_text(1)));
}

INSTANTIATE_TEST_SUITE_P(Lists, EveryList, ::testing::ValuesIn(kLists),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Frames ---------------------------------------------------------------------

TEST_F(ListScreenTest, TitleFooterAndCornersOfEachList) {
  struct Frame {
    std::function<void()> open;
    int x1, y1, x2, y2;
    std::string title;
  };
  const Frame frames[] = {
      {editor::EditRestrictedSites, 18, 5, 62, 20, " Restricted Sites "},
      {editor::EditInfobotResponses, 8, 5, 73, 20, " Infobot Response System "},
      {editor::EditTables, 14, 5, 67, 20, " Table Definitions "},
      {editor::EditListMergers, 14, 5, 67, 20, " Merge Definitions "},
      {[] { editor::EditNameList(NameListKind::IgnoredAccounts); }, 20, 5, 60, 20,
       " Ignored Accounts "},
      {[] { editor::EditNameList(NameListKind::EncodedFilePermissions); }, 20, 5, 60, 20,
       " Encoded File Permissions "},
  };
  for (const Frame& f : frames) {
    Type({key::Esc});
    f.open();
    const platform::ScreenModel& shown = recorder.screens.back();
    EXPECT_EQ(RowOf(shown, f.y1, f.x1, f.x1 + 3 + static_cast<int>(f.title.size()) + 1),
              "\xC9\xCD\xCD\xB5" + f.title + "\xC6")
        << f.title;
    EXPECT_EQ(RowOf(shown, f.y2, f.x1, f.x1 + 21), "\xC8\xCD\xCD\xB5 Ins, Del, Enter \xC6")
        << f.title;
    EXPECT_EQ(shown.CharAt(f.x2, f.y1), 0xBB) << f.title;
    EXPECT_EQ(shown.CharAt(f.x2, f.y2), 0xBC) << f.title;
    EXPECT_EQ(shown.AttrAt(f.x1 + 4, f.y1), 11) << "the title in light cyan";
  }
}

// --- Row texts ------------------------------------------------------------------

struct RowCase {
  const char* name;
  std::function<void()> fill;  // entry 1
  std::function<std::string(int)> row;
  std::string expected;
};

void PrintTo(const RowCase& c, std::ostream* os) { *os << c.name; }

std::string Pad(std::string_view text, std::size_t width) {
  std::string padded(text.substr(0, width));
  padded.resize(width, ' ');
  return padded;
}

const RowCase kRows[] = {
    {"SiteWithAFlag", [] { c.RestrictedSites[0] = {}; c.RestrictedSites[0].Site.Set("FTP");
                           c.RestrictedSites[0].FlagGroup = 2; c.RestrictedSites[0].FlagMask = 4; },
     editor::RestrictedSiteRowText, "  " + Pad("FTP", 35) + "  B3"},
    {"SiteWithoutAFlagEndsAfterItsColumn",
     [] { c.RestrictedSites[0] = {}; c.RestrictedSites[0].Site.Set("GOPHER"); },
     editor::RestrictedSiteRowText, "  " + Pad("GOPHER", 35) + "  "},
    {"SiteWithABadMask", [] { c.RestrictedSites[0] = {}; c.RestrictedSites[0].Site.Set("X");
                              c.RestrictedSites[0].FlagGroup = 2; c.RestrictedSites[0].FlagMask = 3; },
     editor::RestrictedSiteRowText, "  " + Pad("X", 35) + "  B?"},
    {"InfobotReply", [] { auto& r = c.InfobotResponses[0]; r = {}; r.Trigger.Set("HELP");
                          r.File.Set("HELP.TXT"); r.Action = 1; },
     editor::InfobotRowText, "  " + Pad("HELP", 25) + "  Reply   " + Pad("HELP.TXT", 25)},
    {"InfobotOff", [] { auto& r = c.InfobotResponses[0]; r = {}; r.Trigger.Set("T"); r.Action = 4; },
     editor::InfobotRowText, "  " + Pad("T", 25) + "  Off     " + Pad("", 25)},
    {"InfobotDelayAndRun",
     [] { auto& r = c.InfobotResponses[0]; r = {}; r.Trigger.Set("T"); r.Action = 3; },
     editor::InfobotRowText, "  " + Pad("T", 25) + "  Delay   " + Pad("", 25)},
    {"InfobotUnknownActionReadsReturn",
     [] { auto& r = c.InfobotResponses[0]; r = {}; r.Trigger.Set("T"); r.Action = 9; },
     editor::InfobotRowText, "  " + Pad("T", 25) + "  Return  " + Pad("", 25)},
    {"InfobotPastOffReadsReturn",
     [] { auto& r = c.InfobotResponses[0]; r = {}; r.Trigger.Set("T"); r.Action = 5; },
     editor::InfobotRowText, "  " + Pad("T", 25) + "  Return  " + Pad("", 25)},
    {"InfobotLongFieldsAreCut",
     [] { auto& r = c.InfobotResponses[0]; r = {}; r.Trigger.Set(std::string(35, 'T'));
          r.File.Set(std::string(72, 'F')); r.Action = 2; },
     editor::InfobotRowText, "  " + std::string(25, 'T') + "  Run     " + std::string(25, 'F')},
    {"TableRun", [] { auto& t = c.Tables[0]; t = {}; t.Name.Set("LIST"); t.File.Set("LIST.EXE ARGS");
                      t.Action = 2; },
     editor::TableRowText, "  LIST      Run     " + Pad("LIST.EXE ARGS", 30)},
    {"TableOff", [] { auto& t = c.Tables[0]; t = {}; t.Name.Set("ABCDEFGH"); t.Action = 3; },
     editor::TableRowText, "  ABCDEFGH  Off     " + Pad("", 30)},
    {"TablePastOffReadsReturn", [] { auto& t = c.Tables[0]; t = {}; t.Name.Set("T"); t.Action = 4; },
     editor::TableRowText, "  T         Return  " + Pad("", 30)},
    {"TableFileIsCut", [] { auto& t = c.Tables[0]; t = {}; t.Name.Set("T");
                            t.File.Set(std::string(40, 'F')); t.Action = 1; },
     editor::TableRowText, "  T         Reply   " + std::string(30, 'F')},
    {"MergerFromAllowed", [] { auto& m = c.ListMergers[0]; m = {}; m.Trigger.Set("LIST-L");
                               m.MatchOn = 1; },
     editor::MergerRowText, Pad("  From : LIST-L", 49) + " \x1D"},
    {"MergerToRestricted", [] { auto& m = c.ListMergers[0]; m = {}; m.Trigger.Set("LIST-L");
                                m.Outbound = 1; },
     editor::MergerRowText, Pad("  To   : LIST-L", 49) + " \x1A"},
    {"MergerDisabledLongTriggerIsNotCut",
     [] { auto& m = c.ListMergers[0]; m = {}; m.Trigger.Set(std::string(35, 'L')); m.MatchOn = 2; },
     editor::MergerRowText, Pad("  Off  : " + std::string(35, 'L'), 49) + " \x1D"},
};

class RowTextTest : public ListScreenTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(RowTextTest, RowOfEntryOne) {
  const RowCase& r = GetParam();
  r.fill();
  EXPECT_EQ(r.row(1), r.expected);
}

INSTANTIATE_TEST_SUITE_P(Rows, RowTextTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ListScreenTest, RowWidthsFitTheirLists) {
  c.RestrictedSites[0].Site.Set("S");
  c.RestrictedSites[0].FlagGroup = 1;
  c.RestrictedSites[0].FlagMask = 1;
  EXPECT_EQ(editor::RestrictedSiteRowText(1).size(), 41u);
  c.RestrictedSites[0].FlagGroup = 0;
  EXPECT_EQ(editor::RestrictedSiteRowText(1).size(), 39u);
  EXPECT_EQ(editor::InfobotRowText(1).size(), 62u);
  EXPECT_EQ(editor::TableRowText(1).size(), 50u);
  EXPECT_EQ(editor::MergerRowText(1).size(), 51u);
}

// --- The edit windows -------------------------------------------------------------

TEST_F(ListScreenTest, RestrictedSiteFlagIsStoredAsGroupAndMask) {
  Type({key::Ins, key::Enter});
  TypeText("ftp\r");
  Keys({key::Down, key::Enter});
  TypeText("b3\r");
  Keys({key::Esc});
  Keys({key::Ins, key::Enter});
  TypeText("gopher\r");
  Keys({key::Down, key::Enter});
  TypeText("a9\r");  // no such flag: shown as No once left
  Keys({key::Esc, key::Esc});
  editor::EditRestrictedSites();
  EXPECT_EQ(c.RestrictedSites[0].Site.Str(), "FTP");
  EXPECT_EQ(c.RestrictedSites[0].FlagGroup, 2);
  EXPECT_EQ(c.RestrictedSites[0].FlagMask, 4);
  EXPECT_EQ(c.RestrictedSites[1].Site.Str(), "GOPHER");
  EXPECT_EQ(c.RestrictedSites[1].FlagGroup, 0);
  EXPECT_EQ(c.RestrictedSites[1].FlagMask, 0);
  EXPECT_TRUE(WasShown("Flag override : No")) << "a9 shows No once the field is left";
  EXPECT_TRUE(WasShown("Flag override : B3  (Flags valid from A1 to B8)"));
  EXPECT_TRUE(WasShown("  FTP                                  B3"));
}

TEST_F(ListScreenTest, RestrictedSiteFlagNoClearsAStoredFlag) {
  c.RestrictedSites[0].Site.Set("FTP");
  c.RestrictedSites[0].FlagGroup = 3;
  c.RestrictedSites[0].FlagMask = 8;
  Keys({key::Enter, key::Down, key::Enter});
  TypeText("no\r");
  Keys({key::Esc, key::Esc});
  editor::EditRestrictedSites();
  EXPECT_EQ(c.RestrictedSites[0].FlagGroup, 0);
  EXPECT_EQ(c.RestrictedSites[0].FlagMask, 0);
}

TEST_F(ListScreenTest, InfobotTriggerKeepsTheMailboxAndAnEmptyFileMeansReturn) {
  Keys({key::Ins, key::Enter});
  TypeText("help@yoursite.example\r");
  Keys({key::Down, key::Enter, key::Enter,  // Type: Return -> Reply -> Run
        key::Down, key::Down, key::Enter});
  TypeText("Help on  the server  \r");  // the subject keeps its case; trimmed on closing
  Keys({key::Esc, key::Esc});
  editor::EditInfobotResponses();
  const config::InfobotResponse& r = c.InfobotResponses[0];
  EXPECT_EQ(r.Trigger.Str(), "HELP");
  EXPECT_EQ(r.Subject.Str(), "Help on  the server");
  EXPECT_EQ(r.File.Str(), "");
  EXPECT_EQ(r.Action, 0) << "without a file the action is Return, whatever was chosen";
}

TEST_F(ListScreenTest, InfobotFileClearedResetsTheActionAndTheTriggerIsTrimmed) {
  auto& r = c.InfobotResponses[0];
  r.Trigger.Set("INFO");
  r.File.Set("INFO.TXT");
  r.Action = 3;
  Keys({key::Enter, key::Down, key::Down, key::Enter, key::End, key::Backspace, key::Backspace});
  for (int i = 0; i < 6; ++i) Keys({key::Backspace});
  Keys({key::Enter, key::Esc, key::Esc});
  editor::EditInfobotResponses();
  EXPECT_EQ(r.File.Str(), "");
  EXPECT_EQ(r.Action, 0);
  EXPECT_EQ(r.Trigger.Str(), "INFO");
}

TEST_F(ListScreenTest, TableNameIsUpperCasedAndCutAtEightAndOffCyclesToReturn) {
  auto& t = c.Tables[0];
  t.Name.Set("OLD");
  t.File.Set("OLD.TXT");
  t.Action = 3;  // shows Off in the row; the form cycles it on
  Keys({key::Enter, key::Enter});
  TypeText("a-b.c_d9xyz\r");  // any eight characters, not only letters
  Keys({key::Down, key::Enter, key::Esc, key::Esc});
  editor::EditTables();
  EXPECT_EQ(t.Name.Str(), "A-B.C_D9");
  EXPECT_EQ(t.Action, 0);
  EXPECT_TRUE(WasShown("  OLD       Off     OLD.TXT"));
}

TEST_F(ListScreenTest, MergerWithoutABaseNameIsDisabled) {
  Keys({key::Ins, key::Enter});
  TypeText("list-l\r");
  Keys({key::Down, key::Enter,            // matched on From
        key::Down, key::Down, key::Enter,  // Outbound: Restrict
        key::Esc, key::Esc});
  editor::EditListMergers();
  const config::ListMerger& m = c.ListMergers[0];
  EXPECT_EQ(m.Trigger.Str(), "LIST-L");
  EXPECT_EQ(m.MatchOn, 2);
  EXPECT_EQ(m.Outbound, 1);
  EXPECT_TRUE(WasShown(" \xC0\xC4\xC4 on  : From"));
  EXPECT_EQ(editor::MergerRowText(1), Pad("  Off  : LIST-L", 49) + " \x1A");
}

TEST_F(ListScreenTest, NameEntryIgnoresF1AndStoresTheNameTrimmedInUpperCase) {
  Keys({key::Ins, key::F1});
  TypeText("joe  user  \r");
  Keys({key::Esc});
  editor::EditNameList(NameListKind::IgnoredAccounts);
  EXPECT_EQ(c.IgnoredAccounts[0].Str(), "JOE  USER");
  EXPECT_FALSE(WasShown(" Help ")) << "the name's window has no help";
}

TEST_F(ListScreenTest, F1InAListShowsItsTopic) {
  WriteFile("NORVCFG.HLP", "[]RS\r\nSites that need a flag\r\n[]A\r\nUuencoded files\r\n");
  Keys({key::F1, key::Esc, key::Esc});
  editor::EditRestrictedSites();
  EXPECT_TRUE(WasShown("  Sites that need a flag"));
  Keys({key::F1, key::Esc, key::Esc});
  editor::EditNameList(NameListKind::EncodedFilePermissions);
  EXPECT_TRUE(WasShown("  Uuencoded files"));
}

TEST_F(ListScreenTest, NameListsSaveTheirSlotOnEntry) {
  kit::Screen().Store(1, 1, '%', 7);  // drawn after the menus saved theirs
  Keys({key::Esc});
  editor::EditNameList(NameListKind::IgnoredAccounts);
  EXPECT_EQ(kit::Screen().CharAt(1, 1), '%');
}

}  // namespace
}  // namespace editor_test
