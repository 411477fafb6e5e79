// Every field of the record that the editor is meant to change can be
// reached from the menus: each menu item is opened as the operator would
// (a new entry started in every list), every form field defined on the way
// is noted, and the record's field table is checked against them. The
// document of the text form is checked against the same screens.
#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.h"
#include "config/document_layout.h"
#include "config/record_fields.h"
#include "config/store.h"
#include "editor/app.h"
#include "editor/field_checks.h"
#include "kit/forms.h"
#include "kit/screen.h"
#include "platform/keys.h"
#include "tests/unit/editor/editor_fixture.h"

namespace editor_test {
namespace {

namespace key = platform::key;

struct Binding {
  std::size_t offset;  // in the record; past its end for a working text
  std::size_t size;
  kit::ExitProc exit_proc;
  std::uint8_t column, row;  // inside the form's frame
};
// A text the form shows on a row of its own inside the frame, such as a
// heading: what the interior holds when the first field is defined.
struct FormText {
  int row;
  std::string text;
};
struct Form {
  std::vector<Binding> fields;
  std::vector<FormText> texts;
};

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
    previous_ = kit::SetDefObserver([this](const kit::DefinedField& f) {
      if (f.number == 1) forms.push_back({{}, TextsInside()});
      const auto* record = reinterpret_cast<const std::uint8_t*>(&config::TheConfig);
      const std::size_t offset = static_cast<std::size_t>(f.value.Address() - record);
      const bool inside = f.value.Address() >= record && offset < config::kRecordSize;
      forms.back().fields.push_back(
          {inside ? offset : config::kRecordSize, f.value.Size(), f.exit_proc, f.column, f.row});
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
      for (const Binding& b : form.fields)
        if (b.offset == offset && b.size == size) return true;
    return false;
  }

  // The menu items visited, as the operator reads them: the first items of
  // the main menu, then every item of the advanced setup menu.
  static std::vector<std::string> VisitedItems() {
    const std::vector<editor::MenuText> texts = editor::MenuTexts();
    std::vector<std::string> items;
    for (std::size_t i = 0; i < std::size(kMainItems); ++i) items.push_back(base::TrimStr(texts[i].text));
    for (std::size_t i = texts.size() - std::size(kAdvancedItems); i < texts.size(); ++i)
      items.push_back(base::TrimStr(texts[i].text));
    return items;
  }

  std::vector<Form> forms;

 private:
  // The rows of the current text window (the interior of the form being
  // defined) that hold text.
  static std::vector<FormText> TextsInside() {
    const platform::ScreenModel& screen = kit::Screen();
    const platform::TextWindow inside = screen.Window();
    std::vector<FormText> texts;
    for (int row = inside.top; row <= inside.bottom; ++row) {
      std::string text;
      for (int column = inside.left; column <= inside.right; ++column)
        text += static_cast<char>(screen.CharAt(column, row));
      if (!base::TrimStr(text).empty()) texts.push_back({row - inside.top + 1, base::TrimStr(text)});
    }
    return texts;
  }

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
        const auto has = [&](auto test) { return std::any_of(form.fields.begin(), form.fields.end(), test); };
        return has([&](const Binding& b) { return b.offset == companion->offset; }) &&
               has([](const Binding& b) { return b.exit_proc == editor::NormaliseFlagField; });
      });
      EXPECT_TRUE(found) << name << " has no flag field beside " << companion->name;
    }
  }
  // No screen binds what is not meant to be edited: reserved bytes, count
  // bytes, the revision, the first site address, the last bad handles.
  for (const Form& form : forms) {
    for (const Binding& b : form.fields) {
      if (b.offset < config::kRecordSize) {
        EXPECT_EQ(meant.count({b.offset, b.size}), 1u) << "a field bound at offset " << b.offset;
      }
    }
  }
}

// The table of the record whose entries hold offset; nullptr outside them.
const config::RecordTable* TableAt(std::size_t offset) {
  for (const config::RecordTable* table : config::RecordTables())
    if (offset >= table->offset && offset < table->offset + table->capacity * table->stride) return table;
  return nullptr;
}

// The field of the record a binding edits: a field of the field table, or
// for a flag text (a working text that NormaliseFlagField keeps), the flag
// pair it stands for: that of the table whose entry the form edits, or the
// record's own when the form edits no single table's entry.
std::string_view FieldOfBinding(const Binding& b, const Form& form) {
  if (b.offset < config::kRecordSize) {
    for (const config::RecordField& field : config::RecordFields()) {
      const int entries = field.table ? field.table->capacity : 1;
      for (int entry = 1; entry <= entries; ++entry) {
        const std::size_t offset = field.offset + (entry - 1) * (field.table ? field.table->stride : 0);
        if (offset == b.offset && field.size == b.size) return field.name;
      }
    }
    return {};
  }
  if (b.exit_proc != editor::NormaliseFlagField) return {};
  std::set<const config::RecordTable*> tables;
  for (const Binding& other : form.fields)
    if (other.offset < config::kRecordSize) tables.insert(TableAt(other.offset));
  const config::RecordTable* table = tables.size() == 1 ? *tables.begin() : nullptr;
  for (const config::RecordField& field : config::RecordFields())
    if (field.kind == config::ValueKind::FlagPair && field.table == table) return field.name;
  return {};
}

// The fields of the record a form edits, in the order the operator reads
// them (row by row, left to right), each once: entries of one table stand
// for their field.
std::vector<std::string_view> FieldsAsShown(Form form) {
  std::stable_sort(form.fields.begin(), form.fields.end(), [](const Binding& a, const Binding& b) {
    return std::pair(a.row, a.column) < std::pair(b.row, b.column);
  });
  std::vector<std::string_view> names;
  for (const Binding& b : form.fields) {
    const std::string_view name = FieldOfBinding(b, form);
    EXPECT_FALSE(name.empty()) << "a field at row " << int(b.row) << " stands for nothing of the record";
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  return names;
}

const config::DocumentKey* KeyOfField(std::string_view field) {
  for (const config::DocumentSection& section : config::DocumentSections())
    for (const config::DocumentKey& key : section.keys)
      if (config::FieldOf(key).name == field) return &key;
  return nullptr;
}

// The document of the text form follows the screens: each of its sections
// holds the values of one menu item's screen, key for key in the order the
// screen shows them, and a text a screen writes on a row of its own (a
// heading) heads the key of the first field below it. A section may go on
// with a second screen, whose keys then follow under a heading that begins
// with its menu item. The sections of forms come first, in the order of
// their menu items, then the lists, in theirs.
TEST_F(Coverage, TheDocumentFollowsTheScreensOfTheMenus) {
  VisitEveryMenuItem();
  const std::vector<std::string> items = VisitedItems();
  ASSERT_EQ(forms.size(), items.size()) << "one form for every menu item visited";
  std::vector<std::vector<std::string_view>> shown;
  for (const Form& form : forms) shown.push_back(FieldsAsShown(form));

  std::vector<bool> placed(forms.size(), false);
  int last_form = -1, last_list = -1;
  for (const config::DocumentSection& section : config::DocumentSections()) {
    std::vector<std::string_view> keys;
    for (const config::DocumentKey& key : section.keys) keys.push_back(config::FieldOf(key).name);
    int first_item = -1;
    for (std::size_t at = 0; at < keys.size();) {
      const auto screen = std::find_if(shown.begin(), shown.end(), [&](const auto& fields) {
        return !fields.empty() && fields.front() == keys[at];
      });
      ASSERT_NE(screen, shown.end()) << section.name << "." << section.keys[at].key
                                     << " begins no menu item's screen";
      const auto item = static_cast<std::size_t>(screen - shown.begin());
      EXPECT_FALSE(placed[item]) << items[item] << " stands in two sections";
      placed[item] = true;
      const std::size_t end = std::min(keys.size(), at + screen->size());
      EXPECT_EQ(std::vector<std::string_view>(keys.begin() + at, keys.begin() + end), *screen)
          << section.name << " holds other keys than " << items[item] << " shows";
      if (at == 0) {
        first_item = static_cast<int>(item);
      } else {
        EXPECT_TRUE(section.keys[at].heading.starts_with(items[item]))
            << section.name << "." << section.keys[at].key << " begins " << items[item]
            << " without a heading that names it";
      }
      at = end;
    }
    int& last = section.list == nullptr ? last_form : last_list;
    EXPECT_GT(first_item, last) << section.name << " stands after the section of a later menu item";
    last = first_item;
    if (section.list == nullptr) {
      EXPECT_EQ(last_list, -1) << section.name << ", a form, stands after a list";
    }
  }
  for (std::size_t item = 0; item < forms.size(); ++item)
    EXPECT_TRUE(placed[item]) << items[item] << " has no section of its own";

  for (std::size_t item = 0; item < forms.size(); ++item) {
    for (const FormText& text : forms[item].texts) {
      const auto on_its_row = [&](const Binding& b) { return b.row == text.row; };
      if (std::any_of(forms[item].fields.begin(), forms[item].fields.end(), on_its_row)) continue;
      const Binding* below = nullptr;
      for (const Binding& b : forms[item].fields)
        if (b.row > text.row && (!below || std::pair(b.row, b.column) < std::pair(below->row, below->column)))
          below = &b;
      ASSERT_NE(below, nullptr) << items[item] << ": \"" << text.text << "\" stands below every field";
      const config::DocumentKey* key = KeyOfField(FieldOfBinding(*below, forms[item]));
      ASSERT_NE(key, nullptr) << items[item] << ": \"" << text.text << "\"";
      EXPECT_EQ(key->heading, text.text) << items[item] << ": the heading of " << key->key;
    }
  }
}

}  // namespace
}  // namespace editor_test
