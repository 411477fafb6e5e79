#include "editor/session.h"

#include <string_view>

#include "editor/app.h"
#include "editor/screen_slots.h"
#include "editor/theme.h"
#include "kit/files.h"
#include "kit/keyboard.h"
#include "kit/messages.h"
#include "kit/screen.h"
#include "platform/console.h"

namespace editor {
namespace {

using kit::Screen;

// A sentence about the configuration file that fits the message box (58
// characters, with room for a Yes/No answer behind a question): it names
// the file while the name fits, and gives way to fewer words.
constexpr std::size_t kMessageLimit = 55;
std::string NamingTheFile(std::string_view rest) {
  const std::string subjects[] = {config::ConfigFileName, "The configuration file", "The configuration"};
  for (const std::string& subject : subjects)
    if (subject.size() + rest.size() <= kMessageLimit) return subject + std::string(rest);
  return "The file" + std::string(rest);
}

// While an open of the configuration file waits for another program to let
// go of it, the operator is told why nothing happens. True while the notice
// is on the screen: a box drawn over it clears this.
bool waiting_notice_shown = false;

void ShowWaitingNotice(int /*attempt*/) {
  if (waiting_notice_shown) return;
  waiting_notice_shown = true;
  kit::ShowMessage(ScreenText({config::Event::InUse, config::ConfigPath()}), true, theme::kMessage);
  platform::TheConsole().Present();
}

// The waiting notice of the load stands on the bare main screen.
void ClearWaitingNotice() {
  if (!waiting_notice_shown) return;
  waiting_notice_shown = false;
  DrawMainScreen();
}

// Tells the operator while the configuration file is waited for.
class WaitingNotice {
 public:
  WaitingNotice() : previous_(kit::SetRetryPauseHook(ShowWaitingNotice)) {}
  ~WaitingNotice() {
    kit::SetRetryPauseHook(previous_);
    waiting_notice_shown = false;
  }
  WaitingNotice(const WaitingNotice&) = delete;
  WaitingNotice& operator=(const WaitingNotice&) = delete;

 private:
  kit::RetryPauseHook previous_;
};

void ShowNotice(const config::StoreEvent& event) {
  ClearWaitingNotice();
  kit::SaveScreen(slot::kNotice);
  kit::ShowMessage(ScreenText(event), true, theme::kMessage);
  kit::Pause(2);
  kit::RestoreScreen(slot::kNotice);
}

bool ConfirmSave(const config::StoreEvent& event) {
  waiting_notice_shown = false;
  const std::string question = ScreenText(event);
  kit::ShowMessage(question, false, theme::kMessage);
  // Centred, a long question leaves no room for the answer behind it, and
  // the answer would scroll the box: the question then starts the box.
  if (Screen().WhereX() + static_cast<int>(kit::YesText.size()) > Screen().WindowWidth()) {
    Screen().GotoXY(1, 1);
    Screen().ClrEol();
    Screen().Write(question);
  }
  return kit::AskYesNo('N') == 'Y';
}

std::string not_saved_reason;

}  // namespace

void LoadWithNotices() {
  WaitingNotice waiting;
  config::LoadConfiguration(ShowNotice);
  ClearWaitingNotice();
}

bool SaveOnExit() {
  not_saved_reason.clear();
  WaitingNotice waiting;
  config::SaveOutcome outcome = config::SaveConfiguration(ConfirmSave);
  while (outcome == config::SaveOutcome::Failed) {
    waiting_notice_shown = false;
    kit::ShowMessage("Cannot write the configuration file. Retry? ", false, theme::kMessage);
    if (kit::AskYesNo('Y') != 'Y') {
      not_saved_reason = "cannot write " + config::ConfigPath();
      return false;
    }
    outcome = config::WriteConfiguration() ? config::SaveOutcome::Written
                                           : config::SaveOutcome::Failed;
  }
  if (outcome == config::SaveOutcome::KeptOtherVersion) {
    not_saved_reason = config::ConfigPath() + " was changed by another program";
    return false;
  }
  return true;
}

const std::string& NotSavedReason() { return not_saved_reason; }

std::string ScreenText(const config::StoreEvent& event) {
  using config::Event;
  switch (event.what) {
    case Event::InUse:
      return NamingTheFile(" is in use by another program");
    case Event::Unreadable:
      return NamingTheFile(" cannot be read");
    case Event::ReadOnly:
      return NamingTheFile(" is read-only: changes cannot be saved");
    case Event::ChangedByAnother:
      return NamingTheFile(" was changed by another program. Overwrite? ");
    case Event::IgnoredLines:
      return std::to_string(event.count) + (event.count == 1 ? " line was" : " lines were") +
             " ignored: norvcfg --check lists them";
    case Event::NewRecord:
    case Event::SaveChanges:
      break;
  }
  return std::string(event.text);
}

}  // namespace editor
