// Start and end of a terminal session.
#include "platform/terminal.h"

#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/exit.h"
#include "platform/job_control.h"
#include "platform/fd_io.h"
#include "platform/terminal_state.h"

namespace platform {

// The decoder names the curses codes by value; they must be curses' own.
static_assert(curses_key::Down == KEY_DOWN && curses_key::Up == KEY_UP);
static_assert(curses_key::Left == KEY_LEFT && curses_key::Right == KEY_RIGHT);
static_assert(curses_key::Home == KEY_HOME && curses_key::End == KEY_END);
static_assert(curses_key::Backspace == KEY_BACKSPACE && curses_key::F(1) == KEY_F(1));
static_assert(curses_key::Dc == KEY_DC && curses_key::Ic == KEY_IC && curses_key::ClearToEol == KEY_EOL);
static_assert(curses_key::ScrollForward == KEY_SF && curses_key::ScrollBackward == KEY_SR);
static_assert(curses_key::NextPage == KEY_NPAGE && curses_key::PreviousPage == KEY_PPAGE);
static_assert(curses_key::Enter == KEY_ENTER && curses_key::BackTab == KEY_BTAB);
static_assert(curses_key::A1 == KEY_A1 && curses_key::A3 == KEY_A3 && curses_key::B2 == KEY_B2);
static_assert(curses_key::C1 == KEY_C1 && curses_key::C3 == KEY_C3 && curses_key::Begin == KEY_BEG);
static_assert(curses_key::Find == KEY_FIND && curses_key::Select == KEY_SELECT);
static_assert(curses_key::ShiftDc == KEY_SDC && curses_key::ShiftEnd == KEY_SEND);
static_assert(curses_key::ShiftHome == KEY_SHOME && curses_key::ShiftIc == KEY_SIC);
static_assert(curses_key::ShiftLeft == KEY_SLEFT && curses_key::ShiftRight == KEY_SRIGHT);
static_assert(curses_key::ShiftNext == KEY_SNEXT && curses_key::ShiftPrevious == KEY_SPREVIOUS);
static_assert(curses_key::Resize == KEY_RESIZE);

namespace {

constexpr int kDefaultEscapeDelayMs = 25;
// DEC private modes 1000 (presses, releases and the wheel) and 1006 (their
// reports in the SGR form, for any column).
constexpr std::string_view kMouseReportsOn = "\x1b[?1000h\x1b[?1006h";
constexpr std::string_view kMouseReportsOff = "\x1b[?1006l\x1b[?1000l";

// The session a clean-up restores: the clean-up list takes plain functions.
TerminalState* active_state = nullptr;

void RestoreActiveSession() {
  if (active_state != nullptr) active_state->Restore();
}

// A terminfo string capability, or null where the terminal lacks it.
const char* StringCapability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1) || *value == '\0') return nullptr;
  return value;
}

std::string TermName() {
  const char* term = std::getenv("TERM");
  return term != nullptr ? term : "";
}

// Terminfo's modified keys (kLFT5 and the like) get their curses codes when
// the terminal is set up; the decoder learns them here.
void MapExtendedKeys(KeyDecoder& decoder) {
  for (const ExtendedKeyName& name : ExtendedKeyNames()) {
    const char* sequence = StringCapability(name.name.c_str());
    if (sequence == nullptr) continue;
    const int code = key_defined(sequence);
    if (code > KEY_MAX) decoder.MapCode(code, name.key, name.modifiers);
  }
}

// Curses turns every sequence terminfo names into a code. Codes the decoder
// does not know would lose the key (the Linux console's kcbt2 is ESC [ Z,
// its kspd is Ctrl+Z), so curses hands those on as their bytes, which the
// decoder's sequence parser reads.
void PassUnknownKeysAsBytes(const KeyDecoder& decoder) {
  // Run-time codes are handed out one after another from KEY_MAX + 1, so
  // the search ends at the first few unbound ones: every lookup walks
  // curses' whole key table, and start-up time is what the operator waits.
  constexpr int kUnboundRunEnd = 8;
  int unbound_run = 0;
  for (int code = KEY_MIN; code <= KEY_MAX || unbound_run < kUnboundRunEnd; ++code) {
    char* sequence = keybound(code, 0);
    if (sequence == nullptr) {
      if (code > KEY_MAX) ++unbound_run;
      continue;
    }
    std::free(sequence);
    unbound_run = 0;
    if (code != KEY_RESIZE && !decoder.KnowsCode(code)) keyok(code, FALSE);
  }
}

}  // namespace

bool TerminalSession::Available() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

TerminalSession::TerminalSession(const TerminalOptions& options)
    : state_(std::make_unique<TerminalState>()) {
  if (active_state != nullptr) throw std::logic_error("a terminal session is already open");
  InstallJobControlHandlers();
  state_->Start(options);
  active_state = state_.get();
  TheConsole().Attach(this, this);
  AddCleanup(RestoreActiveSession);
  InstallTerminationHandlers();
}

TerminalSession::~TerminalSession() {
  TheConsole().Attach(nullptr, nullptr);
  state_->Restore();
  if (state_->screen != nullptr) delscreen(state_->screen);
  active_state = nullptr;
}

void TerminalSession::Present(const ScreenModel& screen, CursorShape cursor) {
  state_->Present(screen, cursor);
}

std::optional<std::uint16_t> TerminalSession::NextKey(int timeout_ms) {
  return state_->NextKey(timeout_ms);
}

MouseEvent TerminalSession::LastMouseEvent() const { return state_->mouse_event; }

void TerminalState::Start(const TerminalOptions& options) {
  // Only the character type: number formatting stays as the program has it.
  std::setlocale(LC_CTYPE, "");
  utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  decoder = KeyDecoder(utf8);

  screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr)
    throw std::runtime_error("Cannot use the terminal type \"" + TermName() + "\".");
  // Without cursor addressing (TERM=dumb, a printing terminal) curses can
  // draw nothing of a full screen: refused like an unknown type.
  if (StringCapability("cup") == nullptr) {
    endwin();
    delscreen(screen);
    screen = nullptr;
    throw std::runtime_error("Cannot use the terminal type \"" + TermName() +
                             "\": it cannot place the cursor.");
  }
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(kDefaultEscapeDelayMs);
  escape_delay_ms = get_escdelay();

  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  nodelay(stdscr, TRUE);  // the waits are ours (see NextKey)
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);

  if (has_colors()) start_color();
  colour_mode = terminal_style::ModeFor(has_colors(), COLORS, COLOR_PAIRS);
  // With 16 colours every cell has a pair of its own, so pair 0 can be the
  // terminal's own colours: curses returns to it after every refresh, and
  // that costs fewer bytes than a return to white on black. With 8 colours
  // pair 0 is white on black, a colour the screen uses.
  if (colour_mode == terminal_style::ColourMode::Sixteen)
    assume_default_colors(-1, -1);
  else if (colour_mode == terminal_style::ColourMode::Eight)
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  cursor_style = StringCapability("Ss");
  cursor_reset = StringCapability("Se");
  MapExtendedKeys(decoder);
  PassUnknownKeysAsBytes(decoder);

  mouse_wanted =
      options.mouse && TerminalReportsMouse(TermName(), StringCapability("kmous") != nullptr);
  PlaceOnTerminal();
  erase();
  Refresh();
  if (!too_small) EnableMouseReports();
}

// Clears the screen, resets the cursor shape and leaves curses, once.
void TerminalState::Restore() {
  if (restored || screen == nullptr) return;
  restored = true;
  wattrset(stdscr, A_NORMAL);
  erase();
  curs_set(1);
  refresh();
  endwin();
  if (cursor_reset != nullptr) {
    putp(cursor_reset);
    std::fflush(stdout);
  }
  DisableMouseReports();
}

// Written past curses, which knows nothing of these modes: the terminal
// takes them whenever they come.
void TerminalState::EnableMouseReports() {
  if (!mouse_wanted || mouse_reporting) return;
  mouse_reporting = true;
  WriteAll(STDOUT_FILENO, kMouseReportsOn);
}

void TerminalState::DisableMouseReports() {
  if (!mouse_reporting) return;
  mouse_reporting = false;
  WriteAll(STDOUT_FILENO, kMouseReportsOff);
}

}  // namespace platform
