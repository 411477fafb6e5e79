// Where kestrel reads and writes: the arguments as host paths, the fixed
// names looked up ignoring case.
#include "indexer/kestrel.h"
#include "kit/text.h"
#include "platform/dos_file.h"

namespace kestrel {

std::string HostDirectory(std::string_view argument) {
  std::string directory(argument);
  return kit::AddSlash(directory);
}

Paths MakePaths(std::string_view input_argument, std::string_view output_directory) {
  // The usage asks for <path_to_USERS.IDX>: a sysop may well name the file.
  std::string input = kit::TrimStr(input_argument);
  if (!platform::GetAttributes(input).regular)
    input = platform::ResolveFixedName(HostDirectory(input_argument), "USERS.IDX");
  return Paths{input, platform::ResolveFixedName(HostDirectory(output_directory), "USERSIDX.BBS")};
}

}  // namespace kestrel
