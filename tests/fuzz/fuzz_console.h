// The memory console of the fuzz targets that draw screens: a fake clock,
// a sink and a scripted keyboard attached for the whole process, and a
// fatal error of the kit taken as a broken promise.
#pragma once

#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "kit/screen.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/memory_backend.h"

namespace fuzz {

struct MemoryConsole {
  platform::FakeClock clock;
  platform::MemorySink sink;
  platform::MemoryKeys keys{&clock};
  MemoryConsole() {
    platform::SetClock(&clock);
    platform::TheConsole().Attach(&sink, &keys);
    kit::SetFatalHandler([](std::string_view message) {
      Check(false, ("no fatal error: " + std::string(message)).c_str());
    });
  }
};

}  // namespace fuzz
