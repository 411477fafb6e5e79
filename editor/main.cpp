// norvcfg: the Norvane configuration editor on a terminal.
#include <cstdio>
#include <memory>
#include <stdexcept>

#include "editor/app.h"
#include "platform/exit.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
  if (!platform::TerminalSession::Available()) {
    std::fputs("norvcfg: the configuration editor needs a terminal on standard input and output\n",
               stderr);
    return editor::kExitNoTerminal;
  }
  std::unique_ptr<platform::TerminalSession> terminal;
  try {
    terminal = std::make_unique<platform::TerminalSession>();
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "norvcfg: %s\n", error.what());
    return editor::kExitNoTerminal;
  }
  // Every end, a fatal error and a termination signal included, leaves a
  // cleared screen behind.
  platform::AddCleanup(editor::ExitProcedure);
  const int code = editor::RunEditor(argc > 1 ? argv[1] : "");
  if (code == editor::kExitNotSaved)
    platform::Terminate(code, "norvcfg: the changes were not saved: " + editor::NotSavedReason());
  return code;
}
