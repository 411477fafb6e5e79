// Every field of the record that the editor is meant to change can be
// reached from the menus: each menu item is opened as the operator would
// (a new entry started in every list), every form field defined on the way
// is noted, and the record's field table is checked against them.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/record_fields.h"
#include "config/store.h"
#include "editor/app.h"
#include "editor/field_checks.h"
#include "kit/forms.h"
#include "platform/keys.h"
#include "tests/unit/editor/editor_fixture.h"

namespace editor_test {
namespace {

namespace key = platform::key;

struct Binding {
  std::size_t offset;  // in the record; past its end for a working text
  std::size_t size;
  kit::ExitProc exit_proc;
};
using Form = std::vector<Binding>;

// What each menu item opens, and the keys that work it: a form is closed at
// once; a list gets Ins, so that its entry window opens, which Esc closes
// (a name's window is its one field), and Esc leaves the list.
enum class Opens { Form, List, Box };
constexpr Opens kMainItems[] = {Opens::Form, Opens::Form, Opens::Form, Opens::List, Opens::List};
constexpr Opens kAdvancedItems[] = {Opens::Form, Opens::List, Opens::List, Opens::Form, Opens::Form,
                                    Opens::List, Opens::List, Opens::Form, Opens::Form};

class Coverage : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    previous_ = kit::SetDefObserver([this](int number, const kit::FieldRef& value, kit::ExitProc exit) {
      if (number == 1) forms.emplace_back();
      const auto* record = reinterpret_cast<const std::uint8_t*>(&config::TheConfig);
      const std::size_t offset = static_cast<std::size_t>(value.Address() - record);
      const bool inside = value.Address() >= record && offset < config::kRecordSize;
      forms.back().push_back({inside ? offset : config::kRecordSize, value.Size(), exit});
    });
  }
  void TearDown() override {
    kit::SetDefObserver(std::move(previous_));
    EditorTest::TearDown();
  }

  void Work(Opens opens) {
    switch (opens) {
      case Opens::Form: Keys({key::Enter, key::Esc}); break;
      case Opens::List: Keys({key::Enter, key::Ins, key::Esc, key::Esc}); break;
      case Opens::Box: Keys({key::Enter, key::Esc}); break;
    }
  }
  // Opens every item of the main menu and of the advanced menu in turn,
  // then leaves without saving. The configuration is an empty keyword text:
  // every list is empty, so Ins starts its first entry.
  void VisitEveryMenuItem() {
    WriteFile("NORVANE.CFG", "");
    KeyAfterNotices(key::Home);
    for (std::size_t item = 0; item < std::size(kMainItems); ++item) {
      Keys({key::Home});
      for (std::size_t down = 0; down < item; ++down) Keys({key::Down});
      Work(kMainItems[item]);
    }
    Keys({key::Home, key::Down, key::Down, key::Down, key::Down, key::Down, key::Enter});
    for (std::size_t item = 0; item < std::size(kAdvancedItems); ++item) {
      Keys({key::Home});
      for (std::size_t down = 0; down < item; ++down) Keys({key::Down});
      Work(kAdvancedItems[item]);
    }
    Keys({key::Esc, key::Esc, platform::key::OfChar('N')});
    editor::RunSession();
    ASSERT_EQ(keys.Remaining(), 0u);
  }

  bool Bound(std::size_t offset, std::size_t size) const {
    for (const Form& form : forms)
      for (const Binding& b : form)
        if (b.offset == offset && b.size == size) return true;
    return false;
  }

  std::vector<Form> forms;

 private:
  kit::DefObserver previous_;
};

// What the screens show of the record, beyond the kinds of its fields.
// No screen changes reserved bytes, count bytes or the revision. A list
// screen edits one entry at a time, in the same window for every entry:
// entry 1 stands for them all. A form shows these entries of its table: of
// the site addresses, entry 1 mirrors the site address and is not shown; of
// the bad handles, entries 23 to 25 are shown nowhere.
constexpr std::string_view kEditedNowhere[] = {"RecordRevision"};
struct ShownEntries {
  std::string_view table;
  int first, last;
};
constexpr ShownEntries kFormTables[] = {
    {"UpdateSemaphores", 1, 5}, {"SiteAkas", 2, 10},      {"AddressRemaps", 1, 10},
    {"BadHandles", 1, 22},      {"MailboxRemaps", 1, 15},
};
// A flag pair is edited through a flag text (B3 or No) on the form that
// also binds its companion.
struct FlagCompanion {
  std::string_view flag, companion;
};
constexpr FlagCompanion kFlagCompanions[] = {
    {"HandleFlag", "MinHandleLength"},
    {"RestrictedSites.Flag", "RestrictedSites.Site"},
};

bool EditedOnAScreen(const config::RecordField& field) {
  if (field.kind == config::ValueKind::Reserved || field.kind == config::ValueKind::Count) return false;
  return std::find(std::begin(kEditedNowhere), std::end(kEditedNowhere), field.name) ==
         std::end(kEditedNowhere);
}

ShownEntries EntriesShown(const config::RecordField& field) {
  if (!field.table) return {field.name, 1, 1};
  for (const ShownEntries& shown : kFormTables)
    if (shown.table == field.table->name) return shown;
  return {field.table->name, 1, 1};
}

const config::RecordField* FieldNamed(std::string_view name) {
  for (const config::RecordField& field : config::RecordFields())
    if (field.name == name) return &field;
  return nullptr;
}

std::string_view CompanionOf(const config::RecordField& flag) {
  for (const FlagCompanion& pair : kFlagCompanions)
    if (pair.flag == flag.name) return pair.companion;
  return {};
}

TEST_F(Coverage, EveryEditedFieldOfTheRecordHasAFieldOnAScreenAndNothingElseHas) {
  VisitEveryMenuItem();
  ASSERT_FALSE(forms.empty());
  std::set<std::pair<std::size_t, std::size_t>> meant;  // offset and size of every edited value
  for (const config::RecordField& field : config::RecordFields()) {
    if (!EditedOnAScreen(field)) continue;
    const ShownEntries shown = EntriesShown(field);
    for (int entry = shown.first; entry <= shown.last; ++entry) {
      const std::size_t offset = field.offset + (entry - 1) * (field.table ? field.table->stride : 0);
      const std::string name = std::string(field.name) + " entry " + std::to_string(entry);
      if (field.kind != config::ValueKind::FlagPair) {
        meant.insert({offset, field.size});
        EXPECT_TRUE(Bound(offset, field.size)) << name << " is edited on no screen";
        continue;
      }
      const config::RecordField* companion = FieldNamed(CompanionOf(field));
      ASSERT_NE(companion, nullptr) << name << " has no companion";
      const bool found = std::any_of(forms.begin(), forms.end(), [&](const Form& form) {
        const auto has = [&](auto test) { return std::any_of(form.begin(), form.end(), test); };
        return has([&](const Binding& b) { return b.offset == companion->offset; }) &&
               has([](const Binding& b) { return b.exit_proc == editor::NormaliseFlagField; });
      });
      EXPECT_TRUE(found) << name << " has no flag field beside " << companion->name;
    }
  }
  // No screen binds what is not meant to be edited: reserved bytes, count
  // bytes, the revision, the first site address, the last bad handles.
  for (const Form& form : forms) {
    for (const Binding& b : form) {
      if (b.offset < config::kRecordSize) {
        EXPECT_EQ(meant.count({b.offset, b.size}), 1u) << "a field bound at offset " << b.offset;
      }
    }
  }
}

}  // namespace
}  // namespace editor_test
