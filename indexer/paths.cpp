// Where kestrel reads and writes: the arguments as host paths, the fixed
// names looked up ignoring case.
#include "indexer/kestrel.h"
#include "base/text.h"
#include "platform/dos_file.h"

namespace kestrel {
namespace {

constexpr std::string_view kInputName = "USERS.IDX";

// The last part of a path, after its last "/".
std::string_view LastPart(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// ASCII case ignored: a host name, not a DOS one.
bool IsInputName(std::string_view name) {
  if (name.size() != kInputName.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (base::AsciiUpper(static_cast<std::uint8_t>(name[i])) != kInputName[i]) return false;
  return true;
}

// The usage asks for <path_to_USERS.IDX>: a sysop may well name the file,
// in any case, as the directory form finds it.
std::string InputPath(std::string_view argument) {
  const std::string path = base::TrimStr(argument);
  const platform::FileAttributes given = platform::GetAttributes(path);
  if (given.regular) return path;
  if (const std::string_view name = LastPart(path); !given.directory && IsInputName(name))
    return platform::ResolveFixedName(path.substr(0, path.size() - name.size()),
                                      std::string(kInputName));
  return platform::ResolveFixedName(HostDirectory(argument), std::string(kInputName));
}

}  // namespace

std::string HostDirectory(std::string_view argument) {
  std::string directory(argument);
  return base::AddSlash(directory);
}

Paths MakePaths(std::string_view input_argument, std::string_view output_directory) {
  return Paths{InputPath(input_argument),
               platform::ResolveFixedName(HostDirectory(output_directory), "USERSIDX.BBS")};
}

}  // namespace kestrel
