// One set of field rules through both doors: each row of (field, text
// given, text stored) goes through the text form, and is typed into that
// field on its screen on the memory console. Both must store the text the
// row gives, and leave the same record bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "config/flags.h"
#include "config/record_check.h"
#include "config/store.h"
#include "config/table.h"
#include "config/text/document.h"
#include "editor/general_screens.h"
#include "editor/grid_screens.h"
#include "editor/list_screens.h"
#include "platform/keys.h"
#include "tests/support/memory_console.h"
#include "tests/unit/config/support.h"

namespace editor {
namespace {

namespace key = platform::key;
using config::ConfigRecord;
auto& c = config::TheConfig;

// What both doors start from: an empty record but for the site address,
// from which the other addresses are completed, and a selected flag, which
// a flag made No must clear.
constexpr std::string_view kSiteAddress = "2:250/100";
ConfigRecord Start() {
  ConfigRecord r;
  std::memset(&r, 0, sizeof r);
  r.SiteAddress = kSiteAddress;
  r.SiteAkas[0] = kSiteAddress;
  r.SiteAkaCount = 1;
  r.MinHandleLength = 4, r.MaxHandleLength = 12;
  r.HandleFlagGroup = 1, r.HandleFlagMask = 1;  // A1
  return r;
}

// A text in TOML, as a basic string.
std::string Toml(const std::string& text) {
  std::string quoted = "\"";
  for (char ch : text) {
    if (ch == '"' || ch == '\\') quoted += '\\';
    quoted += ch;
  }
  return quoted + "\"";
}

class FieldRules : public testsupport::MemoryConsoleTest {
 public:
  // For the places below, which script the keys of their screens.
  using MemoryConsoleTest::Keys;
  using MemoryConsoleTest::TypeText;

  // The field's text erased, given typed and Enter: the edit as from an
  // empty field.
  void TypeInto(const std::string& given, std::size_t erase) {
    Keys({key::Enter});
    for (std::size_t i = 0; i < erase; ++i) Keys({key::Backspace});
    TypeText(given + "\r");
  }
  void Down(int times) {
    for (int i = 0; i < times; ++i) Keys({key::Down});
  }
};

// The document that gives a field a text (a TOML string), and the field's
// text in a record (a flag as its field shows it).
using Document = std::function<std::string(const std::string& toml)>;
using TextOf = std::function<std::string(const ConfigRecord& r)>;

// A field as both doors reach it.
struct Place {
  const char* name;
  Document document;
  // The keys that type given into the field on its screen, and the screen.
  std::function<void(FieldRules& test, const std::string& given)> type;
  TextOf text;
};

// A key of a form in the document; a list of bare texts whose first entry
// the text is.
Document Key(const std::string& path) {
  return [path](const std::string& toml) { return path + " = " + toml + "\n"; };
}
Document FirstOf(const std::string& path, const std::string& entries_before = "") {
  return [=](const std::string& toml) { return path + " = [" + entries_before + toml + "]\n"; };
}

std::string Text(std::string_view text) { return std::string(text); }

// A field of a form, fields down from its first: its text erased, given
// typed, and the form closed.
Place FormPlace(const char* name, Document document, std::function<void()> screen, int down, TextOf text) {
  return {name, std::move(document),
          [=](FieldRules& t, const std::string& given) {
            t.Down(down);
            t.TypeInto(given, text(c).size());
            t.Keys({key::Esc});
            screen();
          },
          text};
}
Place GeneralField(const char* name, int down, TextOf text) {
  return FormPlace(name, Key(name), EditGeneralInformation, down, std::move(text));
}
// The four paths from the top, then the update semaphores.
Place PathField(const char* name, int down, TextOf text) {
  return FormPlace(name, Key(name), EditFilePaths, down, std::move(text));
}

// A field of a list entry's edit window, reached with Ins: the fields
// before it (texts of their own, given first), then this one.
using Given = std::vector<std::pair<const char*, std::string>>;  // keys and texts
struct Window {
  const char* list;         // in the document
  std::function<void()> screen;
  Given before = {};        // the fields before, typed first
  int fields_between = 0;   // fields passed over without typing (a choice)
  // Typed after it, each on the second field below the one before: a list
  // merger's base name, which keeps its window from switching it off.
  Given after = {};
};
Place WindowField(const char* name, const char* key_name, Window w, TextOf text, bool opens_at_once = false) {
  return {name,
          [w, key_name](const std::string& toml) {
            std::string doc = std::string("[[") + w.list + "]]\n";
            for (const auto& [k, v] : w.before) doc += std::string(k) + " = " + Toml(v) + "\n";
            doc += std::string(key_name) + " = " + toml + "\n";
            for (const auto& [k, v] : w.after) doc += std::string(k) + " = " + Toml(v) + "\n";
            return doc;
          },
          [w, opens_at_once](FieldRules& t, const std::string& given) {
            t.Keys({key::Ins});
            for (const auto& field : w.before) {
              t.TypeInto(field.second, 0);
              t.Down(1);
            }
            t.Down(w.fields_between);
            if (opens_at_once)
              t.TypeText(given + "\r");
            else
              t.TypeInto(given, 0);
            for (const auto& field : w.after) {
              t.Down(2);
              t.TypeInto(field.second, 0);
            }
            if (!opens_at_once) t.Keys({key::Esc});  // the window
            t.Keys({key::Esc});                      // the list
            w.screen();
          },
          text};
}

// A remapping row's source or target, row 1.
enum class Side { Source, Target };
Place RemapField(const char* name, const char* list, Side side, std::function<void()> screen, TextOf text) {
  const bool target = side == Side::Target;
  return {name,
          [list, target](const std::string& toml) {
            return std::string(list) + " = [{from = " + (target ? "''" : toml) + ", to = " + (target ? toml : "''") +
                   "}]\n";
          },
          [target, screen](FieldRules& t, const std::string& given) {
            if (target) t.Keys({key::Right});
            t.TypeInto(given, 0);
            // The source's exit procedure opens the target, left with Esc.
            if (!target) t.Keys({key::Esc});
            t.Keys({key::Esc});
            screen();
          },
          text};
}

const Place kDomain = GeneralField("general.domain", 0, [](const ConfigRecord& r) { return Text(r.Domain.View()); });
const Place kServerName =
    GeneralField("general.server_name", 1, [](const ConfigRecord& r) { return Text(r.ServerName.View()); });
const Place kSiteAddressField =
    GeneralField("general.site_address", 2, [](const ConfigRecord& r) { return Text(r.SiteAddress.View()); });
const Place kUucpAddress =
    GeneralField("general.uucp_address", 3, [](const ConfigRecord& r) { return Text(r.UucpAddress.View()); });
const Place kUucpSecondary =
    GeneralField("general.uucp_secondary", 4, [](const ConfigRecord& r) { return Text(r.UucpSecondary.View()); });
const Place kNetmailPath =
    PathField("paths.netmail_path", 0, [](const ConfigRecord& r) { return Text(r.NetmailPath.View()); });
const Place kUserBase = PathField("paths.user_base", 1, [](const ConfigRecord& r) { return Text(r.UserBasePath.View()); });
const Place kLogFile = PathField("paths.log_file", 3, [](const ConfigRecord& r) { return Text(r.LogFile.View()); });
const Place kSemaphore = FormPlace("paths.update_semaphores.1", FirstOf("paths.update_semaphores"), EditFilePaths, 4,
                                   [](const ConfigRecord& r) { return Text(r.UpdateSemaphores[0].View()); });
// The form's first field is the second site address.
const Place kSiteAka = FormPlace("general.site_akas.2", FirstOf("general.site_akas", "'2:250/100', "), EditSiteAkas, 0,
                                 [](const ConfigRecord& r) { return Text(r.SiteAkas[1].View()); });
const Place kAddressFrom = RemapField("address_remap.1.from", "address_remap", Side::Source, EditAddressRemaps,
                                      [](const ConfigRecord& r) { return Text(r.AddressRemaps[0].From.View()); });
const Place kAddressTo = RemapField("address_remap.1.to", "address_remap", Side::Target, EditAddressRemaps,
                                    [](const ConfigRecord& r) { return Text(r.AddressRemaps[0].To.View()); });
const Place kMailboxFrom = RemapField("mailbox_remap.1.from", "mailbox_remap", Side::Source, EditMailboxRemaps,
                                      [](const ConfigRecord& r) { return Text(r.MailboxRemaps[0].From.View()); });
const Place kMailboxTo = RemapField("mailbox_remap.1.to", "mailbox_remap", Side::Target, EditMailboxRemaps,
                                    [](const ConfigRecord& r) { return Text(r.MailboxRemaps[0].To.View()); });
const Place kSelectedFlag =
    FormPlace("userid.selected_flag", Key("userid.selected_flag"), EditCustomUseridOptions, 0,
              [](const ConfigRecord& r) { return config::FlagFieldText(r.HandleFlagGroup, r.HandleFlagMask); });
const Place kBadHandle = FormPlace("userid.bad_handles.1", FirstOf("userid.bad_handles"), EditCustomUseridOptions, 3,
                                   [](const ConfigRecord& r) { return Text(r.BadHandles[0].View()); });

const Window kRestrictedSite{"restricted_site", EditRestrictedSites};
const Window kRestrictedSiteNamed{"restricted_site", EditRestrictedSites, {{"site", "SITE"}}};
const Place kSite = WindowField("restricted_site.1.site", "site", kRestrictedSite,
                                [](const ConfigRecord& r) { return Text(r.RestrictedSites[0].Site.View()); });
const Place kFlagOverride = {
    "restricted_site.1.flag_override",
    WindowField("", "flag_override", kRestrictedSiteNamed, {}).document,
    [](FieldRules& t, const std::string& given) {
      t.Keys({key::Ins});
      t.TypeInto("SITE", 0);
      t.Down(1);
      t.TypeInto(given, 2);  // "No"
      t.Keys({key::Esc, key::Esc});
      EditRestrictedSites();
    },
    [](const ConfigRecord& r) {
      return config::FlagFieldText(r.RestrictedSites[0].FlagGroup, r.RestrictedSites[0].FlagMask);
    }};
const Window kInfobot{"infobot_response", EditInfobotResponses};
const Window kInfobotTriggered{"infobot_response", EditInfobotResponses, {{"trigger", "HELP"}}, 1};
const Window kInfobotWithFile{"infobot_response", EditInfobotResponses, {{"trigger", "HELP"}}, 2};
const Place kTrigger = WindowField("infobot_response.1.trigger", "trigger", kInfobot,
                                   [](const ConfigRecord& r) { return Text(r.InfobotResponses[0].Trigger.View()); });
const Place kInfobotFile = WindowField("infobot_response.1.file", "file", kInfobotTriggered,
                                       [](const ConfigRecord& r) { return Text(r.InfobotResponses[0].File.View()); });
const Place kSubject = WindowField("infobot_response.1.subject", "subject", kInfobotWithFile,
                                   [](const ConfigRecord& r) { return Text(r.InfobotResponses[0].Subject.View()); });
const Window kTables{"table_definition", EditTables};
const Window kTablesNamed{"table_definition", EditTables, {{"table", "LIST"}}, 1};
const Place kTableName = WindowField("table_definition.1.table", "table", kTables,
                                     [](const ConfigRecord& r) { return Text(r.Tables[0].Name.View()); });
const Place kTableFile = WindowField("table_definition.1.file", "file", kTablesNamed,
                                     [](const ConfigRecord& r) { return Text(r.Tables[0].File.View()); });
const Window kMergers{"list_merger", EditListMergers, {}, 0, {{"basename", "BASE"}}};
const Window kMergersTriggered{"list_merger", EditListMergers, {{"trigger", "LIST"}}, 1};
const Place kMergerTrigger = WindowField("list_merger.1.trigger", "trigger", kMergers,
                                         [](const ConfigRecord& r) { return Text(r.ListMergers[0].Trigger.View()); });
const Place kBasename = WindowField("list_merger.1.basename", "basename", kMergersTriggered,
                                    [](const ConfigRecord& r) { return Text(r.ListMergers[0].Basename.View()); });
const Window kIgnored{"ignored_account", [] { EditNameList(NameListKind::IgnoredAccounts); }};
const Place kIgnoredAccount = WindowField(
    "ignored_account.1.name", "name", kIgnored, [](const ConfigRecord& r) { return Text(r.IgnoredAccounts[0].View()); },
    /*opens_at_once=*/true);

struct Row {
  const Place& place;
  std::string given, stored;
};

void PrintTo(const Row& row, std::ostream* os) { *os << row.place.name << " '" << row.given << "'"; }

class BothDoors : public FieldRules, public ::testing::WithParamInterface<Row> {};

TEST_P(BothDoors, StoreTheSameText) {
  const Row& row = GetParam();

  ConfigRecord by_text = Start();
  std::vector<config::text::StoredOtherwise> told;
  const std::string document = row.place.document(Toml(row.given));
  const auto refused = config::text::ImportDocument(document, by_text, &told);
  ASSERT_TRUE(refused.empty()) << document;
  EXPECT_EQ(row.place.text(by_text), row.stored) << "through the text form";
  if (row.stored == row.given) {
    EXPECT_TRUE(told.empty()) << told.front().key;
  } else {
    ASSERT_EQ(told.size(), 1u) << document;
    EXPECT_EQ(told[0].key, row.place.name);
    EXPECT_EQ(told[0].stored, row.stored);
  }

  c = Start();
  row.place.type(*this, row.given);
  EXPECT_EQ(keys.Remaining(), 0u) << "every key was read";
  EXPECT_EQ(row.place.text(c), row.stored) << "typed on its screen";

  // The bytes a save writes: the list screens leave the counts to it.
  config::RecountTables(by_text);
  config::RecountTables(c);
  EXPECT_TRUE(config::testing::SameRecord(c, by_text));
}

const std::string kLongPath = "C:\\" + std::string(77, 'A');  // 80 characters, the field's capacity
// Texts past their fields: the edit takes as many characters as the field
// holds and ignores the rest.
const std::string kFullDomain = "fido." + std::string(38, 'x');  // 43
const std::string kFullTrigger = "HELP" + std::string(31, 'X');  // 35

INSTANTIATE_TEST_SUITE_P(
    Table, BothDoors,
    ::testing::Values(
        // Edit kind 3: letters lowered.
        Row{kDomain, "FIDO.Example.NET", "fido.example.net"},
        // Edit kind 1: every character; blanks at either end stay.
        Row{kServerName, " Mail Daemon ", " Mail Daemon "},
        Row{kSubject, "Help on the Server", "Help on the Server"},
        // Edit kind 14 and NormaliseAddress; the site address completes the
        // others, itself, and becomes the first site address.
        Row{kSiteAddressField, "2:280/777", "2:280/777"},
        Row{kSiteAddressField, "2:280/777 hub", "2:280/777"},
        Row{kSiteAddressField, "5", "1:1/5"},
        Row{kUucpAddress, "5", "2:250/5"},
        Row{kUucpAddress, ".1", "2:250/100.1"},
        Row{kUucpAddress, "2:250/100.0", "2:250/100"},
        Row{kUucpAddress, "2::250//100", "2:250/100"},
        Row{kUucpAddress, ".12345678901234", "2:250/100.1234567890123"},  // cut to 23
        Row{kUucpSecondary, "2:280", "2:250/2:280"},
        Row{kUucpSecondary, "2:280/2:280", "2:280/2280"},
        Row{kUucpSecondary, "hub", ""},
        Row{kSiteAka, "7/3", "2:7/3"},
        Row{kAddressFrom, ".1", "2:250/100.1"},
        Row{kAddressTo, "5", "2:250/5"},
        // Edit kind 10: DOS path characters, raised, a closing "\".
        Row{kNetmailPath, "m:\\fd\\netmail", "M:\\FD\\NETMAIL\\"},
        Row{kNetmailPath, "c:/fido", "C:FIDO\\"},
        Row{kNetmailPath, kLongPath, kLongPath},  // the "\" is cut at the capacity
        // Edit kind 11: raised up to the first blank, some characters not taken.
        Row{kUserBase, "c:\\ra\\users.bbs /x", "C:\\RA\\USERS.BBS /x"},
        Row{kUserBase, "c:\\ra\\{users}.bbs", "C:\\RA\\USERS.BBS"},
        Row{kLogFile, "/srv/norvane/norvane.log", "/SRV/NORVANE/NORVANE.LOG"},
        Row{kSemaphore, "m:\\fd\\rescan.now", "M:\\FD\\RESCAN.NOW"},
        Row{kInfobotFile, "help.txt /a", "HELP.TXT /a"},
        Row{kTableFile, "c:\\bin\\list.exe Args", "C:\\BIN\\LIST.EXE Args"},
        Row{kBasename, "c:\\base x", "C:\\BASE x"},
        // Edit kind 4: raised; no blank at the start, none at the end.
        Row{kMailboxFrom, " root ", "ROOT"},
        Row{kMailboxTo, "sysop", "SYSOP"},
        Row{kBadHandle, "mail-daemon", "MAIL-DAEMON"},
        Row{kSite, "listserv", "LISTSERV"},
        Row{kTableName, "list", "LIST"},
        Row{kMergerTrigger, "listname", "LISTNAME"},
        Row{kIgnoredAccount, "mailer-daemon", "MAILER-DAEMON"},
        // CutAtSign.
        Row{kTrigger, "help@board.example", "HELP"},
        // Past the field's capacity: cut where the edit stops taking
        // characters, before the exit procedure runs.
        Row{kDomain, "FIDO." + std::string(45, 'X'), kFullDomain},
        Row{kServerName, std::string(30, 'n'), std::string(25, 'n')},
        Row{kUucpAddress, "2:250/100.123456789012345678", "2:250/100.1234567890123"},
        Row{kNetmailPath, "c:\\" + std::string(90, 'a'), kLongPath},
        Row{kUserBase, "c:\\ra\\users.bbs /" + std::string(70, 'x'),
            "C:\\RA\\USERS.BBS /" + std::string(63, 'x')},
        Row{kSemaphore, std::string(300, 's'), std::string(80, 'S')},
        Row{kSite, std::string(40, 'l'), std::string(35, 'L')},
        Row{kBadHandle, std::string(21, 'h'), std::string(20, 'H')},
        Row{kIgnoredAccount, std::string(36, 'm'), std::string(35, 'M')},
        Row{kTrigger, "help" + std::string(31, 'x') + "@board.example", kFullTrigger},  // the "@" is never typed
        Row{kSubject, std::string(80, 'S'), std::string(35, 'S')},
        // NormaliseFlagField, after edit kind 4 and two characters; what is
        // no flag is No.
        Row{kSelectedFlag, "b3", "B3"},
        Row{kSelectedFlag, "d8 and more", "D8"},
        Row{kSelectedFlag, "E9", "No"},
        Row{kSelectedFlag, "a9", "No"},
        Row{kFlagOverride, "c2", "C2"},
        Row{kFlagOverride, "E9", "No"}),
    [](const ::testing::TestParamInfo<Row>& info) { return "Row" + std::to_string(info.index); });

TEST_F(FieldRules, TheSiteAddressSetsTheFirstSiteAddressThroughBothDoors) {
  ConfigRecord by_text = Start();
  by_text.SiteAkas[1] = "2:250/200";
  const ConfigRecord start = by_text;
  ASSERT_TRUE(config::text::ImportDocument("general.site_address = '2:280/777'\n", by_text).empty());
  EXPECT_EQ(by_text.SiteAkas[0].View(), "2:280/777");
  EXPECT_EQ(by_text.SiteAkas[1].View(), "2:250/200");

  c = start;
  Down(2);
  TypeInto("2:280/777", kSiteAddress.size());
  Keys({key::Esc});
  EditGeneralInformation();
  EXPECT_TRUE(config::testing::SameRecord(c, by_text));
}

TEST_F(FieldRules, WhatTheCheckSaysTheEditorMakesOfAnAddressIsWhatItsScreenStores) {
  for (const char* held : {"2:280/2:280", "5", "2:250/7 hub", "2:250/", "7/3"}) {
    SCOPED_TRACE(held);
    ConfigRecord r = Start();
    r.UucpSecondary = held;
    const std::vector<config::RecordProblem> problems = config::CheckRecord(r);
    ASSERT_EQ(problems.size(), 1u) << problems.back().where;  // the address alone
    EXPECT_EQ(problems[0].where, "general.uucp_secondary");

    c = Start();
    Down(4);
    TypeInto(held, 0);
    Keys({key::Esc});
    EditGeneralInformation();
    EXPECT_EQ(problems[0].text, c.UucpSecondary.View());
  }
}

}  // namespace
}  // namespace editor
