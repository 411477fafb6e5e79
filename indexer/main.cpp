// kestrel <USERS.IDX or its directory> <directory for USERSIDX.BBS>
#include <signal.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "indexer/kestrel.h"

int main(int argc, char** argv) {
  // A reader of the output that goes away (kestrel | head) must not cost
  // the index: the lines are then dropped and the run goes on.
  signal(SIGPIPE, SIG_IGN);
  // A file-size limit fails the write (EFBIG), which keeps the previous
  // index, rather than ending the program half-way.
  signal(SIGXFSZ, SIG_IGN);
  kestrel::Console out(STDOUT_FILENO, isatty(STDOUT_FILENO) == 1);
  kestrel::Console err(STDERR_FILENO, false);
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  kestrel::IndexOptions options;
  // This process ends right after the run: the replaced index is freed by
  // a process of its own.
  options.free_previous_in_background = true;
  const int code = kestrel::Run(arguments, out, err, options);
  out.Flush();
  err.Flush();
  return code;
}
