// Reading keys and the mouse: waits without spinning, wakes for signals and
// resizes, gives an unfinished escape sequence the ESC delay to complete,
// drops the keys typed while the terminal is too small to show the screen,
// makes clicks on screen cells of the mouse reports, and suspends the
// program on Ctrl-Z.
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "platform/clock.h"
#include "platform/exit.h"
#include "platform/job_control.h"
#include "platform/keys.h"
#include "platform/screen_placement.h"
#include "platform/terminal_state.h"

namespace platform {
namespace {

constexpr int kEsc = 0x1B;
// Ctrl-Z arrives as its byte in raw mode; it suspends the program and is no
// key of the programs.
const std::uint16_t kSuspendKey = KeystrokeOfChar(0x1A);
// Readiness reported this often in a row with nothing to read: the terminal
// is gone (a hang-up without SIGHUP).
constexpr int kMaxEmptyWakeups = 3;

// Blocks the signals that end or resize the wait while it checks for them,
// so that one arriving between the check and ppoll still wakes ppoll.
class WakeSignalsBlocked {
 public:
  WakeSignalsBlocked() {
    sigset_t wake;
    sigemptyset(&wake);
    for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGWINCH, SIGTSTP, SIGCONT})
      sigaddset(&wake, signal_number);
    pthread_sigmask(SIG_BLOCK, &wake, &previous_);
  }
  ~WakeSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  WakeSignalsBlocked(const WakeSignalsBlocked&) = delete;
  WakeSignalsBlocked& operator=(const WakeSignalsBlocked&) = delete;
  const sigset_t* Previous() const { return &previous_; }

 private:
  sigset_t previous_;
};

// A suspend request or a continue the job-control handlers recorded; Quiet
// when there is none.
TerminalState::Read JobEventRead() {
  using Read = TerminalState::Read;
  switch (TakeJobEvent()) {
    case JobEvent::Suspend: return {Read::Kind::Suspend};
    case JobEvent::Continued: return {Read::Kind::Continued};
    case JobEvent::None: break;
  }
  return {Read::Kind::Quiet};
}

bool TerminalSizeDiffers() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return false;
  return size.ws_row != LINES || size.ws_col != COLS;
}

}  // namespace

std::optional<std::uint16_t> TerminalState::NextKey(int timeout_ms) {
  if (restored) Terminate(1, "The terminal was read after it was restored.");
  const std::int64_t deadline = timeout_ms < 0 ? -1 : SteadyNowMs() + timeout_ms;
  for (;;) {
    if (const std::optional<std::uint16_t> keystroke = TakeDecodedKey()) {
      if (*keystroke == kSuspendKey) {
        Suspend();
        continue;
      }
      if (!too_small) return keystroke;
      // Typed while only the notice shows: dropped, since it would act on a
      // screen the operator cannot see (and keys pressed to bring the
      // screen back must not edit it).
      if (deadline >= 0 && SteadyNowMs() >= deadline) return std::nullopt;
      continue;
    }
    if (TerminationSignal() != 0) return std::nullopt;

    // Unfinished input waits only until it settles, and a control string
    // no longer than the escape delay from its start.
    std::int64_t until = deadline;
    if (!input.empty()) {
      std::int64_t wake = settle_at_ms;
      const std::int64_t string_ends_by = front_since_ms + escape_delay_ms;
      if (string_ends_by > SteadyNowMs()) wake = std::min(wake, string_ends_by);
      until = until < 0 ? wake : std::min(until, wake);
    }
    const int wait_ms =
        until < 0 ? -1 : static_cast<int>(std::clamp<std::int64_t>(until - SteadyNowMs(), 0, INT_MAX));

    const Read read = ReadInput(wait_ms);
    switch (read.kind) {
      case Read::Kind::Input:
        Append(read.code);
        continue;
      case Read::Kind::Resize:
        HandleResize();
        continue;
      case Read::Kind::Suspend:
        Suspend();
        continue;
      case Read::Kind::Continued:
        Resume();
        continue;
      case Read::Kind::Closed:
        if (TerminationSignal() != 0) return std::nullopt;
        Terminate(1, "The terminal closed its input.");
      case Read::Kind::Quiet:
        break;
    }
    const std::int64_t now = SteadyNowMs();
    if (!input.empty() && now >= settle_at_ms) {
      settled = true;
      continue;
    }
    if (deadline >= 0 && now >= deadline) return std::nullopt;
  }
}

std::optional<std::uint16_t> TerminalState::TakeDecodedKey() {
  while (!input.empty()) {
    const std::int64_t now = SteadyNowMs();
    if (front_since_ms < 0) front_since_ms = now;
    const InputWait wait{.for_rest = !settled,
                         .for_string_end = now - front_since_ms < escape_delay_ms};
    const Decoded decoded = decoder.Decode(input, wait);
    if (decoded.status == Decoded::Status::NeedMore) {
      input.resize(input.size() - decoded.droppable);
      return std::nullopt;
    }
    input.erase(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(decoded.consumed));
    front_since_ms = -1;
    if (input.empty()) settled = false;
    if (decoded.status == Decoded::Status::Key) return decoded.keystroke;
    if (decoded.status != Decoded::Status::Mouse) continue;
    if (const std::optional<MouseEvent> event = EventOf(decoded.mouse)) {
      mouse_event = *event;
      return key::Mouse;
    }
  }
  return std::nullopt;
}

// The report's terminal cell (from 1) as a cell of the screen where it
// stands on the terminal now, and the click or the notch it makes. Reports
// that were not asked for (left on by another program, or with the mouse
// refused) are read, so that they type nothing, and dropped.
std::optional<MouseEvent> TerminalState::EventOf(const MouseReport& report) {
  if (!mouse_reporting) return std::nullopt;
  const std::optional<ScreenCell> cell =
      ScreenCellAt(placement, report.row - 1, report.column - 1);
  return clicks.Take(report, cell, TheClock().SteadyMillis());
}

// Curses hands over a bare ESC only after it waited the ESC delay for more
// (or with the rest already read and queued), so an ESC settles at once; any
// other unfinished sequence gets the ESC delay for its next byte.
void TerminalState::Append(int code) {
  input.push_back(code);
  settled = false;
  settle_at_ms = SteadyNowMs() + (code == kEsc ? 0 : escape_delay_ms);
}

void TerminalState::HandleResize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0 &&
      (size.ws_row != LINES || size.ws_col != COLS))
    resize_term(size.ws_row, size.ws_col);
  Redraw();
}

TerminalState::Read TerminalState::ReadInput(int wait_ms) {
  const WakeSignalsBlocked blocked;
  const std::int64_t deadline = wait_ms < 0 ? -1 : SteadyNowMs() + wait_ms;
  int empty_wakeups = 0;
  for (;;) {
    if (TerminationSignal() != 0) return {Read::Kind::Quiet};
    if (const Read job = JobEventRead(); job.kind != Read::Kind::Quiet) return job;
    const int code = wgetch(stdscr);  // never waits: nodelay is on
    if (code == KEY_RESIZE) return {Read::Kind::Resize};
    if (code != ERR) return {Read::Kind::Input, code};
    if (TerminalSizeDiffers()) return {Read::Kind::Resize};

    timespec left{};
    if (deadline >= 0) {
      const std::int64_t ms = deadline - SteadyNowMs();
      if (ms <= 0) return {Read::Kind::Quiet};
      left.tv_sec = ms / 1000;
      left.tv_nsec = (ms % 1000) * 1000000;
    }
    pollfd terminal{STDIN_FILENO, POLLIN, 0};
    const int ready = ppoll(&terminal, 1, deadline >= 0 ? &left : nullptr, blocked.Previous());
    if (ready < 0) {
      if (errno == EINTR) continue;  // a signal: look at it and at the size
      return {Read::Kind::Closed};
    }
    if (ready == 0) return {Read::Kind::Quiet};
    if ((terminal.revents & (POLLERR | POLLNVAL)) != 0) return {Read::Kind::Closed};
    if (++empty_wakeups > kMaxEmptyWakeups) return {Read::Kind::Closed};
  }
}

}  // namespace platform
