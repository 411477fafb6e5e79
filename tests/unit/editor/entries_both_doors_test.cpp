// One entry added and one deleted through either door, on the same record:
// Ins and Del on each list screen (the memory console), and --add and
// --delete; the record saved is the same, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "config/defaults.h"
#include "config/store.h"
#include "config/table.h"
#include "editor/command_line.h"
#include "editor/list_screens.h"
#include "editor/text_commands.h"
#include "platform/keys.h"
#include "platform/memory_backend.h"
#include "tests/unit/editor/editor_fixture.h"

namespace editor_test {
namespace {

namespace key = platform::key;
using editor::NameListKind;

struct BothDoors {
  const char* name;
  std::function<void()> open;
  std::function<config::TableView(config::ConfigRecord&)> table;
  // What the record holds in its first three entries.
  std::function<void(config::ConfigRecord&, int index, const char* text)> fill;
  // The keys that add the entry on the screen, from the list.
  std::function<void(platform::MemoryKeys&)> type_entry;
  std::vector<std::string> add;  // --add's operands
  std::string list;
};

void PrintTo(const BothDoors& c, std::ostream* os) { *os << c.name; }

auto& c = config::TheConfig;

const BothDoors kLists[] = {
    {"RestrictedSites", editor::EditRestrictedSites,
     [](config::ConfigRecord& r) { return config::ViewOf(r.RestrictedSites); },
     [](config::ConfigRecord& r, int i, const char* text) { r.RestrictedSites[i - 1].Site = text; },
     [](platform::MemoryKeys& t) {
       t.Type({key::Ins, key::Enter});
       t.TypeText("wais  \r");  // stored in capitals, the blanks gone as the window closes
       t.Type({key::Down, key::Enter});
       t.TypeText("B3\r");
       t.Type({key::Esc});
     },
     {"restricted_site", "site=wais  ", "flag_override=b3"}, "restricted_site"},
    {"InfobotResponses", editor::EditInfobotResponses,
     [](config::ConfigRecord& r) { return config::ViewOf(r.InfobotResponses); },
     [](config::ConfigRecord& r, int i, const char* text) {
       r.InfobotResponses[i - 1].Trigger = text;
       r.InfobotResponses[i - 1].File = "FILE.TXT";
       r.InfobotResponses[i - 1].Action = 2;
     },
     [](platform::MemoryKeys& t) {
       t.Type({key::Ins, key::Enter});
       t.TypeText("HELP\r");
       t.Type({key::Down, key::Enter,  // Return -> Reply and forward
               key::Down, key::Enter});
       t.TypeText("help.txt   \r");
       t.Type({key::Down, key::Enter});
       t.TypeText("Help on the server\r");
       t.Type({key::Esc});
     },
     {"infobot_response", "trigger=HELP", "type=Reply and forward", "file=help.txt   ", "subject=Help on the server"},
     "infobot_response"},
    {"Tables", editor::EditTables, [](config::ConfigRecord& r) { return config::ViewOf(r.Tables); },
     [](config::ConfigRecord& r, int i, const char* text) {
       r.Tables[i - 1].Name = text;
       r.Tables[i - 1].File = "T.TXT";
     },
     [](platform::MemoryKeys& t) {
       t.Type({key::Ins, key::Enter});
       t.TypeText("LIST\r");
       t.Type({key::Down, key::Enter, key::Enter,  // Return -> Reply and forward -> Run
               key::Down, key::Enter});
       t.TypeText("LIST.EXE\r");
       t.Type({key::Esc});
     },
     {"table_definition", "table=LIST", "type=Run", "file=LIST.EXE"}, "table_definition"},
    {"ListMergers", editor::EditListMergers, [](config::ConfigRecord& r) { return config::ViewOf(r.ListMergers); },
     [](config::ConfigRecord& r, int i, const char* text) {
       r.ListMergers[i - 1].Trigger = text;
       r.ListMergers[i - 1].Basename = "BASE";
     },
     // Without a base name: the merger is disabled as its window closes.
     [](platform::MemoryKeys& t) {
       t.Type({key::Ins, key::Enter});
       t.TypeText("LIST-L\r");
       t.Type({key::Down, key::Enter,             // matched on From
               key::Down, key::Down, key::Enter,  // Outbound: Restrict
               key::Esc});
     },
     {"list_merger", "trigger=LIST-L", "on=From", "outbound=Restrict"}, "list_merger"},
    {"IgnoredAccounts", [] { editor::EditNameList(NameListKind::IgnoredAccounts); },
     [](config::ConfigRecord& r) { return config::ViewOf(r.IgnoredAccounts); },
     [](config::ConfigRecord& r, int i, const char* text) { r.IgnoredAccounts[i - 1] = text; },
     [](platform::MemoryKeys& t) {
       t.Type({key::Ins});
       t.TypeText("joe\r");
     },
     {"ignored_account", "name=joe"}, "ignored_account"},
    {"EncodedFilePermissions", [] { editor::EditNameList(NameListKind::EncodedFilePermissions); },
     [](config::ConfigRecord& r) { return config::ViewOf(r.EncodedFilePermissions); },
     [](config::ConfigRecord& r, int i, const char* text) { r.EncodedFilePermissions[i - 1] = text; },
     [](platform::MemoryKeys& t) {
       t.Type({key::Ins});
       t.TypeText("UUCP\r");
     },
     {"encoded_file_permission", "name=UUCP"}, "encoded_file_permission"},
};

class EntriesOnBothDoors : public EditorTest, public ::testing::WithParamInterface<BothDoors> {
 protected:
  // A record the editor saved: three entries in the list, and the bytes of
  // an earlier entry left in the next one, free, and in the one after it.
  config::ConfigRecord Start() const {
    config::ConfigRecord r{};
    config::ApplyDefaults(r, dir);
    r.RecordRevision = config::kCurrentRevision;
    const config::TableView table = GetParam().table(r);
    for (int i = 1; i <= table.capacity; ++i) std::memset(table.Entry(i), 0, table.entry_size);
    const char* texts[] = {"ONE", "TWO", "THREE", "OLD FOUR", "OLD FIVE"};
    for (int i = 1; i <= 5; ++i) GetParam().fill(r, i, texts[i - 1]);
    table.Entry(4)[0] = table.Entry(5)[0] = 0;
    config::RecountTables(r);
    return r;
  }

  // The record as the screen leaves it, written as a save writes it.
  std::string ByTheScreen() {
    c = Start();
    config::Loaded.LoadSnapshot = 0;
    GetParam().open();
    EXPECT_EQ(keys.Remaining(), 0u);
    config::PrepareToWrite(c);
    return std::string(reinterpret_cast<const char*>(&c), config::kRecordSize);
  }

  // The record as the command leaves it in the file.
  std::string ByTheCommand(std::vector<std::string> arguments) {
    const config::ConfigRecord start = Start();
    WriteFile("NORVANE.CFG", std::string_view(reinterpret_cast<const char*>(&start), config::kRecordSize));
    std::vector<std::string_view> line(arguments.begin(), arguments.end());
    editor::TextOutput output;
    const editor::CommandLine command = editor::ParseCommandLine(line);
    EXPECT_FALSE(command.Refused()) << command.error;
    EXPECT_EQ(editor::RunTextCommand(command, output), 0) << output.err;
    return ReadFile("NORVANE.CFG");
  }
};

// The first difference, for a failure message: a record is too long to show.
std::string FirstDifference(const std::string& a, const std::string& b) {
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i])
      return "first difference at offset " + std::to_string(i) + ": " + std::to_string(std::uint8_t(a[i])) +
             " by the screen, " + std::to_string(std::uint8_t(b[i])) + " by the command";
  return a.size() == b.size() ? "none" : "sizes " + std::to_string(a.size()) + ", " + std::to_string(b.size());
}

TEST_P(EntriesOnBothDoors, AddIsIns) {
  GetParam().type_entry(keys);
  Keys({key::Esc});
  const std::string screen = ByTheScreen();
  std::vector<std::string> add = {"--add"};
  add.insert(add.end(), GetParam().add.begin(), GetParam().add.end());
  const std::string command = ByTheCommand(add);
  EXPECT_TRUE(screen == command) << FirstDifference(screen, command);
  EXPECT_NE(screen.substr(0, 100), std::string(100, '\0'));  // a record, not nothing
  EXPECT_EQ(GetParam().table(c).Entry(4)[0] != 0, true) << "the fourth entry is the one added";
}

TEST_P(EntriesOnBothDoors, DeleteIsDel) {
  Keys({key::Down, key::Del, key::Esc});
  const std::string screen = ByTheScreen();
  const std::string command = ByTheCommand({"--delete", GetParam().list + ".2"});
  EXPECT_TRUE(screen == command) << FirstDifference(screen, command);
  const config::TableView table = GetParam().table(c);
  EXPECT_EQ(config::LeadingInUse(table), 2) << "THREE moved up to the second place";
}

INSTANTIATE_TEST_SUITE_P(Lists, EntriesOnBothDoors, ::testing::ValuesIn(kLists),
                         [](const ::testing::TestParamInfo<BothDoors>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace editor_test
