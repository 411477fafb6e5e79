// Any bytes as the command-line arguments of both programs (split at NUL
// bytes): norvcfg's CONFIG= argument, its refusal of names that are not a
// file name, and the paths made from it; kestrel's
// two directory arguments and the paths made from them. Nothing may crash,
// and every path must be what its program will open.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/store.h"
#include "fuzz_support.h"
#include "indexer/kestrel.h"
#include "base/files.h"
#include "base/text.h"

namespace {

bool EndsWithIgnoringCase(const std::string& text, std::string_view end) {
  return text.size() >= end.size() &&
         base::UpperStr(text.substr(text.size() - end.size())) == base::UpperStr(end);
}

bool IsLowerAscii(char c) { return c >= 'a' && c <= 'z'; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> arguments(1);
  for (char c : fuzz::AsText(data, size)) {
    if (c == '\0')
      arguments.emplace_back();
    else
      arguments.back() += c;
  }
  arguments.resize(3);

  config::ResolveConfigPath(arguments[0]);
  fuzz::Check(config::ConfigDirectory == base::ProgramDir(), "the configuration lies beside the program");
  fuzz::Check(config::ConfigFileName.size() <= 80, "a file name of at most 80 characters");
  for (char c : config::ConfigFileName) fuzz::Check(!IsLowerAscii(c), "the file name in upper case");
  const std::string path = config::ConfigPath();
  fuzz::Check(path.starts_with(config::ConfigDirectory), "the path is in the directory");
  // The editor starts only on a plain name, which cannot leave the directory.
  const bool has_separator = config::ConfigFileName.find_first_of("/\\") != std::string::npos;
  if (config::ConfigFileNameIsPlain()) {
    fuzz::Check(!has_separator, "a name with a separator is refused");
    fuzz::Check(config::ConfigValue(arguments[0]).has_value() || config::ConfigFileName == "NORVANE.CFG",
                "without CONFIG= the name is NORVANE.CFG");
    fuzz::Check(path.find('/', config::ConfigDirectory.size()) == std::string::npos,
                "a plain name stays in the directory");
  }
  const std::string backup = config::BackupPath();
  fuzz::Check(backup != path, "the backup is never the file itself");
  fuzz::Check(EndsWithIgnoringCase(backup, ".BAK"), "the backup's extension");

  for (const std::string& argument : {arguments[1], arguments[2]}) {
    const std::string directory = kestrel::HostDirectory(argument);
    fuzz::Check(!directory.empty() && directory.back() == '/', "a directory ends in /");
  }
  const kestrel::Paths paths = kestrel::MakePaths(arguments[1], arguments[2]);
  fuzz::Check(EndsWithIgnoringCase(paths.input, "/USERS.IDX"), "the input index");
  fuzz::Check(EndsWithIgnoringCase(paths.output, "/USERSIDX.BBS"), "the output index");
  return 0;
}
