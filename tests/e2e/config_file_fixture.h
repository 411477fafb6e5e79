// norvcfg in tmux on a NORVANE.CFG of the test's making, and what a run
// leaves in its directory.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "tests/e2e/norvcfg_fixture.h"

namespace norvcfg_e2e {

inline constexpr std::size_t kSiteAddressAt = 100;
inline constexpr std::size_t kRevisionAt = 23892;
inline constexpr std::uint16_t kRevision = 2510;
// The first two switches of the system options.
inline constexpr std::size_t kSwitchAt[] = {522, 527};

inline void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A record with a site address and the current revision, the rest zero.
inline std::string RecordWithSite(std::string_view site) {
  std::string record(kRecordSize, '\0');
  record[kSiteAddressAt] = static_cast<char>(site.size());
  record.replace(kSiteAddressAt + 1, site.size(), site);
  record[kRevisionAt] = static_cast<char>(kRevision & 0xFF);
  record[kRevisionAt + 1] = static_cast<char>(kRevision >> 8);
  return record;
}

// record with system option switch n (0 or 1) flipped to Yes, as the editor saves it.
inline std::string WithSwitchOn(std::string record, int n) {
  record[kSwitchAt[n]] = 1;
  return record;
}

inline const std::set<std::string> kInstalled = {"norvcfg", "NORVCFG.HLP"};
// Beside the file a save writes, from the first save on: the save lock.
inline const std::string kLockFile = ".NORVANE.CFG.lock";
inline std::set<std::string> InstalledAnd(std::initializer_list<std::string> names) {
  std::set<std::string> all = kInstalled;
  all.insert(names);
  return all;
}


class ConfigFile : public Norvcfg {
 protected:
  fs::path Backup() const { return dir_ / "NORVANE.BAK"; }
  std::set<std::string> Entries() const { return EntriesOf(dir_); }

  // Esc out of the main menu, then answer to the save question.
  void AnswerSaveQuestion(TmuxSession& tmux, std::string_view answer) {
    tmux.SendKeys({"Escape"});
    ASSERT_TRUE(tmux.WaitForText("Save changes?")) << tmux.LastCapture();
    tmux.SendText(answer);
  }
  // Esc out of the main menu and Y to the save question.
  void QuitSaving(TmuxSession& tmux) {
    AnswerSaveQuestion(tmux, "y");
    EXPECT_EQ(tmux.WaitForExit(), 0) << tmux.LastCapture();
  }
};

}  // namespace norvcfg_e2e
