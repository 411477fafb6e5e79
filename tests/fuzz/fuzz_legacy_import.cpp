// Any bytes as the keyword text under the configuration path, read through
// the text file layer (line ends, byte order mark, Ctrl-Z, long lines) into
// a new record: nothing may crash, the counts must match the entries the
// lines added, and no line end may end up inside a value.
#include <cstdint>
#include <cstring>
#include <string_view>

#include "config/legacy_import.h"
#include "config/record.h"
#include "config/store.h"
#include "config/table.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using config::TheConfig;
  config::ConfigDirectory = fuzz::ScratchDirectory();
  config::ConfigFileName = "NORVANE.CFG";
  fuzz::WriteFile(fuzz::ScratchDirectory() + "NORVANE.CFG", fuzz::AsText(data, size));
  config::ImportLegacyText();

  config::ConfigRecord recounted = TheConfig;
  config::RecountTables(recounted);
  fuzz::Check(std::memcmp(&recounted, &TheConfig, sizeof recounted) == 0, "exact counts");
  fuzz::Check(TheConfig.MaxHandleLength <= 20 && TheConfig.MinHandleLength >= 1,
              "corrected handle lengths");
  for (std::string_view value :
       {TheConfig.UucpAddress.View(), TheConfig.UucpSecondary.View(), TheConfig.SiteAddress.View(),
        TheConfig.Domain.View(), TheConfig.ServerName.View(), TheConfig.NetmailPath.View(),
        TheConfig.MessageBasePath.View(), TheConfig.LogFile.View(), TheConfig.UserBasePath.View()})
    fuzz::Check(value.find_first_of("\r\n\x1A") == std::string_view::npos, "no line end in a value");
  return 0;
}
