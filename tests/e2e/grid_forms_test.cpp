// The remapping forms end to end: typed into the real norvcfg in tmux, the
// way a sysop moves from source to target, and found in NORVANE.CFG.
#include <sstream>

#include "tests/e2e/norvcfg_fixture.h"

namespace norvcfg_e2e {
namespace {

// Record offsets: the third mailbox remap (the defaults fill two), the
// first address remap, and the count bytes recounted on saving.
constexpr std::size_t kThirdMailboxFrom = 18649 + 2 * 72, kThirdMailboxTo = kThirdMailboxFrom + 36;
constexpr std::size_t kMailboxRemapCount = 19729;
constexpr std::size_t kFirstAddressFrom = 11641, kFirstAddressTo = kFirstAddressFrom + 24;
constexpr std::size_t kAddressRemapCount = 12121;

// The target label of a remapping row, and the shaded cells of a field
// being edited.
constexpr std::string_view kArrow = "→ ";
constexpr std::string_view kEditing = "░";

// Whether one line of the screen holds both texts, in that order.
bool LineWith(const std::string& screen, std::string_view first, std::string_view then) {
  std::istringstream lines(screen);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t at = line.find(first);
    if (at != std::string::npos && line.find(then, at + first.size()) != std::string::npos)
      return true;
  }
  return false;
}

struct Remap {
  std::string_view label;
  std::string_view source, shown_source;
  std::string_view target, shown_target;
};

// Types a remapping into the current row as the sysop does: Enter, the
// source, Enter, the target, Enter. The source's Enter alone carries the
// cursor into the open target, with the source already as it is stored.
void TypeRemap(TmuxSession& tmux, const Remap& remap) {
  const std::string source = std::string(remap.label) + std::string(remap.shown_source) + " ";
  tmux.SendKeys({"Enter"});
  tmux.SendText(remap.source);
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitUntil([&](const std::string& screen) {
    return LineWith(screen, source, std::string(kArrow) + std::string(kEditing));
  })) << tmux.LastCapture();
  tmux.SendText(remap.target);
  tmux.SendKeys({"Enter"});
  ASSERT_TRUE(tmux.WaitUntil([&](const std::string& screen) {
    return LineWith(screen, source, std::string(kArrow) + std::string(remap.shown_target)) &&
           screen.find(kEditing) == std::string::npos;
  })) << tmux.LastCapture();
}

TEST_F(Norvcfg, RemapsTypedSourceToTargetAreSaved) {
  {
    TmuxSession tmux({"./norvcfg"}, Here());
    WaitForMenu(tmux);
    tmux.SendKeys({"Down", "Down", "Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(tmux.WaitForText("Mailbox remapping")) << tmux.LastCapture();

    // A mailbox pair in one sequence, on the first free row.
    tmux.SendKeys({"Down", "Down", "Down", "Enter"});
    ASSERT_TRUE(tmux.WaitForText(" Mailbox Remapping ")) << tmux.LastCapture();
    tmux.SendKeys({"Down", "Down"});
    ASSERT_NO_FATAL_FAILURE(
        TypeRemap(tmux, {"Remap mailbox : ", "abuse", "ABUSE", "sysop", "SYSOP"}));
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitForTextGone(" Mailbox Remapping ", "Address remapping"))
        << tmux.LastCapture();

    // An address pair, each half completed from the default site address
    // 2:250/100 before the cursor moves on.
    tmux.SendKeys({"Down", "Enter"});
    ASSERT_TRUE(tmux.WaitForText(" Address Remapping ")) << tmux.LastCapture();
    ASSERT_NO_FATAL_FAILURE(TypeRemap(tmux, {"Remap address : ", "5", "2:250/5", "7", "2:250/7"}));
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitForTextGone(" Address Remapping ", "Posting limits"))
        << tmux.LastCapture();
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitForTextGone("Posting limits", "   Quit")) << tmux.LastCapture();
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitForText("Save changes?")) << tmux.LastCapture();
    tmux.SendKeys({"y"});
    EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();
  }

  const std::string record = ReadAll(Config());
  ASSERT_EQ(record.size(), kRecordSize);
  EXPECT_EQ(ShortStrAt(record, kThirdMailboxFrom), "ABUSE");
  EXPECT_EQ(ShortStrAt(record, kThirdMailboxTo), "SYSOP");
  EXPECT_EQ(ShortStrAt(record, 18649), "ROOT");  // the defaults stay
  EXPECT_EQ(record[kMailboxRemapCount], 3);
  EXPECT_EQ(ShortStrAt(record, kFirstAddressFrom), "2:250/5");
  EXPECT_EQ(ShortStrAt(record, kFirstAddressTo), "2:250/7");
  EXPECT_EQ(record[kAddressRemapCount], 1);
}

}  // namespace
}  // namespace norvcfg_e2e
