#include "config/rescue_copy.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/files.h"
#include "base/text.h"
#include "config/config_path.h"
#include "config/table.h"
#include "platform/dos_file.h"

namespace config {
namespace {

constexpr std::string_view kRescueExtension = ".save";

// The name of a rescue copy before its number.
std::string FirstRescueName() { return RescueName(PathFileName(ConfigFileName), 0); }

// Where a rescue copy may go, in the order tried: beside the
// configuration, then $HOME; each ends in "/".
std::vector<std::string> RescueDirectories() {
  std::vector<std::string> directories = {PathDirectory(ConfigPath())};
  if (const char* home = std::getenv("HOME"); home && *home) {
    std::string in_home = home;
    directories.push_back(base::AddSlash(in_home));
  }
  return directories;
}

// Writes the record as a new private file under the first free rescue name
// in directory; path tells the name taken, or the last one tried.
int WriteRescueIn(const ConfigRecord& record, const std::string& directory, std::string& path) {
  const int taken = platform::IoResultFromErrno(EEXIST);
  const std::string name = PathFileName(ConfigFileName);
  int result = taken;
  for (int n = 0; n < kRescueNames && result == taken; ++n) {
    path = directory + RescueName(name, n);
    struct stat there {};
    if (lstat(path.c_str(), &there) == 0) continue;
    // Taken between the look and the close, the name is passed over too.
    platform::DosFile file;
    result = file.Open(path, platform::OpenKind::CreatePrivate, base::ShareReadWriteDenyNone);
    if (result == platform::kIoOk) result = file.Write(&record, kRecordSize);
    if (result == platform::kIoOk) result = file.Close();
  }
  return result;
}

}  // namespace

std::string RescueName(const std::string& file_name, int n) {
  std::string name = file_name + std::string(kRescueExtension);
  if (n > 0) name += "." + std::to_string(n);
  return name;
}

bool WriteRescueCopy(ConfigRecord& record, const Notify& notify) {
  RecountTables(record);
  std::string path;
  int result = platform::kIoOk;
  for (const std::string& directory : RescueDirectories()) {
    result = WriteRescueIn(record, directory, path);
    if (result == platform::kIoOk) {
      if (notify) notify({Event::RescueWritten, path});
      return true;
    }
  }
  if (notify) notify({Event::RescueFailed, path, platform::ErrnoFromIoResult(result)});
  return false;
}

void RemoveStaleRescueTempFiles() {
  for (const std::string& directory : RescueDirectories())
    platform::RemoveStaleTempFilesOfNumbered(directory + FirstRescueName());
}

}  // namespace config
