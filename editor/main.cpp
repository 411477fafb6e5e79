// norvcfg: the Norvane configuration editor on a terminal, and the
// configuration as text without one.
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "config/store.h"
#include "editor/app.h"
#include "editor/command_line.h"
#include "editor/session.h"
#include "editor/text_commands.h"
#include "editor/version_and_exit_codes.h"
#include "base/files.h"
#include "platform/exit.h"
#include "platform/fd_io.h"
#include "platform/terminal.h"

namespace {

void PrintVersion() {
  std::printf("norvcfg (Norvane Setup) %.*s\n", static_cast<int>(editor::ProgramVersion.size()),
              editor::ProgramVersion.data());
}

// A command line that is not taken ends the program before anything is
// opened: what was wrong, what was probably meant, and the usage.
int RefuseCommandLine(const editor::CommandLine& line) {
  std::fprintf(stderr, "norvcfg: %s\n", line.error.c_str());
  if (!line.hint.empty()) std::fprintf(stderr, "norvcfg: %s\n", line.hint.c_str());
  std::fprintf(stderr, "\n%s", editor::Usage(base::ProgramDir()).c_str());
  return editor::kExitUsage;
}

int RunTextCommand(const editor::CommandLine& line) {
  editor::TextOutput output;
  int code = editor::RunTextCommand(line, output);
  if (!platform::WriteAll(STDOUT_FILENO, output.out)) {
    output.err += std::string("norvcfg: cannot write to standard output: ") + std::strerror(errno) + "\n";
    code = editor::kExitNotDone;
  }
  std::fputs(output.err.c_str(), stderr);
  return code;
}

// Whether to ask the terminal for the mouse: not with --no-mouse, nor with
// NORVCFG_MOUSE=0.
bool MouseWanted(const editor::CommandLine& line) {
  const char* setting = std::getenv("NORVCFG_MOUSE");
  return !line.switches.no_mouse && !(setting != nullptr && std::string_view(setting) == "0");
}

}  // namespace

int main(int argc, char** argv) {
  // A file-size limit makes a write fail (EFBIG), and a failed save is asked
  // about, instead of ending the program with the edits.
  signal(SIGXFSZ, SIG_IGN);
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const editor::CommandLine line = editor::ParseCommandLine(arguments);
  if (line.Refused()) return RefuseCommandLine(line);
  if (line.command == editor::Command::Help) {
    std::fputs(editor::Usage(base::ProgramDir()).c_str(), stdout);
    return editor::kExitNormal;
  }
  if (line.command == editor::Command::Version) {
    PrintVersion();
    return editor::kExitNormal;
  }
  // A CONFIG= value with a directory in it would be taken as a missing
  // file, and every edit would end in a save that cannot succeed.
  config::ResolveConfigPath(line.config_argument);
  if (!line.config_argument.empty() && !config::ConfigFileNameIsPlain()) {
    const std::string_view value = *config::ConfigValue(line.config_argument);
    std::fprintf(stderr,
                 "norvcfg: CONFIG= takes a file name in the program's directory (%s), not \"%.*s\"\n"
                 "Try 'norvcfg --help'.\n",
                 base::ProgramDir().c_str(), static_cast<int>(value.size()), value.data());
    return editor::kExitUsage;
  }
  if (editor::IsTextCommand(line.command)) return RunTextCommand(line);

  if (!platform::TerminalSession::Available()) {
    std::fputs("norvcfg: the configuration editor needs a terminal on standard input and output\n",
               stderr);
    return editor::kExitNoTerminal;
  }
  std::unique_ptr<platform::TerminalSession> terminal;
  try {
    terminal = std::make_unique<platform::TerminalSession>(
        platform::TerminalOptions{.mouse = MouseWanted(line)});
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "norvcfg: %s\n", error.what());
    return editor::kExitNoTerminal;
  }
  // Every end, a fatal error and a termination signal included, leaves a
  // cleared screen behind.
  platform::AddCleanup(editor::ExitProcedure);
  return editor::EndRun(editor::RunEditor());
}
