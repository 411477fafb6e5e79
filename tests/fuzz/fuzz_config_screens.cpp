// Any bytes as NORVANE.CFG (cut or padded to the record's size, so that
// every input is a record): the load, then every item of both menus opened
// in a session of its own on the memory console, with F1, Ins, Enter, End
// and Esc pressed there, and the end without saving. Nothing may crash,
// touch memory it does not own, end the program or write the file. Screens
// that are wired into the menus later are reached the same way.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "config/record.h"
#include "config/store.h"
#include "editor/app.h"
#include "fuzz_console.h"
#include "fuzz_support.h"
#include "kit/screen.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/memory_backend.h"

namespace {

namespace key = platform::key;

constexpr int kMainItems[] = {1, 2, 3, 4, 5, 7};  // 6 is the advanced menu, 8 quits
constexpr int kAdvancedItem = 6;
constexpr int kAdvancedItems = 9;
// Deeper than any screen nests (menu, list, form, help): every session gets
// back to the main menu and out of it.
constexpr int kEscapes = 6;

using Harness = fuzz::MemoryConsole;

// Moves to item n of a menu whose highlight starts on item 1.
void ToItem(std::vector<std::uint16_t>& script, int item) {
  for (int i = 1; i < item; ++i) script.push_back(key::Down);
}

void PlaySession(Harness& h, std::vector<std::uint16_t> to_screen) {
  std::vector<std::uint16_t> script = std::move(to_screen);
  for (std::uint16_t k : {key::Enter, key::F1, key::Esc, key::Ins, key::Enter, key::End, key::Enter})
    script.push_back(k);
  for (int i = 0; i < kEscapes; ++i) script.push_back(key::Esc);
  script.push_back(key::OfChar('N'));  // "Save changes? ", when it comes

  h.keys.Clear();
  platform::TheConsole().Reset();
  platform::TheConsole().Screen() = platform::ScreenModel();
  // The first key comes after the start-up notices have closed by themselves.
  h.keys.Type(script.front(), 10000);
  for (std::size_t i = 1; i < script.size(); ++i) h.keys.Type(script[i]);
  try {
    editor::RunSession();
  } catch (const platform::KeyScriptExhausted&) {
    // A screen took more keys than the script holds: the session ends here.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness harness;
  std::string record(fuzz::AsText(data, size).substr(0, config::kRecordSize));
  record.resize(config::kRecordSize, '\0');
  const std::string path = fuzz::ScratchDirectory() + "NORVANE.CFG";
  fuzz::WriteFile(path, record);
  config::ConfigDirectory = fuzz::ScratchDirectory();
  config::ConfigFileName = "NORVANE.CFG";

  for (int item : kMainItems) {
    std::vector<std::uint16_t> to_screen;
    ToItem(to_screen, item);
    PlaySession(harness, to_screen);
  }
  for (int item = 1; item <= kAdvancedItems; ++item) {
    std::vector<std::uint16_t> to_screen;
    ToItem(to_screen, kAdvancedItem);
    to_screen.push_back(key::Enter);
    ToItem(to_screen, item);
    PlaySession(harness, to_screen);
  }
  fuzz::Check(fuzz::ReadFile(path) == record, "a session that ends without saving writes nothing");
  return 0;
}
