// The console's lines: buffered lines and blocks of progress lines stay whole
// and in order; a descriptor that fails drops the lines and says so.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "kestrel_fixture.h"

namespace {

using kestrel_test::CapturedConsole;

TEST(Console, LinesAndBlocksArriveWholeAndInOrder) {
  CapturedConsole captured;
  std::string expected;
  for (int i = 0; i < 60000; ++i) {  // several megabytes: many flushes
    const std::string line = "line " + std::to_string(i) + std::string(i % 50, 'x');
    captured.console().Line(line);
    expected += line + "\n";
    if (i % 1000 == 0) {
      const std::string block = "block " + std::to_string(i) + "\n \xE2\x96\xA0 Indexed A\n";
      captured.console().WriteLines(block);
      expected += block;
    }
  }
  EXPECT_EQ(captured.Text(), expected);
  EXPECT_TRUE(captured.console().ok());
}

TEST(Console, AFailingDescriptorDropsTheLinesAndSaysSo) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  {
    kestrel::Console console(full, false);
    for (int i = 0; i < 60000; ++i) console.Line("a line that cannot be written");
    console.Flush();
    EXPECT_FALSE(console.ok());
    console.Line("after the failure");  // dropped, and no hang at the end
    console.WriteLines("a block after the failure\n");
    EXPECT_FALSE(console.ok());
  }
  {
    kestrel::Console console(full, false);
    console.WriteLines("a block that cannot be written\n");
    EXPECT_FALSE(console.ok());
  }
  close(full);
}

}  // namespace
