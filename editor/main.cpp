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

#include "config/gateway_directory.h"
#include "config/store.h"
#include "editor/app.h"
#include "editor/command_line.h"
#include "editor/edit_command.h"
#include "editor/session.h"
#include "editor/store_messages.h"
#include "editor/text_commands.h"
#include "editor/version_and_exit_codes.h"
#include "platform/exit.h"
#include "platform/fd_io.h"
#include "platform/terminal.h"

namespace {

void PrintVersion() {
  std::printf("norvcfg (Norvane Setup) %.*s\n", static_cast<int>(editor::ProgramVersion.size()),
              editor::ProgramVersion.data());
}

// A usage error ends the program before anything is opened: what was
// wrong, what was probably meant, and the usage lines.
int RefuseUsage(const std::string& error, const std::string& hint = {}) {
  std::fprintf(stderr, "norvcfg: %s\n", error.c_str());
  if (!hint.empty()) std::fprintf(stderr, "norvcfg: %s\n", hint.c_str());
  std::fprintf(stderr, "\n%s", editor::ShortUsage().c_str());
  return editor::kExitUsage;
}

// The directory --help names: the one in use, or as named when it cannot
// be used (which the commands refuse).
std::string DirectoryToShow(const config::DirectoryChoice& choice) {
  if (choice.by == config::DirectoryNamedBy::Program) return choice.named;
  if (const config::GatewayDirectory checked = config::CheckGatewayDirectory(choice.named)) return checked.path;
  return choice.named.ends_with('/') ? choice.named : choice.named + "/";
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
  if (line.Refused()) return RefuseUsage(line.error, line.hint);
  const config::DirectoryChoice choice = config::ChooseGatewayDirectory(line.switches.directory);
  if (line.command == editor::Command::Help) {
    std::fputs(editor::Usage(choice.by, DirectoryToShow(choice)).c_str(), stdout);
    return editor::kExitNormal;
  }
  if (line.command == editor::Command::Version) {
    PrintVersion();
    return editor::kExitNormal;
  }
  if (!editor::UsesGatewayDirectory(line.command)) return RunTextCommand(line);

  std::string directory = choice.named;
  if (choice.by != config::DirectoryNamedBy::Program) {
    const config::GatewayDirectory checked = config::CheckGatewayDirectory(choice.named);
    if (!checked) return RefuseUsage(editor::DirectoryRefusalText(choice, checked));
    directory = checked.path;
  }
  // A CONFIG= value with a directory in it would be taken as a missing
  // file, and every edit would end in a save that cannot succeed.
  config::ResolveConfigPath(line.config_argument, directory);
  if (!line.config_argument.empty() && !config::ConfigFileNameIsPlain()) {
    const std::string_view value = *config::ConfigValue(line.config_argument);
    return RefuseUsage("CONFIG= takes a file name in the gateway directory (" + directory + "), not \"" +
                       std::string(value) + "\"");
  }
  if (editor::IsTextCommand(line.command)) return RunTextCommand(line);
  if (line.command == editor::Command::EditDocument) return editor::RunEditCommandOnTerminal();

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
