// The road of one edit, end to end: a restricted site added through its
// list and saved, then deleted and typed in again.
#include "tests/e2e/norvcfg_fixture.h"

namespace norvcfg_e2e {
namespace {

// Restricted sites: 50 entries of 38 bytes from offset 8478, count at 10378.
constexpr std::size_t kSites = 8478, kSiteSize = 38, kSiteCount = 10378;

// From the main menu into the restricted sites list.
void OpenRestrictedSites(TmuxSession& tmux) {
  tmux.SendKeys({"Down", "Down", "Down", "Down", "Enter"});
  ASSERT_TRUE(tmux.WaitForText("Restricted Sites")) << tmux.LastCapture();
  ASSERT_TRUE(tmux.WaitForText("FILESERV")) << tmux.LastCapture();
}

// Ins, a site and a flag, Esc: the window closes and the row is listed.
void AddSite(TmuxSession& tmux) {
  tmux.SendKeys({"IC"});
  ASSERT_TRUE(tmux.WaitForText("(Flags valid from A1 to B8)")) << tmux.LastCapture();
  tmux.SendKeys({"Enter"});
  tmux.SendText("wais");
  tmux.SendKeys({"Enter", "Down", "Enter"});
  tmux.SendText("c2");
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitForText("Flag override : C2")) << tmux.LastCapture();
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForTextGone("Flag override", "WAIS")) << tmux.LastCapture();
}

// Esc out of the list, then Quit from the main menu.
void Quit(TmuxSession& tmux, std::string_view list = "Restricted Sites") {
  tmux.SendKeys({"Escape"});
  ASSERT_TRUE(tmux.WaitForTextGone(list, "   Quit")) << tmux.LastCapture();
  tmux.SendKeys({"End", "Enter"});
  ASSERT_TRUE(tmux.WaitForText("Save changes?")) << tmux.LastCapture();
}

TEST_F(Norvcfg, RestrictedSiteAddedThroughItsListIsSavedWithItsFlagAndCount) {
  {
    TmuxSession tmux({"./norvcfg"}, Here());
    WaitForMenu(tmux);
    OpenRestrictedSites(tmux);
    AddSite(tmux);
    EXPECT_TRUE(tmux.WaitForText("  WAIS                                 C2")) << tmux.LastCapture();
    Quit(tmux);
    tmux.SendKeys({"y"});
    ASSERT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();
  }
  const std::string record = ReadAll(Config());
  ASSERT_EQ(record.size(), kRecordSize);
  // The six built-in sites, then the new one.
  const std::size_t entry = kSites + 6 * kSiteSize;
  EXPECT_EQ(ShortStrAt(record, kSites), "LISTSERV");
  EXPECT_EQ(ShortStrAt(record, entry), "WAIS");
  EXPECT_EQ(record[entry + 36], 3);  // flag group C
  EXPECT_EQ(record[entry + 37], 2);  // mask of digit 2
  EXPECT_EQ(record[kSiteCount], 7);
}

TEST_F(Norvcfg, DeletingAndTypingTheSameSiteBackStillAsks) {
  {
    TmuxSession tmux({"./norvcfg"}, Here());
    WaitForMenu(tmux);
    OpenRestrictedSites(tmux);
    AddSite(tmux);
    Quit(tmux);
    tmux.SendKeys({"y"});
    ASSERT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();
  }
  const std::string saved = ReadAll(Config());
  ASSERT_EQ(saved.size(), kRecordSize);

  TmuxSession tmux({"./norvcfg"}, Here());
  WaitForMenu(tmux);
  OpenRestrictedSites(tmux);
  tmux.SendKeys({"End", "DC"});  // the site just added goes
  ASSERT_TRUE(tmux.WaitForTextGone("WAIS", "FILESERV")) << tmux.LastCapture();
  AddSite(tmux);  // and comes back as it was: the record is byte for byte the same
  Quit(tmux);
  tmux.SendKeys({"n"});
  EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();
  EXPECT_EQ(ReadAll(Config()), saved);
}

// Infobot responses: 50 entries of 146 bytes from offset 1177 (a trigger of
// 36 bytes first), count at 8477; the record's revision at 23892.
constexpr std::size_t kResponses = 1177, kResponseSize = 146, kResponseCount = 8477;
constexpr std::size_t kRevisionAt = 23892;

std::string ResponseEntry(std::string_view trigger, char filler) {
  std::string entry(kResponseSize, filler);
  entry[0] = static_cast<char>(trigger.size());
  entry.replace(1, trigger.size(), trigger);
  entry[kResponseSize - 1] = 2;  // Run
  return entry;
}

// A record of another program: responses ONE and TWO, a free entry, then
// HIDDEN with every one of its bytes set, which the list does not show.
std::string RecordWithAHiddenResponse() {
  std::string record(kRecordSize, '\0');
  record.replace(kResponses, kResponseSize, ResponseEntry("ONE", 'o'));
  record.replace(kResponses + kResponseSize, kResponseSize, ResponseEntry("TWO", 't'));
  record.replace(kResponses + 3 * kResponseSize, kResponseSize, ResponseEntry("HIDDEN", 'h'));
  record[kResponseCount] = 4;
  record[kRevisionAt] = static_cast<char>(2510 & 0xFF);
  record[kRevisionAt + 1] = static_cast<char>(2510 >> 8);
  return record;
}

// The road of the entry behind a gap: the Ins that fills the gap brings it
// into the list, and a second Ins given up leaves it whole.
TEST_F(Norvcfg, SecondInsAfterAFilledGapKeepsTheHiddenResponse) {
  std::ofstream(Config(), std::ios::binary) << RecordWithAHiddenResponse();
  {
    TmuxSession tmux({"./norvcfg"}, Here());
    WaitForMenu(tmux);
    tmux.SendKeys({"Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(tmux.WaitForText("Infobot Response System")) << tmux.LastCapture();
    ASSERT_TRUE(tmux.WaitForText("TWO")) << tmux.LastCapture();
    EXPECT_EQ(tmux.Capture().find("HIDDEN"), std::string::npos) << tmux.LastCapture();
    tmux.SendKeys({"IC"});
    ASSERT_TRUE(tmux.WaitForText("Trigger")) << tmux.LastCapture();
    tmux.SendKeys({"Enter"});
    tmux.SendText("three");
    tmux.SendKeys({"Enter"});
    ASSERT_TRUE(tmux.WaitForText("Trigger : THREE")) << tmux.LastCapture();
    tmux.SendKeys({"Escape"});
    // The gap is filled: the response behind it is listed now.
    ASSERT_TRUE(tmux.WaitForTextGone("Trigger", "HIDDEN")) << tmux.LastCapture();
    tmux.SendKeys({"IC"});
    ASSERT_TRUE(tmux.WaitForText("Trigger")) << tmux.LastCapture();
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitForTextGone("Trigger", "HIDDEN")) << tmux.LastCapture();
    Quit(tmux, "Infobot Response System");
    tmux.SendKeys({"y"});
    ASSERT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();
  }
  const std::string record = ReadAll(Config());
  ASSERT_EQ(record.size(), kRecordSize);
  EXPECT_EQ(ShortStrAt(record, kResponses + 2 * kResponseSize), "THREE");
  EXPECT_TRUE(record.substr(kResponses + 3 * kResponseSize, kResponseSize) ==
              ResponseEntry("HIDDEN", 'h'))
      << "the hidden response is kept whole";
  EXPECT_EQ(record[kResponses + 4 * kResponseSize], 0) << "the second Ins added nothing";
  EXPECT_EQ(record[kResponseCount], 4);
}

}  // namespace
}  // namespace norvcfg_e2e
