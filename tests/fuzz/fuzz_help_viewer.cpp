// Any bytes as NORVCFG.HLP, shown for a topic that the first byte picks
// (one of the screens' keys, or the text of the first line), and scrolled
// every way: nothing may crash or end the program, and the screen behind
// the viewer must be back exactly as it was.
#include <cstdint>
#include <string>
#include <string_view>

#include "config/store.h"
#include "editor/app.h"
#include "editor/help.h"
#include "fuzz_console.h"
#include "fuzz_support.h"
#include "kit/screen.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/memory_backend.h"

namespace {

namespace key = platform::key;

constexpr std::string_view kTopics[] = {"MAIN", "GI", "FPC", "SO", "IRS", "RPE", "RS",
                                        "RTE",  "T",  "TE",  "M",  "ME",  "I",   "A",
                                        "SA",   "MRM", "ARM", "UE", "PL"};
constexpr std::size_t kTopicCount = sizeof kTopics / sizeof kTopics[0];

// The help viewer over the main screen, with the help file in the scratch
// directory.
struct Harness : fuzz::MemoryConsole {
  Harness() {
    editor::HelpDirectories() = {fuzz::ScratchDirectory()};
    editor::DrawMainScreen();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Harness harness;
  std::string_view input = fuzz::AsText(data, size);
  std::string topic;
  if (!input.empty()) {
    const std::size_t pick = static_cast<std::uint8_t>(input.front());
    input.remove_prefix(1);
    if (pick < kTopicCount) {
      topic = kTopics[pick];
    } else if (pick == 255) {
      topic = input.substr(0, input.find('\n'));
    }
  }
  fuzz::WriteFile(fuzz::ScratchDirectory() + std::string(editor::kHelpFileName), input);

  const platform::ScreenModel before = platform::TheConsole().Screen();
  harness.keys.Clear();
  platform::TheConsole().Reset();
  harness.keys.Type({key::PgDn, key::Down, key::End, key::Up, key::PgUp, key::Home, key::Up,
                     key::PgDn, key::PgDn, key::F1, key::Ins, key::Del, key::Esc});
  editor::ShowHelp(topic);
  fuzz::Check(harness.keys.Remaining() == 0, "Esc closes the viewer");
  const platform::ScreenModel& after = platform::TheConsole().Screen();
  for (int row = 1; row <= platform::kRows; ++row)
    for (int column = 1; column <= platform::kColumns; ++column)
      fuzz::Check(after.CharAt(column, row) == before.CharAt(column, row) &&
                      after.AttrAt(column, row) == before.AttrAt(column, row),
                  "the screen behind the viewer comes back");
  return 0;
}
