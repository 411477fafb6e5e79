// The user's own text editor, run on a file as a child of this program on
// its terminal, the way crontab -e, visudo and git run it.
#pragma once

#include <string>
#include <string_view>

namespace platform {

struct EditorRun {
  bool started = false;
  int error = 0;       // errno, when it could not be started or waited for
  int exit_code = -1;  // when it ended by itself
  int signal = 0;      // when a signal ended it

  bool Succeeded() const { return started && exit_code == 0; }
};

// Runs command on file and waits for it to end. A command that is one word
// is the program, run with file as its one argument; a command with blanks
// or other characters the shell reads ("code -w", "emacs -nw") is run by
// /bin/sh as 'command "$@"', file its one argument, so that the shell never
// reads the file's name. While it runs, Ctrl-C and Ctrl-\ are the editor's;
// SIGTERM or SIGHUP recorded by the termination handlers (exit.h), before
// it starts or while it runs, is passed on to it, and stays recorded for
// the caller to honour.
EditorRun RunEditor(const std::string& command, const std::string& file);

// Whether name is a program found on $PATH.
bool ProgramOnPath(std::string_view name);

}  // namespace platform
