// The console's lines: many blocks written in the background stay whole
// and in order; a descriptor that fails drops the lines and says so.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "kestrel_fixture.h"

namespace {

using kestrel_test::CapturedConsole;

TEST(Console, ManyBlocksOfLinesArriveWholeAndInOrder) {
  CapturedConsole captured;
  std::string expected;
  for (int i = 0; i < 60000; ++i) {  // several megabytes: many hand-overs
    const std::string line = "line " + std::to_string(i) + std::string(i % 50, 'x');
    captured.console().Line(line);
    expected += line + "\n";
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
  }
  close(full);
}

}  // namespace
