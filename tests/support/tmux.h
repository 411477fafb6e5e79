// Runs a full-screen program in a detached tmux session on a tmux server of
// its own (exactly 80x25 unless asked otherwise, no status line, a TERM of
// the test's choice), sends it keys and reads its screen. The server and the
// program are killed when the session object goes away, whatever the test did.
//
//   TmuxSession tmux({program, "arg"}, {.term = "linux"});
//   ASSERT_TRUE(tmux.Started()) << tmux.Error();
//   ASSERT_TRUE(tmux.WaitForText("Main menu")) << tmux.LastCapture();
//   tmux.SendKeys({"Down", "Enter"});
#pragma once

#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// Whether a tmux binary can be run at all (tests skip only when it cannot).
bool TmuxAvailable();

struct TmuxOptions {
  std::string term = "xterm-256color";
  int columns = 80;
  int rows = 25;
  // NAME=value pairs for the program, after LC_ALL=C.UTF-8 and TERM.
  std::vector<std::string> environment;
  // The program's working directory; empty for the test's own.
  std::string directory;
  // Keep every byte the program writes to the terminal (RecordedOutput).
  bool record_output = false;
};

class TmuxSession {
 public:
  explicit TmuxSession(const std::vector<std::string>& command, const TmuxOptions& options = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool Started() const { return started_; }
  // What went wrong when the session could not be started.
  const std::string& Error() const { return error_; }

  // Keys by tmux key name ("Up", "C-Left", "F1", "Escape", "IC", "DC", "q").
  void SendKeys(std::initializer_list<std::string_view> key_names);
  // Raw bytes as hexadecimal pairs, blanks between them allowed ("1b 5b 31 7e").
  void SendHex(std::string_view hex);
  // Text typed as it stands.
  void SendText(std::string_view text);

  // The visible screen, one line per row (trailing blanks dropped by tmux);
  // with_attributes adds the escape sequences of colours and attributes.
  std::string Capture(bool with_attributes = false);
  // The screen with the lines scrolled off its top. Once the program has
  // ended, tmux's note on the dead pane may scroll the screen by a line:
  // a message written on the way out is then found here.
  std::string CaptureWithHistory();
  // The last screen any Capture or wait saw, for failure messages.
  const std::string& LastCapture() const { return last_capture_; }

  // The bytes the program wrote so far (with record_output), and a wait for
  // a byte sequence among them: for what a screen does not show, such as
  // cursor shapes and terminal modes.
  std::string RecordedOutput() const;
  bool WaitForOutput(std::string_view bytes, int timeout_ms = 5000);
  bool WaitForOutput(const std::function<bool(const std::string& output)>& condition,
                     int timeout_ms = 5000);

  // Waits until the screen satisfies the condition or the time is up.
  bool WaitUntil(const std::function<bool(const std::string& screen)>& condition,
                 int timeout_ms = 5000);
  bool WaitForText(std::string_view text, int timeout_ms = 5000);
  // Waits until gone is off the screen and, when it is given, present is on
  // it: a screen closed and the one behind it back.
  bool WaitForTextGone(std::string_view gone, std::string_view present = {},
                       int timeout_ms = 5000);
  // Waits until the screen has not changed for quiet_ms.
  bool WaitQuiet(int quiet_ms = 200, int timeout_ms = 5000);

  // The process id of the program (the pane's process).
  int ProgramPid();
  // The program's exit status once it has ended (128 + n for signal n), or
  // nothing when it is still running when the time is up.
  std::optional<int> WaitForExit(int timeout_ms = 5000);

  // Changes the terminal's size; the program gets SIGWINCH.
  void Resize(int columns, int rows);

  // A tmux format of the pane as display-message gives it: what tmux knows
  // of the terminal's modes ("#{mouse_sgr_flag}") and of the program.
  std::string Format(const std::string& format);

 private:
  // Runs tmux on this session's server; its standard output, or nothing
  // when it failed.
  std::optional<std::string> Tmux(std::vector<std::string> arguments);
  std::optional<int> ExitStatus();

  std::string directory_;  // holds the server socket and its configuration
  std::string socket_;
  bool started_ = false;
  std::string error_;
  std::string last_capture_;
};

// A captured screen as its lines.
std::vector<std::string> LinesOf(const std::string& screen);

}  // namespace testsupport
