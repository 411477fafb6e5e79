// The CONFIG= value of norvcfg's first argument: what it is, and whether the
// name it gives is a file that the editor will be able to save.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "config/store.h"
#include "tests/unit/config/store_fixture.h"

namespace config {
namespace {

using testing::StoreTest;

TEST(ConfigValue, IsTheTextAfterConfigAsTyped) {
  struct Case {
    std::string_view argument;
    std::optional<std::string_view> value;
  };
  const Case cases[] = {
      {"/config=test.cfg", "test.cfg"},
      {"-CoNfIg=/etc/norvane.cfg", "/etc/norvane.cfg"},
      {"-config=", ""},
      {"CONFIG=TEST.CFG", std::nullopt},  // the first character is the prefix
      {"--help", std::nullopt},
      {"-config", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ConfigValue(c.argument), c.value) << c.argument;
}

TEST_F(StoreTest, ConfigFileNameMustNameAFileInTheConfigurationDirectory) {
  std::filesystem::create_directory(PathOf("ARCHIVE"));
  WriteFile("OLD.CFG", "");
  struct Case {
    std::string_view argument;
    bool plain;
  };
  const Case cases[] = {
      {"-config=test.cfg", true},                 // a new file
      {"-config=old.cfg", true},                  // an existing one
      {"", true},                                 // NORVANE.CFG
      {"-config=/etc/norvane.cfg", false},        // another directory
      {"-config=sub/norvane.cfg", false},
      {"-config=C:\\NORVANE\\NORVANE.CFG", false},  // a DOS path
      {"-config=archive", false},                 // a directory of that name
      {"-config=", false},                        // the directory itself
      {"-config=.", false},
      {"-config=..", false},
  };
  for (const Case& c : cases) {
    ResolveConfigPath(c.argument);
    ConfigDirectory = PathOf("");
    EXPECT_EQ(ConfigFileNameIsPlain(), c.plain) << c.argument;
  }
}

}  // namespace
}  // namespace config
