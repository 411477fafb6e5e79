// norvcfg: the Norvane configuration editor on a terminal.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "config/store.h"
#include "editor/app.h"
#include "editor/session.h"
#include "kit/files.h"
#include "platform/exit.h"
#include "platform/terminal.h"

namespace {

// A first argument the editor cannot start with, like a missing terminal,
// ends it before the screen opens.
constexpr int kExitRefused = editor::kExitNoTerminal;

void PrintUsage() {
  const std::string directory = kit::ProgramDir();
  std::printf(
      "Usage: norvcfg [-config=NAME] [--no-mouse]\n"
      "       norvcfg --help | --version\n"
      "\n"
      "Full-screen editor of NORVANE.CFG, the configuration of the Norvane mail\n"
      "gateway. The configuration lives in the directory of this program:\n"
      "  %sNORVANE.CFG\n"
      "\n"
      "  -config=NAME  edit NAME in that directory instead. Any one character may\n"
      "                stand before config= (-config=, /config=); NAME is a file\n"
      "                name only, and is used in upper case.\n"
      "  --no-mouse    leave the mouse to the terminal (so does NORVCFG_MOUSE=0);\n"
      "                with the mouse on, hold Shift to select text\n"
      "  --help        show this text\n"
      "  --version     show the version\n"
      "Any other argument is ignored.\n"
      "\n"
      "Keys: the arrows move, Enter opens or edits, Esc goes back (in the main\n"
      "menu Esc or Quit ends the program), F1 shows help, Ins, Del and Enter add,\n"
      "delete and edit in lists. At \"Save changes?\" only Y saves; Enter means No.\n"
      "The mouse: a click opens a menu item, picks a list row (a second click or a\n"
      "double click opens it) and edits a field; the wheel scrolls; a click outside\n"
      "a window or the right button goes back as Esc does.\n"
      "The terminal must be at least 80x24. Ctrl-Z suspends, fg resumes.\n"
      "\n"
      "Exit status: 0 after a normal end (saved, declined or nothing to save),\n"
      "1 when a save failed and was not retried, when another program's version of\n"
      "the file was kept, or after a fatal error, 2 without a usable terminal or\n"
      "with a CONFIG= value that is not a file name, 128+n after signal n.\n",
      directory.c_str());
}

void PrintVersion() {
  std::printf("norvcfg (Norvane Setup) %.*s\n", static_cast<int>(editor::ProgramVersion.size()),
              editor::ProgramVersion.data());
}

constexpr std::string_view kNoMouse = "--no-mouse";

// Whether to ask the terminal for the mouse: not with NORVCFG_MOUSE=0, nor
// with --no-mouse, which may stand anywhere and leaves the arguments here.
bool MouseWanted(std::vector<std::string_view>& arguments) {
  const bool refused = std::erase(arguments, kNoMouse) > 0;
  const char* setting = std::getenv("NORVCFG_MOUSE");
  return !refused && !(setting != nullptr && std::string_view(setting) == "0");
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit makes a write fail (EFBIG), and a failed save is asked
  // about, instead of ending the program with the edits.
  signal(SIGXFSZ, SIG_IGN);
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const bool mouse = MouseWanted(arguments);
  const std::string_view first_argument = arguments.empty() ? "" : arguments.front();
  if (first_argument == "--help") {
    PrintUsage();
    return editor::kExitNormal;
  }
  if (first_argument == "--version") {
    PrintVersion();
    return editor::kExitNormal;
  }
  // A CONFIG= value with a directory in it would be taken as a missing
  // file, and every edit would end in a save that cannot succeed.
  config::ResolveConfigPath(first_argument);
  if (const auto value = config::ConfigValue(first_argument);
      value && !config::ConfigFileNameIsPlain()) {
    std::fprintf(stderr,
                 "norvcfg: CONFIG= takes a file name in the program's directory (%s), not \"%.*s\"\n"
                 "Try 'norvcfg --help'.\n",
                 kit::ProgramDir().c_str(), static_cast<int>(value->size()), value->data());
    return kExitRefused;
  }

  if (!platform::TerminalSession::Available()) {
    std::fputs("norvcfg: the configuration editor needs a terminal on standard input and output\n",
               stderr);
    return editor::kExitNoTerminal;
  }
  std::unique_ptr<platform::TerminalSession> terminal;
  try {
    terminal = std::make_unique<platform::TerminalSession>(
        platform::TerminalOptions{.mouse = mouse});
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "norvcfg: %s\n", error.what());
    return editor::kExitNoTerminal;
  }
  // Every end, a fatal error and a termination signal included, leaves a
  // cleared screen behind.
  platform::AddCleanup(editor::ExitProcedure);
  return editor::EndRun(editor::RunEditor());
}
