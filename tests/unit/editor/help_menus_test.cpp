// The shipped help file against the program: the menus' items are named in
// it as the menus write them, every topic the menus pass opens a section in
// the viewer, and what the help says about typing paths is what the fields
// do.
#include <stdlib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "config/store.h"
#include "editor/app.h"
#include "editor/general_screens.h"
#include "editor/help.h"
#include "base/text.h"
#include "platform/keys.h"
#include "tests/support/memory_console.h"

namespace {

namespace key = platform::key;

std::string BinDirectory() {
  const char* bin = getenv("NORVANE_BIN");
  return bin != nullptr ? std::string(bin) + "/" : std::string();
}

// The help file's sections by topic key (as the viewer finds them: the
// header trimmed and upper-cased), each a list of its lines.
std::map<std::string, std::vector<std::string>> Sections() {
  std::ifstream in(BinDirectory() + "NORVCFG.HLP", std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::map<std::string, std::vector<std::string>> sections;
  std::vector<std::string>* section = nullptr;
  std::size_t at = 0;
  while (at < file.size()) {
    std::size_t end = file.find('\n', at);
    if (end == std::string::npos) end = file.size();
    std::string line = file.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = end + 1;
    const std::string header = base::UpperStr(base::TrimStr(line));
    if (header.rfind("[]", 0) == 0)
      section = &sections[header.substr(2)];
    else if (section != nullptr)
      section->push_back(line);
  }
  return sections;
}

// The texts between pairs of double quotes on a line.
std::vector<std::string> QuotedTexts(const std::string& line) {
  std::vector<std::string> texts;
  for (std::size_t open = line.find('"'); open != std::string::npos;) {
    const std::size_t close = line.find('"', open + 1);
    if (close == std::string::npos) break;
    texts.push_back(line.substr(open + 1, close - open - 1));
    open = line.find('"', close + 1);
  }
  return texts;
}

std::string FirstWord(std::string_view text) {
  std::string first, rest;
  base::SplitWord(text, first, rest);
  return base::UpperStr(first);
}

// The menu items as the operator reads them: without their leading blanks.
std::set<std::string> MenuItemNames() {
  std::set<std::string> names;
  for (const editor::MenuText& item : editor::MenuTexts()) names.insert(base::TrimStr(item.text));
  return names;
}

TEST(HelpAndMenus, EveryQuotedNameThatBeginsLikeAMenuItemIsOneExactly) {
  const auto sections = Sections();
  ASSERT_FALSE(sections.empty()) << "NORVCFG.HLP beside the programs (NORVANE_BIN)";
  const std::set<std::string> names = MenuItemNames();
  std::set<std::string> first_words;
  for (const std::string& name : names) first_words.insert(FirstWord(name));

  for (const auto& [topic, lines] : sections) {
    for (const std::string& line : lines) {
      // A name broken over two lines could not be checked.
      EXPECT_EQ(std::count(line.begin(), line.end(), '"') % 2, 0)
          << "[]" << topic << ": a quote left open: " << line;
      for (const std::string& quoted : QuotedTexts(line)) {
        if (first_words.count(FirstWord(quoted)) == 0) continue;  // a message or a label
        EXPECT_EQ(names.count(quoted), 1u)
            << "[]" << topic << " names \"" << quoted << "\", which no menu has: " << line;
      }
    }
  }
}

TEST(HelpAndMenus, MainNamesEveryItemOfBothMenusInQuotes) {
  const auto sections = Sections();
  ASSERT_EQ(sections.count("MAIN"), 1u) << "NORVCFG.HLP beside the programs (NORVANE_BIN)";
  std::set<std::string> named;
  for (const std::string& line : sections.at("MAIN"))
    for (const std::string& quoted : QuotedTexts(line)) named.insert(quoted);
  for (const std::string& name : MenuItemNames())
    EXPECT_EQ(named.count(name), 1u) << "MAIN does not name \"" << name << "\"";
}

class HelpViewerOnTheShippedFile : public testsupport::MemoryConsoleTest {
 protected:
  void SetUp() override {
    MemoryConsoleTest::SetUp();
    saved_directories_ = editor::HelpDirectories();
    editor::HelpDirectories() = {BinDirectory()};
  }
  void TearDown() override {
    editor::HelpDirectories() = saved_directories_;
    MemoryConsoleTest::TearDown();
  }

 private:
  std::vector<std::string> saved_directories_;
};

TEST_F(HelpViewerOnTheShippedFile, EveryTopicOfTheMenusOpensASection) {
  std::set<std::string_view> topics;
  for (const editor::MenuText& item : editor::MenuTexts()) topics.insert(item.help_topic);
  ASSERT_FALSE(topics.empty());
  for (std::string_view topic : topics) {
    Keys({key::Esc});
    editor::ShowHelp(topic);
    const auto& shown = sink.LastScreen();
    std::string text;
    for (int row = 4; row <= 22; ++row)
      for (int column = 2; column <= 79; ++column) text += static_cast<char>(shown.CharAt(column, row));
    EXPECT_EQ(text.find("Topic not found..."), std::string::npos) << topic;
    EXPECT_EQ(text.find("Cannot open help file..."), std::string::npos) << topic;
    EXPECT_NE(text.find_first_not_of(' '), std::string::npos) << topic << " shows nothing";
  }
}

// What the File and Path help says of typing: Netmail path takes no "/" and
// gets its closing backslash; the other paths take capitals up to a blank,
// so a path of this machine, once changed, cannot be typed back as it was.
using FilePathHelp = testsupport::MemoryConsoleTest;

TEST_F(FilePathHelp, PathFieldsTakeWhatIsTypedAsTheHelpSays) {
  auto& c = config::TheConfig;
  std::memset(&c, 0, sizeof c);
  Keys({key::Enter});  // Netmail path
  TypeText("c:/fd/mail\r");
  Keys({key::Down, key::Down, key::Down, key::Enter});  // Log file
  TypeText("/srv/norvane/norvane.log -v\r");
  Keys({key::Esc});
  editor::EditFilePaths();
  EXPECT_EQ(c.NetmailPath.Str(), "C:FDMAIL\\");
  EXPECT_EQ(c.LogFile.Str(), "/SRV/NORVANE/NORVANE.LOG -v");
}

}  // namespace
