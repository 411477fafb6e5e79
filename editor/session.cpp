#include "editor/session.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "config/rescue_copy.h"
#include "editor/screen_slots.h"
#include "editor/store_messages.h"
#include "editor/theme.h"
#include "base/files.h"
#include "kit/keyboard.h"
#include "kit/messages.h"
#include "kit/screen.h"
#include "platform/console.h"
#include "platform/dos_file.h"
#include "platform/exit.h"
#include "platform/fd_io.h"

namespace editor {
namespace {

using kit::Screen;

// While an open of the configuration file waits for another program to let
// go of it, the operator is told why nothing happens. True while the notice
// is on the screen: a box drawn over it clears this.
bool waiting_notice_shown = false;

void ShowInUseNotice() {
  if (waiting_notice_shown) return;
  waiting_notice_shown = true;
  kit::ShowMessage(BoxText({config::Event::InUse, config::ConfigPath()}), true, theme::kMessage);
  platform::TheConsole().Present();
}

// Only a file another program really holds is "in use": a refusal of any
// other kind is not waited for with that notice.
void ShowWaitingNotice(const base::OpenOutcome& so_far) {
  if (so_far.result == platform::kIoSharingViolation) ShowInUseNotice();
}

// The waiting notice of the load stands on the bare main screen, which
// draw_main_screen draws again.
void ClearWaitingNotice(RedrawMainScreen draw_main_screen) {
  if (!waiting_notice_shown) return;
  waiting_notice_shown = false;
  draw_main_screen();
}

// Tells the operator while the configuration file is waited for.
class WaitingNotice {
 public:
  ~WaitingNotice() { waiting_notice_shown = false; }

 private:
  base::ScopedRetryPauseHook hook_{ShowWaitingNotice};
};

void ShowNotice(const config::StoreEvent& event) {
  kit::SaveScreen(slot::kNotice);
  kit::ShowMessage(BoxText(event), true, theme::kMessage);
  kit::Pause(2);
  kit::RestoreScreen(slot::kNotice);
}

bool ConfirmSave(const config::StoreEvent& event) {
  waiting_notice_shown = false;
  const std::string question = BoxText(event);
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
// Why the load was given up, if it was.
std::optional<config::StoreEvent> not_loaded;

// The question after a failed load or save; true for another try.
bool AskToRetry(const std::optional<config::StoreEvent>& failure) {
  waiting_notice_shown = false;
  kit::ShowMessage(RetryQuestion(failure), false, theme::kMessage);
  return kit::AskYesNo('Y') == 'Y';
}

// What the save told, for the screen and for the lines at the end.
struct SaveReport {
  std::optional<config::StoreEvent> failure;  // of the last attempt
  std::optional<config::StoreEvent> rescue;   // RescueWritten or RescueFailed
  std::string backup;                         // the backup made, if any
  bool saved = false;
};
SaveReport report;

void OnSaveEvent(const config::StoreEvent& event) {
  using config::Event;
  switch (event.what) {
    case Event::WaitingForSave:
      ShowInUseNotice();
      break;
    case Event::SaveFailed:
    case Event::InUse:
    case Event::UntrustedLink:
      report.failure = event;
      break;
    case Event::BackupMade:
      report.backup = event.path;
      break;
    case Event::RescueWritten:
    case Event::RescueFailed:
      report.rescue = event;
      break;
    default:
      break;
  }
}

void WriteRescue() {
  const base::ScopedRetryPauseHook quiet(nullptr);  // nothing is drawn any more
  config::WriteRescueCopy(config::TheConfig, OnSaveEvent);
}

// A termination signal ends the run: a save that was made is said, edits
// that were not go to the rescue copy.
void EndBySignal(int signal_number) {
  if (!report.saved && config::HasChanges()) WriteRescue();
  SayHowTheRunEnded();
  const std::string line = "norvcfg: ended by signal " + std::to_string(signal_number) + "\n";
  platform::WriteAll(STDERR_FILENO, line);
}

}  // namespace

bool LoadWithNotices(RedrawMainScreen draw_main_screen) {
  not_loaded.reset();
  WaitingNotice waiting;
  for (;;) {
    std::optional<config::StoreEvent> failure;
    const bool loaded = config::LoadConfiguration([&](const config::StoreEvent& event) {
      if (event.what == config::Event::InUse || event.what == config::Event::Unreadable) {
        failure = event;  // asked about below
        return;
      }
      ClearWaitingNotice(draw_main_screen);
      ShowNotice(event);
    });
    if (loaded) {
      ClearWaitingNotice(draw_main_screen);
      return true;
    }
    if (!AskToRetry(failure)) {
      not_loaded = failure;
      return false;
    }
    draw_main_screen();  // what the next try shows stands on the bare main screen
  }
}

bool SaveOnExit() {
  not_saved_reason.clear();
  report = {};
  WaitingNotice waiting;
  config::SaveOutcome outcome = config::SaveConfiguration(ConfirmSave, OnSaveEvent);
  while (outcome == config::SaveOutcome::Failed) {
    if (!AskToRetry(report.failure)) {
      not_saved_reason = SaveFailureText(report.failure);
      WriteRescue();
      return false;
    }
    report.failure.reset();
    outcome = config::RetrySave(ConfirmSave, OnSaveEvent);
  }
  if (outcome == config::SaveOutcome::KeptOtherVersion) {
    not_saved_reason = LineText({config::Event::ChangedByAnother, config::ConfigPath()});
    return false;
  }
  report.saved = outcome == config::SaveOutcome::Written;
  return true;
}

void EndRescuesOnSignal() { platform::SetSignalEnd(EndBySignal); }

void SayHowTheRunEnded() {
  if (report.saved) platform::WriteAll(STDOUT_FILENO, "norvcfg: " + SavedText(report.backup) + "\n");
  std::string err;
  if (!not_saved_reason.empty()) err = "norvcfg: the changes were not saved: " + not_saved_reason + "\n";
  if (report.rescue) err += "norvcfg: " + LineText(*report.rescue) + "\n";
  if (not_loaded) err += "norvcfg: " + NotLoadedText(*not_loaded) + "\n";
  if (!err.empty()) platform::WriteAll(STDERR_FILENO, err);
}

int EndRun(int code) {
  platform::RunCleanups();
  SayHowTheRunEnded();
  // A signal that came during the save ends the run only now, the file whole.
  if (const int signal_number = platform::TerminationSignal(); signal_number != 0)
    std::exit(128 + signal_number);
  return code;
}

}  // namespace editor
