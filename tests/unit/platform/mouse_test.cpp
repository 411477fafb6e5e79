// The mouse from the terminal's bytes to the programs' events: the reports
// the key decoder reads, the clicks the tracker makes of them, and which
// terminals are asked.
#include "platform/mouse.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/keys.h"

namespace platform {

// GoogleTest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// MouseReport itself; inside the unnamed namespace below it would not be found, and a failed
// comparison would not print these fields. The enumerations are shown as their numbers.
void PrintTo(const MouseReport& report, std::ostream* out) {
  *out << "action " << static_cast<int>(report.action) << " button "
       << static_cast<int>(report.button) << " modifiers " << report.modifiers << " at "
       << report.column << "," << report.row;
}

void PrintTo(const MouseEvent& event, std::ostream* out) {
  *out << "kind " << static_cast<int>(event.kind) << " button " << static_cast<int>(event.button)
       << " at " << event.cell.x << "," << event.cell.y << " clicks " << event.clicks << " time "
       << event.time_ms;
}

namespace {

using Action = MouseReport::Action;
// An int like the rest of the decoder's input, which carries curses key codes beside plain bytes.
constexpr int ESC = 0x1B;

// Going through unsigned char keeps a byte above 127 positive (0xE8 becomes 232, not -24). A
// literal passed here ends at its first zero byte, so an input holding one must be written as a
// list of ints, as X10 does.
std::vector<int> Bytes(std::string_view text) {
  std::vector<int> input;
  for (unsigned char c : text) input.push_back(c);
  return input;
}

// The X10 form: ESC [ M and 32 + the button code, the column and the row.
std::vector<int> X10(int code, int column, int row) {
  return {ESC, '[', 'M', 32 + code, 32 + column, 32 + row};
}

// Column and row are the numbers as the terminal sends them, not shifted to count from zero:
// "10;5" in the bytes is 10, 5 here.
MouseReport Report(Action action, MouseButton button, int column, int row, unsigned modifiers = 0) {
  return {.action = action, .button = button, .modifiers = modifiers, .column = column, .row = row};
}

// ---- Reports, as the decoder reads them ------------------------------------

struct ReportCase {
  const char* what;
  // Exactly one whole report with nothing after it. Both tests over the table need this: one
  // expects all of it to be consumed, the other expects every shorter beginning to be unfinished.
  std::vector<int> input;
  MouseReport report;
};

// The button code is a sum: the low two bits name the button, 4 is Shift, 8 Meta, 16 Ctrl, 32
// motion and 64 the wheel. So 85 = 64 + 16 + 4 + 1 is the wheel down with Ctrl and Shift, and 35 =
// 32 + 3 is motion with no button. SGR tells a release by its final "m" and keeps the button; X10
// has only code 3 for it, so the button is lost. X10 column 200 travels as byte 232.
const std::vector<ReportCase>& Reports() {
  static const std::vector<ReportCase> cases = {
      {"SGR press", Bytes("\x1b[<0;10;5M"), Report(Action::Press, MouseButton::Left, 10, 5)},
      {"SGR release", Bytes("\x1b[<0;10;5m"), Report(Action::Release, MouseButton::Left, 10, 5)},
      {"SGR middle", Bytes("\x1b[<1;2;3M"), Report(Action::Press, MouseButton::Middle, 2, 3)},
      {"SGR right", Bytes("\x1b[<2;80;25M"), Report(Action::Press, MouseButton::Right, 80, 25)},
      {"SGR right release", Bytes("\x1b[<2;80;25m"),
       Report(Action::Release, MouseButton::Right, 80, 25)},
      {"SGR wheel up", Bytes("\x1b[<64;40;12M"), Report(Action::WheelUp, MouseButton::None, 40, 12)},
      {"SGR wheel down", Bytes("\x1b[<65;40;12M"),
       Report(Action::WheelDown, MouseButton::None, 40, 12)},
      {"SGR drag", Bytes("\x1b[<32;11;5M"), Report(Action::Motion, MouseButton::Left, 11, 5)},
      {"SGR move, no button", Bytes("\x1b[<35;11;5M"),
       Report(Action::Motion, MouseButton::None, 11, 5)},
      {"SGR Shift", Bytes("\x1b[<4;1;1M"), Report(Action::Press, MouseButton::Left, 1, 1, kShift)},
      {"SGR Meta", Bytes("\x1b[<8;1;1M"), Report(Action::Press, MouseButton::Left, 1, 1, kAlt)},
      {"SGR Ctrl", Bytes("\x1b[<16;1;1M"), Report(Action::Press, MouseButton::Left, 1, 1, kCtrl)},
      {"SGR Ctrl+Shift wheel", Bytes("\x1b[<85;7;8M"),
       Report(Action::WheelDown, MouseButton::None, 7, 8, kCtrl | kShift)},
      {"SGR beyond column 223", Bytes("\x1b[<0;300;140M"),
       Report(Action::Press, MouseButton::Left, 300, 140)},
      {"SGR column 9999", Bytes("\x1b[<0;9999;1m"),
       Report(Action::Release, MouseButton::Left, 9999, 1)},
      {"X10 press", X10(0, 10, 5), Report(Action::Press, MouseButton::Left, 10, 5)},
      {"X10 release says no button", X10(3, 10, 5), Report(Action::Release, MouseButton::None, 10, 5)},
      {"X10 right with Ctrl", X10(18, 1, 1), Report(Action::Press, MouseButton::Right, 1, 1, kCtrl)},
      {"X10 wheel up", X10(64, 3, 3), Report(Action::WheelUp, MouseButton::None, 3, 3)},
      {"X10 column 200 (a byte above 127)", X10(0, 200, 2),
       Report(Action::Press, MouseButton::Left, 200, 2)},
  };
  return cases;
}

TEST(MouseReports, EachFormDecodesToItsReport) {
  const KeyDecoder decoder;
  for (const ReportCase& c : Reports()) {
    SCOPED_TRACE(c.what);
    const Decoded decoded = decoder.Decode(c.input, true);
    // A wrong status ends the whole test here, as the fields checked below mean something only for
    // a mouse report.
    ASSERT_EQ(decoded.status, Decoded::Status::Mouse);
    EXPECT_EQ(decoded.keystroke, key::Mouse);
    // Were less consumed, the tail of the report would be read next as typed keys.
    EXPECT_EQ(decoded.consumed, c.input.size());
    EXPECT_EQ(decoded.mouse, c.report);
  }
}

TEST(MouseReports, SplitAcrossReadsTheyWaitForTheirRest) {
  const KeyDecoder decoder;
  for (const ReportCase& c : Reports()) {
    // Runs from the lone ESC to one element short of the report: the ten bytes of "SGR press" give
    // prefixes of 1 to 9, the six of an X10 report 1 to 5.
    for (std::size_t length = 1; length < c.input.size(); ++length) {
      SCOPED_TRACE(std::string(c.what) + ", first " + std::to_string(length));
      // The decoder is handed the whole beginning again each time; it is const here and is not fed
      // piece by piece.
      const std::vector<int> prefix(c.input.begin(), c.input.begin() + length);
      EXPECT_EQ(decoder.Decode(prefix, true).status, Decoded::Status::NeedMore);
    }
  }
}

// The keys touch the reports on both sides, so a report that took one element too many or too few
// would lose a key or add one. Each report yields a single key::Mouse; the low byte of the other
// values is the character, 0x61 for "a" and 0x62 for "b".
TEST(MouseReports, BackToBackWithKeysEachComesInTurn) {
  const KeyDecoder decoder;
  std::vector<int> input = Bytes("a\x1b[<0;4;4M\x1b[<0;4;4mb");
  const std::vector<int> x10 = X10(0, 1, 2);
  input.insert(input.end(), x10.begin(), x10.end());
  EXPECT_EQ(DecodeAll(decoder, input),
            (std::vector<std::uint16_t>{0x1E61, key::Mouse, key::Mouse, 0x3062, key::Mouse}));
}

TEST(MouseReports, WhatNoProgramUsesOrCannotBeAReportIsDroppedAndTheNextKeySurvives) {
  struct Case {
    const char* what;
    std::vector<int> input;
  };
  // Each input is a complete sequence with something unusable in it. Code 66 is 64 + 2, a wheel
  // code past up (64) and down (65); X10 column 0 is sent as byte 32.
  const Case cases[] = {
      {"sideways wheel", Bytes("\x1b[<66;1;1M")},
      {"a ninth button", Bytes("\x1b[<128;1;1M")},
      {"a release of the wheel", Bytes("\x1b[<64;1;1m")},
      {"a row left out", Bytes("\x1b[<0;5M")},
      {"column 0", Bytes("\x1b[<0;0;5M")},
      {"another final", Bytes("\x1b[<0;1;1x")},
      {"X10 column 0", X10(0, 0, 5)},
  };
  const KeyDecoder decoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> input = c.input;
    // The "k" shows where the dropped report ends: were too little dropped, extra keys would
    // precede 0x256B; were too much, it would be missing.
    input.push_back('k');
    EXPECT_EQ(DecodeAll(decoder, input), (std::vector<std::uint16_t>{0x256B}));
  }
}

TEST(MouseReports, CutShortOnceNothingMoreComesTheyAreDroppedNotTyped) {
  const KeyDecoder decoder;
  // The cuts fall inside a number, right after "<", and after two of the three X10 bytes. Unlike a
  // single Decode of a prefix, which asks for more, DecodeAll must come to an end with nothing. A
  // failure prints the text from its second character, so no ESC reaches the terminal.
  for (const char* input : {"\x1b[<0;1", "\x1b[<", "\x1b[M !"})
    EXPECT_EQ(DecodeAll(decoder, Bytes(input)), std::vector<std::uint16_t>{}) << input + 1;
}

// The three bytes of an X10 report are its own whatever they are (a column
// past 223 gives a control byte): none of them is typed. Only a key curses
// has read, which is no byte, cuts the report short and counts.
TEST(MouseReports, AnX10ReportTakesAnyThreeBytesAndOnlyACursesKeyCutsItShort) {
  const KeyDecoder decoder;
  // The space is button code 0; 0x0D and 0x01 stand where column and row belong and must not come
  // out as keys. The "k" after them is the first element outside the report.
  const std::vector<int> control_bytes = {ESC, '[', 'M', ' ', 0x0D, 0x01, 'k'};
  EXPECT_EQ(DecodeAll(decoder, control_bytes), (std::vector<std::uint16_t>{0x256B}));
  // The key stands in the column's place: the unfinished report before it vanishes, while Up and
  // the "k" after it both come through.
  const std::vector<int> cut = {ESC, '[', 'M', ' ', curses_key::Up, 'k'};
  EXPECT_EQ(DecodeAll(decoder, cut), (std::vector<std::uint16_t>{key::Up, 0x256B}));
}

// ---- Clicks, from reports ------------------------------------------------------

struct Step {
  Action action;
  MouseButton button;
  std::optional<ScreenCell> cell;  // nothing: off the screen
  // The tracker is told the time with each report, so the tests set the gaps between clicks
  // exactly and never sleep.
  std::int64_t time_ms;
};

// The events the tracker makes of the steps.
std::vector<MouseEvent> Events(const std::vector<Step>& steps) {
  // A new tracker for each list of steps, so that no pressed button or earlier click carries over
  // into the next case.
  ClickTracker tracker;
  std::vector<MouseEvent> events;
  for (const Step& step : steps) {
    // 99, 99 only fills the report of a step off the screen; what tells the tracker so is the
    // empty cell passed beside it.
    const ScreenCell at = step.cell.value_or(ScreenCell{99, 99});
    const MouseReport report = Report(step.action, step.button, at.x, at.y);
    // Many steps make no event: a press alone gives none, and a click appears only at its release.
    if (const std::optional<MouseEvent> event = tracker.Take(report, step.cell, step.time_ms))
      events.push_back(*event);
  }
  return events;
}

// The time is that of the release which completes the click, not of the press.
MouseEvent Click(int x, int y, int clicks, std::int64_t time_ms,
                 MouseButton button = MouseButton::Left) {
  return {.kind = MouseEvent::Kind::Click, .button = button, .cell = {x, y}, .clicks = clicks,
          .time_ms = time_ms};
}

constexpr auto Press = Action::Press;
constexpr auto Release = Action::Release;
constexpr auto Left = MouseButton::Left;

TEST(ClickTracker, PressesAndReleasesMakeClicksAndDoubleClicks) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::vector<MouseEvent> events;
  };
  // Neighbours in one row: even a single column's difference must count as another cell.
  const ScreenCell a{10, 5}, b{11, 5};
  // A click needs press and release on the same cell, with the same button or, for X10, none
  // named; motion in between does not cancel it. A double click is measured from release to
  // release: 100 to 500 is 400 ms and counts 2, 100 to 501 is 401 ms and counts 1, though the
  // second press comes at 450 in both. After a double click the count returns to 1, so releases at
  // 10, 30 and 50 give 1, 2, 1.
  const Case cases[] = {
      {"a click", {{Press, Left, a, 0}, {Release, Left, a, 50}}, {Click(10, 5, 1, 50)}},
      {"a drag to another cell", {{Press, Left, a, 0}, {Action::Motion, Left, b, 20},
                                  {Release, Left, b, 50}}, {}},
      {"a drag and back", {{Press, Left, a, 0}, {Action::Motion, Left, b, 20},
                           {Release, Left, a, 50}}, {Click(10, 5, 1, 50)}},
      {"a release without a press", {{Release, Left, a, 0}}, {}},
      {"an X10 release, which names no button",
       {{Press, Left, a, 0}, {Release, MouseButton::None, a, 10}}, {Click(10, 5, 1, 10)}},
      {"a right click", {{Press, MouseButton::Right, a, 0}, {Release, MouseButton::Right, a, 10}},
       {Click(10, 5, 1, 10, MouseButton::Right)}},
      {"pressed left, released right",
       {{Press, Left, a, 0}, {Release, MouseButton::Right, a, 10}}, {}},
      {"released off the screen", {{Press, Left, a, 0}, {Release, Left, std::nullopt, 10}}, {}},
      {"pressed off the screen", {{Press, Left, std::nullopt, 0}, {Release, Left, a, 10}}, {}},
      {"a double click",
       {{Press, Left, a, 0}, {Release, Left, a, 50}, {Press, Left, a, 300}, {Release, Left, a, 350}},
       {Click(10, 5, 1, 50), Click(10, 5, 2, 350)}},
      {"400 ms apart is still double",
       {{Press, Left, a, 0}, {Release, Left, a, 100}, {Press, Left, a, 450}, {Release, Left, a, 500}},
       {Click(10, 5, 1, 100), Click(10, 5, 2, 500)}},
      {"401 ms apart are two clicks",
       {{Press, Left, a, 0}, {Release, Left, a, 100}, {Press, Left, a, 450}, {Release, Left, a, 501}},
       {Click(10, 5, 1, 100), Click(10, 5, 1, 501)}},
      {"fast on two cells are two clicks",
       {{Press, Left, a, 0}, {Release, Left, a, 10}, {Press, Left, b, 20}, {Release, Left, b, 30}},
       {Click(10, 5, 1, 10), Click(11, 5, 1, 30)}},
      {"a third fast click starts again",
       {{Press, Left, a, 0}, {Release, Left, a, 10}, {Press, Left, a, 20}, {Release, Left, a, 30},
        {Press, Left, a, 40}, {Release, Left, a, 50}},
       {Click(10, 5, 1, 10), Click(10, 5, 2, 30), Click(10, 5, 1, 50)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Events(c.steps), c.events);
  }
}

TEST(ClickTracker, TheWheelGivesANotchOnItsCellAndNothingOffTheScreen) {
  ClickTracker tracker;
  // Ctrl is set to show that the modifiers pass from the report into the event.
  const MouseReport down = Report(Action::WheelDown, MouseButton::None, 3, 4, kCtrl);
  EXPECT_EQ(tracker.Take(down, ScreenCell{3, 4}, 7),
            (MouseEvent{.kind = MouseEvent::Kind::WheelDown, .cell = {3, 4}, .modifiers = kCtrl,
                        .time_ms = 7}));
  // The report is the same as before, so the missing cell alone is what suppresses the event.
  EXPECT_EQ(tracker.Take(down, std::nullopt, 8), std::nullopt);
}

// ---- Which terminals are asked ----------------------------------------------------

TEST(TerminalReportsMouse, KmousOrAFamilyThatReportsIt) {
  struct Case {
    const char* term;
    bool has_kmous;
    bool reports;
  };
  // A family name counts when it is the whole name or is followed by "-" or ".", as in
  // "screen.xterm-256color"; a longer word such as "xtermish" or "linux2" does not match. The
  // "putty" row is the one with has_kmous set, which is enough for a yes.
  const Case cases[] = {
      {"xterm", false, true},         {"xterm-256color", false, true},
      {"tmux-256color", false, true}, {"screen", false, true},
      {"screen.xterm-256color", false, true}, {"rxvt-unicode-256color", false, true},
      {"linux", false, true},         {"vt100", false, false},
      {"dumb", false, false},         {"xtermish", false, false},
      {"linux2", false, false},       {"putty", true, true},
      {"", false, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TerminalReportsMouse(c.term, c.has_kmous), c.reports) << c.term << " " << c.has_kmous;
}

}  // namespace
}  // namespace platform
