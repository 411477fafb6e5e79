/*
 * Lets the user change the configuration as a text document and saves the result. RunEditCommand
 * loads the record, exports it to a scratch file and repeats edit, read and check until the text
 * raises no objection or the user gives up; then it imports the text into config::TheConfig and
 * saves. It reaches the user through the callbacks of EditTerminal, which RunEditCommandOnTerminal
 * fills with functions on the standard descriptors. Messages of the load and save steps collect in
 * a TextOutput, and Pass must hand them on before the function returns or they are lost.
 */
#include "editor/edit_command.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "config/record_check.h"
#include "config/store.h"
#include "config/text/document.h"
#include "editor/text_files.h"
#include "editor/store_messages.h"
#include "editor/text_messages.h"
#include "editor/text_store.h"
#include "editor/version_and_exit_codes.h"
#include "platform/editor_process.h"
#include "platform/exit.h"
#include "platform/fd_io.h"
#include "platform/scratch_file.h"

namespace editor {
namespace {

using config::text::DocumentCheck;

// What the text leaves to be said before it can be saved: its refusals,
// and the problems it brings that the configuration had not.
std::vector<std::string> Objections(const DocumentCheck& check, const std::vector<config::RecordProblem>& had,
                                    const std::string& file) {
  std::vector<std::string> lines;
  for (const config::text::Refused& refused : check.refusals) lines.push_back(RefusalLine(refused, file));
  for (const config::text::DocumentProblem& p : check.problems) {
    // The line in the text is not compared, so an old problem that has merely moved in the
    // document is not held against the user.
    if (std::find(had.begin(), had.end(), p.problem) != had.end()) continue;
    lines.push_back(ProblemLine(p.problem, Place(file, p.line)));
  }
  return lines;
}

// The problems of record as a save would write it.
std::vector<config::RecordProblem> ProblemsOf(config::ConfigRecord record) {
  // The record is a copy, so preparing it leaves the caller's record as it was loaded.
  config::PrepareToWrite(record);
  return config::CheckRecord(record);
}

// Says what the output of the store holds, and empties it.
void Pass(TextOutput& output, const EditTerminal& terminal) {
  // Errors are said before results, whatever order they were written in.
  for (std::string* stream : {&output.err, &output.out}) {
    for (std::size_t start = 0; start < stream->size();) {
      const std::size_t end = stream->find('\n', start);
      // Without a final line break end is npos, and substr cuts the oversized count at the end of
      // the string. "a\nb" gives two lines, and so does "a\nb\n".
      const std::string line = stream->substr(start, end - start);
      (stream == &output.err ? terminal.say_error : terminal.say_result)(line);
      start = end == std::string::npos ? stream->size() : end + 1;
    }
    stream->clear();
  }
}

// Asks until the answer is one of answers; the input's end is the last one.
char AskUntil(const EditTerminal& terminal, const std::string& question, std::string_view answers) {
  for (;;) {
    const std::optional<char> answer = terminal.ask(question);
    // The order of answers matters: the last must be the one that gives up, as x in "ex" and n in
    // "yn". The string must not be empty.
    if (!answer) return answers.back();
    if (answers.find(*answer) != std::string_view::npos) return *answer;
  }
}

}  // namespace

int RunEditCommand(const EditTerminal& terminal) {
  TextOutput output;
  const bool loaded = LoadForText(output);
  Pass(output, terminal);
  if (!loaded) return kExitNotDone;
  // A copy of the global record, the fixed base for the checks below and for the import after the
  // loop.
  const config::ConfigRecord loaded_record = config::TheConfig;
  const std::string document = config::text::ExportDocument(loaded_record, DocumentHeading());
  platform::ScratchFile file("norvcfg-", ".toml");
  if (!file.Made() || !file.Write(document)) {
    terminal.say_error("norvcfg: cannot write a temporary file in " + file.Path() + ": " +
                       std::strerror(file.error()));
    return kExitNotDone;
  }
  const std::vector<config::RecordProblem> had = ProblemsOf(loaded_record);
  std::string text;
  for (;;) {
    const bool edited = terminal.edit(file.Path());
    // Stands before the test of edited, so that a termination signal that came while the editor
    // ran is acted on however the editor ended.
    platform::HonourTerminationSignal();
    if (!edited) return kExitNotDone;
    text.clear();
    if (!ReadDocument(file.Path(), text, output)) {
      Pass(output, terminal);
      return kExitNotDone;
    }
    // Compares with the text as exported, so undoing the edits in a later round also ends here.
    if (text == document) {
      terminal.say_result("norvcfg: no changes");
      return kExitNormal;
    }
    const std::vector<std::string> objections =
        Objections(config::text::CheckDocument(text, loaded_record), had, file.Path());
    if (objections.empty()) break;
    for (const std::string& objection : objections) terminal.say_error("norvcfg: " + objection);
    // On "e" the loop reopens the same file with the user's edits still in it. On x, or at the end
    // of input, the command ends without the Keep() that a failed save calls.
    if (AskUntil(terminal, std::string(kEditAgainQuestion), "ex") == 'x') return kExitNotDone;
  }
  // Starts the import from the same record the text was checked against.
  config::TheConfig = loaded_record;
  std::vector<config::text::StoredOtherwise> told;
  config::text::ImportDocument(text, config::TheConfig, &told);  // taken whole above
  TellStoredOtherwise(told, file.Path(), output);
  Pass(output, terminal);
  // A text can differ and still give the same record, for example when only its spacing was
  // changed.
  if (!config::SaveIsDue()) {
    terminal.say_result("norvcfg: no changes");
    return kExitNormal;
  }
  const int code = SaveForText(output, [&](const config::StoreEvent& question) {
    return AskUntil(terminal, OverwriteQuestionLine(question), "yn") == 'y';
  });
  // Comes before the note below, so the reason of a failed save is read before the place of the
  // kept document.
  Pass(output, terminal);
  if (code != kExitNormal) {
    file.Keep();
    terminal.say_error("norvcfg: the edited document is kept in " + file.Path());
  }
  return code;
}

namespace {

// The editor the user chose: $VISUAL, else $EDITOR, else sensible-editor,
// else vi. An empty variable is no choice.
std::string EditorCommand() {
  for (const char* variable : {"VISUAL", "EDITOR"})
    if (const char* chosen = std::getenv(variable); chosen != nullptr && *chosen != '\0') return chosen;
  return platform::ProgramOnPath("sensible-editor") ? "sensible-editor" : "vi";
}

void WriteLine(int fd, const std::string& line) { platform::WriteAll(fd, line + "\n"); }

bool EditOnTerminal(const std::string& file) {
  const std::string command = EditorCommand();
  const platform::EditorRun run = platform::RunEditor(command, file);
  // The order counts: a signal or an exit status tells something only of an editor that started.
  // The reason is written here, as RunEditCommand returns without a word of its own when editing
  // fails.
  if (!run.started)
    WriteLine(STDERR_FILENO, "norvcfg: cannot run the editor " + command + ": " + std::strerror(run.error));
  else if (run.signal != 0)
    WriteLine(STDERR_FILENO, "norvcfg: the editor " + command + " was ended by signal " +
                                 std::to_string(run.signal) + "; nothing saved");
  else if (run.exit_code != 0)
    WriteLine(STDERR_FILENO, "norvcfg: the editor " + command + " ended with exit status " +
                                 std::to_string(run.exit_code) + "; nothing saved");
  return run.Succeeded();
}

// A line of the terminal: its first character that is not a blank.
std::optional<char> AskOnTerminal(const std::string& question) {
  platform::WriteAll(STDERR_FILENO, question);
  std::optional<char> answer;
  for (bool first = true;;) {
    char c = 0;
    // Reads one byte at a time so that nothing beyond the line break is taken from what is read
    // next. The rest of the line is consumed but ignored: "  Yes" answers y.
    const ssize_t got = read(STDIN_FILENO, &c, 1);
    if (got < 0 && errno == EINTR) {
      platform::HonourTerminationSignal();
      continue;
    }
    if (got <= 0) return std::nullopt;
    // A line of blanks gives a line break, which is in neither set of answers, so AskUntil asks
    // again.
    if (c == '\n') return answer ? answer : std::optional<char>('\n');
    if (first && c != ' ' && c != '\t') {
      // Lower case, because the answers AskUntil compares with are written that way.
      answer = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      first = false;
    }
  }
}

}  // namespace

int RunEditCommandOnTerminal() {
  // Only standard input has to be a terminal. Questions and errors go to standard error, so
  // standard output may be redirected and then receives just the results.
  if (isatty(STDIN_FILENO) == 0) {
    std::fputs("norvcfg: --edit needs a terminal on standard input\n", stderr);
    return kExitUsage;
  }
  // A hang-up or SIGTERM goes on to the editor, and ends this program with
  // the temporary file removed.
  platform::InstallTerminationHandlers();
  return RunEditCommand({.edit = EditOnTerminal,
                         .ask = AskOnTerminal,
                         .say_error = [](const std::string& line) { WriteLine(STDERR_FILENO, line); },
                         .say_result = [](const std::string& line) { WriteLine(STDOUT_FILENO, line); }});
}

}  // namespace editor
