// --edit: the document in the user's own text editor, as crontab -e,
// visudo and systemctl edit work. The export goes into a private temporary
// file; an unchanged text is no change; a text that is refused, or that
// brings problems the configuration had not, is listed with its lines, and
// the user may edit it again as it was left or leave without saving;
// otherwise it is applied and saved as --import saves, the lost-update
// question asked on the terminal. The file is removed at every end but a
// failed save, which names it.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace editor {

// What the command does outside itself: the editor it runs and the
// terminal it talks on (a test stands in for both).
struct EditTerminal {
  // Runs the editor on file; false, with the reason said, when it could not
  // run or did not end well.
  std::function<bool(const std::string& file)> edit;
  // Writes question and reads the answer: the first character that is not
  // a blank, lowered; '\n' for an empty answer, nothing at the input's end.
  std::function<std::optional<char>(const std::string& question)> ask;
  // Writes a line for the user.
  std::function<void(const std::string& line)> say_error;
  std::function<void(const std::string& line)> say_result;
};

int RunEditCommand(const EditTerminal& terminal);

// The command on this program's terminal, with $VISUAL, else $EDITOR, else
// sensible-editor, else vi; exit code 2 without a terminal on standard input.
int RunEditCommandOnTerminal();

}  // namespace editor
