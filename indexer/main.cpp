// kestrel <directory of USERS.IDX> <directory for USERSIDX.BBS>
#include <signal.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "indexer/kestrel.h"

int main(int argc, char** argv) {
  // A reader of the output that goes away (kestrel | head) must not cost
  // the index: the lines are then dropped and the run goes on.
  signal(SIGPIPE, SIG_IGN);
  kestrel::Console out(STDOUT_FILENO, isatty(STDOUT_FILENO) == 1);
  kestrel::Console err(STDERR_FILENO, false);
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  const int code = kestrel::Run(arguments, out, err);
  out.Flush();
  err.Flush();
  return code;
}
