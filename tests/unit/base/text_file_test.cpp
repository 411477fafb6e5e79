// Line-oriented text files: line ends, Ctrl-Z, long lines, block edges.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "file_fixture.h"
#include "base/files.h"

namespace {

using files_test::CountingClock;
using files_test::ReadFile;
using files_test::TempDir;
using files_test::WriteFile;

// Collects lines until ReadLine returns false. That result stands for the end of the text as well
// as for an error, so f.error is checked to tell them apart, and line must have been left empty.
std::vector<std::string> ReadAllLines(const std::string& path, std::size_t max_chars) {
  base::SharedTextFile f;
  std::vector<std::string> lines;
  if (!base::OpenSharedText(f, path, 'R', 0x42)) {
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded and
    // an empty list returned.
    ADD_FAILURE() << "cannot open " << path;
    return lines;
  }
  std::string line;
  while (base::ReadLine(f, line, max_chars)) lines.push_back(line);
  EXPECT_FALSE(f.error);
  EXPECT_TRUE(line.empty());
  EXPECT_TRUE(base::CloseSharedText(f));
  return lines;
}

struct LineCase {
  const char* label;
  // Built from a string literal, so it stops at the first zero byte; a case with one inside would
  // need an explicit length.
  std::string bytes;
  // The most characters kept of one line. What goes beyond is skipped up to the line end and does
  // not become a line of its own.
  std::size_t max_chars;
  std::vector<std::string> lines;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.label; }

// A CR directly followed by LF is one line end, and other CRs and LFs each count alone: "d\r\re\n"
// gives "d", "" and "e". A limit of 3 turns "abcdefgh" into "abc", and the next line starts after
// its CR LF. Some literals are split because a hex escape takes in every hex digit that follows,
// so a "b" or "a" right after it would become part of the byte.
const LineCase kLineCases[] = {
    {"empty_file", "", 255, {}},
    {"lf_lines", "one\ntwo\n", 255, {"one", "two"}},
    {"crlf_lines", "one\r\ntwo\r\n", 255, {"one", "two"}},
    {"last_line_without_end", "one\r\ntwo", 255, {"one", "two"}},
    {"empty_lines_count", "\n\r\n\nx\n", 255, {"", "", "", "x"}},
    {"cr_only_lines", "one\rtwo\rthree", 255, {"one", "two", "three"}},
    {"mixed_line_ends", "a\rb\nc\r\nd\r\re\n", 255, {"a", "b", "c", "d", "", "e"}},
    {"lf_cr_is_two_ends", "a\n\rb\r", 255, {"a", "", "b"}},
    {"cr_ends_a_cut_line", "abcdef\rgh\r", 3, {"abc", "gh"}},
    {"byte_order_mark_skipped", "\xEF\xBB\xBFSITE_ADDRESS 1\r\nx\r\n", 255, {"SITE_ADDRESS 1", "x"}},
    {"byte_order_mark_alone", "\xEF\xBB\xBF", 255, {}},
    {"byte_order_mark_then_ctrl_z", "\xEF\xBB\xBF\x1A" "after\r\n", 255, {}},
    {"byte_order_mark_only_at_the_start", "a\r\n\xEF\xBB\xBF" "b\r\n", 255, {"a", "\xEF\xBB\xBF" "b"}},
    {"part_of_a_mark_is_text", "\xEF\xBBx\n", 255, {"\xEF\xBBx"}},
    {"ctrl_z_ends_the_text",
     "one\r\ntwo\x1A"
     "three\r\n",
     255,
     {"one", "two"}},
    {"ctrl_z_at_line_start", "one\r\n\x1A\r\nnever\r\n", 255, {"one"}},
    {"long_line_cut_rest_skipped", "abcdefgh\r\nnext\r\n", 3, {"abc", "nex"}},
    {"cut_exactly_at_the_cr", "abc\r\nxyz\n", 3, {"abc", "xyz"}},
    {"cr_inside_the_kept_part", "abc\r\n", 4, {"abc"}},
    {"cr_beyond_the_kept_part", "abcde\r\n", 4, {"abcd"}},
    {"zero_chars_kept", "abc\ndef\n", 0, {"", ""}},
    {"tabs_and_high_bytes_kept", "\tK\x82Y \n", 255, {"\tK\x82Y "}},
};

class ReadLineCases : public ::testing::TestWithParam<LineCase> {};

TEST_P(ReadLineCases, Lines) {
  const LineCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "TEXT", c.bytes);
  EXPECT_EQ(ReadAllLines(dir / "TEXT", c.max_chars), c.lines);
}

INSTANTIATE_TEST_SUITE_P(Text, ReadLineCases, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(ReadLine, LinesAcrossBlockEdgesAndAVeryLongLine) {
  TempDir dir;
  // The first line ends with its CR as the last byte of a 64 KiB block and
  // the LF as the first of the next (one line end, not two); then a line of
  // a megabyte, and a lone CR as the last byte of the 18th block.
  std::string first(65535, 'a');
  std::string bytes = first + "\r\n" + std::string(1 << 20, 'b') + "\r\n";
  // So far there are 65537 + 1048576 + 2 = 1114115 bytes. Filling up to 18 * 65536 - 1 = 1179647
  // takes 65532 of "c", which puts the CR at the last offset of the 18th block.
  bytes += std::string(18 * 65536 - 1 - bytes.size(), 'c') + "\r" + "last";
  WriteFile(dir / "TEXT", bytes);
  // The limit of 70000 lies above the 65535 and 65532 characters of the other long lines, so the
  // line of a megabyte is the one that gets cut.
  const std::vector<std::string> lines = ReadAllLines(dir / "TEXT", 70000);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], first);
  EXPECT_EQ(lines[1], std::string(70000, 'b'));
  EXPECT_EQ(lines[2], std::string(18 * 65536 - 1 - (65537 + (1 << 20) + 2), 'c'));
  EXPECT_EQ(lines[3], "last");
}

TEST(TextFile, WriteLinesReplaceAndAppend) {
  TempDir dir;
  const std::string path = dir / "LOG.TXT";
  WriteFile(path, "old\r\n");
  base::SharedTextFile f;
  // The mode letter is accepted in lower case too.
  ASSERT_TRUE(base::OpenSharedText(f, path, 'w', 0x42));
  EXPECT_TRUE(base::WriteLine(f, "first"));
  EXPECT_TRUE(base::WriteLine(f, ""));
  // Both lines have been accepted, but the name keeps showing the old text until the close.
  EXPECT_EQ(ReadFile(path), "old\r\n");
  EXPECT_TRUE(base::CloseSharedText(f));
  EXPECT_EQ(ReadFile(path), "first\r\n\r\n");

  // The same object is opened again, which relies on the close before it having succeeded.
  ASSERT_TRUE(base::OpenSharedText(f, path, 'A', 0x42));
  EXPECT_TRUE(base::WriteLine(f, "more"));
  EXPECT_TRUE(base::CloseSharedText(f));
  EXPECT_EQ(ReadFile(path), "first\r\n\r\nmore\r\n");

  ASSERT_TRUE(base::OpenSharedText(f, dir / "NEW.TXT", 'X', 0x42));
  EXPECT_TRUE(base::WriteLine(f, "made"));
  EXPECT_TRUE(base::CloseSharedText(f));
  EXPECT_EQ(ReadFile(dir / "NEW.TXT"), "made\r\n");
}

TEST(TextFile, ReadingAWriterAndWritingAReaderFail) {
  TempDir dir;
  const std::string path = dir / "T";
  WriteFile(path, "x\n");
  base::SharedTextFile f;
  std::string line;
  // The share byte asks for reading and writing, yet WriteLine must refuse: the direction follows
  // from the mode letter, not from the access bits. The append below shows the same for ReadLine.
  ASSERT_TRUE(base::OpenSharedText(f, path, 'R', 0x42));
  EXPECT_FALSE(base::WriteLine(f, "no"));
  EXPECT_TRUE(base::CloseSharedText(f));
  ASSERT_TRUE(base::OpenSharedText(f, path, 'A', 0x42));
  EXPECT_FALSE(base::ReadLine(f, line, 10));
  EXPECT_TRUE(base::CloseSharedText(f));
  EXPECT_EQ(ReadFile(path), "x\n");
}

TEST(TextFile, OpenOfNonFilesFailsPromptlyAndAMissingFileAtOnce) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "NORVCFG.HLP").c_str(), 0755), 0);
  ASSERT_EQ(mkfifo((dir / "FIFO").c_str(), 0644), 0);
  CountingClock clock;
  platform::ScopedClock use(&clock);
  // Opening a FIFO in the plain way blocks until the other end is opened. The alarm runs on real
  // time, which the counting clock does not affect, and its signal ends the process by default.
  alarm(10);  // a hang fails the test instead of stalling the suite
  struct Case {
    std::string name;
    char mode;
    int attempts;
  };
  // Something that exists but is no regular file costs two attempts, a missing name one.
  for (const Case& c : {Case{"NORVCFG.HLP", 'R', 2}, Case{"FIFO", 'R', 2}, Case{"FIFO", 'W', 2},
                        Case{"MISSING", 'R', 1}, Case{"MISSING", 'A', 1}}) {
    base::SharedTextFile f;
    const base::OpenOutcome outcome = base::OpenSharedText(f, dir / c.name, c.mode, 0x42);
    EXPECT_FALSE(outcome) << c.name;
    EXPECT_EQ(outcome.attempts, c.attempts) << c.name << " " << c.mode;
  }
  // Cancelled here, or the signal would strike a later test.
  alarm(0);
  EXPECT_EQ(clock.PauseCount(), 0);
}

TEST(TextFile, WriteErrorKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir / "TEXT";
  WriteFile(path, "old\r\n");
  // Each line takes 14 characters and a CR LF, so 10000 lines come to 160000 bytes, far beyond the
  // limit of 1000.
  const int status = files_test::RunWithFileSizeLimit(1000, [&path] {
    base::SharedTextFile f;
    if (!base::OpenSharedText(f, path, 'W', 0x42)) return 10;
    bool all_written = true;
    // WriteLine stands before the && so that it is still called after a failure; one refused line
    // is enough to make all_written false for good.
    for (int i = 0; i < 10000; ++i)
      all_written = base::WriteLine(f, "a line of text") && all_written;
    // Gives 0 only when the close failed and at least one line was refused as well.
    return base::CloseSharedText(f) || all_written ? 1 : 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ReadFile(path), "old\r\n");
  EXPECT_EQ(dir.Entries(), std::set<std::string>{"TEXT"});
}

}  // namespace
