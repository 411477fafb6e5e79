// The help file that ships beside norvcfg: a section for every topic the
// screens pass, each of them text a sysop can read in the viewer.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// The topic keys of the menus and screens.
const char* const kTopics[] = {"MAIN", "GI", "FPC", "SO", "IRS", "RPE", "RS", "RTE", "T", "TE",
                               "M",    "ME", "I",   "A",  "SA",  "MRM", "ARM", "UE", "PL"};

// Gives an empty string when the variable is not set or the file cannot be read, which the first
// test reports as a failure. Binary mode keeps carriage returns and any Ctrl-Z as they are in the
// file.
std::string HelpFile() {
  const char* bin = getenv("NORVANE_BIN");
  if (bin == nullptr) return {};
  std::ifstream in(std::string(bin) + "/NORVCFG.HLP", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(HelpFile, EveryTopicHasASectionThatFitsTheViewer) {
  const std::string file = HelpFile();
  ASSERT_FALSE(file.empty()) << "NORVCFG.HLP beside the programs (NORVANE_BIN)";
  EXPECT_EQ(file.find('\x1A'), std::string::npos) << "a Ctrl-Z would end the text";
  EXPECT_EQ(file.find('\t'), std::string::npos) << "a tab is a colour code in the viewer";

  std::map<std::string, int> lines_of;  // topic -> text lines
  std::string topic;
  std::size_t at = 0;
  int number = 0;
  while (at < file.size()) {
    const std::size_t end = file.find('\n', at);
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    ++number;
    // The test for end > at comes first, so an empty line does not look at the byte before its own
    // start.
    ASSERT_TRUE(end > at && file[end - 1] == '\r') << "line " << number << " ends with CR LF";
    const std::string line = file.substr(at, end - 1 - at);
    at = end + 1;
    if (line.rfind("[]", 0) == 0) {
      topic = line.substr(2);
      EXPECT_EQ(lines_of.count(topic), 0u) << "one section per topic: " << topic;
      // The entry is made at the header, so a section without any text still counts, with 0 lines.
      lines_of[topic] = 0;
      continue;
    }
    std::size_t shown = 0;  // bytes below 16 are colour codes, not shown
    // The bytes are taken as unsigned, so characters above 127 count as shown and are not mistaken
    // for low codes.
    for (unsigned char c : line) shown += c >= 16;
    EXPECT_LE(shown, 76u) << "line " << number << " is wider than the viewer: " << line;
    if (!topic.empty()) ++lines_of[topic];
  }
  for (const char* key : kTopics) {
    // Must come before the lookups below, which would add a missing topic to the map and upset the
    // final count.
    ASSERT_EQ(lines_of.count(key), 1u) << "no section for " << key;
    EXPECT_GE(lines_of[key], 8) << "the section of " << key << " says too little";
    EXPECT_LE(lines_of[key], 200) << "the viewer shows 200 lines of " << key;
  }
  // Every topic has been found by now, so equal sizes mean that the file holds no further
  // sections.
  EXPECT_EQ(lines_of.size(), std::size(kTopics)) << "sections for topics no screen passes";
}

// The text of each section, colour codes and line ends left in.
std::map<std::string, std::string> Sections(const std::string& file) {
  std::map<std::string, std::string> sections;
  // Points at the section being filled. Adding to a std::map does not move its elements, so the
  // pointer stays good.
  std::string* text = nullptr;
  for (std::size_t at = 0; at < file.size();) {
    std::size_t end = file.find('\n', at);
    if (end == std::string::npos) end = file.size();
    const std::string line = file.substr(at, end - at);
    at = end + 1;
    if (line.rfind("[]", 0) == 0)
      text = &sections[line.substr(2, line.find('\r') - 2)];
    else if (text != nullptr)
      *text += line + "\n";
  }
  return sections;
}

TEST(HelpFile, EveryScreenSaysWhatTheMouseDoesThereAndMainHowToTurnItOff) {
  const std::map<std::string, std::string> sections = Sections(HelpFile());
  for (const char* key : kTopics) {
    // Stops the test before at(), which throws for a missing key.
    ASSERT_EQ(sections.count(key), 1u) << key;
    EXPECT_NE(sections.at(key).find("click"), std::string::npos) << "the mouse in " << key;
  }
  const std::string& main = sections.at("MAIN");
  for (const char* words : {"--no-mouse", "NORVCFG_MOUSE=0", "Shift"})
    EXPECT_NE(main.find(words), std::string::npos) << words;
}

}  // namespace
