/*
 * Turns the events of loading and saving the configuration, and the refusal of a gateway
 * directory, into English. There are two wordings of an event: BoxText gives a short one for the
 * message box, which tries shorter sentences until one fits, and LineText gives a full one for the
 * terminal, with the whole path and no limit on length. The other public functions mostly wrap one
 * of these two, adding a question or an ending. Nothing is kept between calls, but the file's name
 * and path are read from the store at each call.
 */
#include "editor/store_messages.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "platform/links.h"

namespace editor {
namespace {

using config::Event;
using config::StoreEvent;

// The first of the sentences that fits the message box; the last one when
// none does.
std::string Fitting(std::initializer_list<std::string> sentences) {
  // The order of the list is the order of preference, so callers put the most telling sentence
  // first and the shortest last.
  for (const std::string& sentence : sentences)
    if (sentence.size() <= kBoxTextLimit) return sentence;
  // This one may still exceed the limit, so a caller that must not overflow checks the size again.
  // The list must not be empty, or there is no last element to read.
  return *(sentences.end() - 1);
}

// A sentence about the configuration file that names it while the name fits.
std::string NamingTheFile(std::string_view rest) {
  const std::string said(rest);
  // The rest is joined to each name before the sizes are compared, so a question behind it counts
  // too. With the 29 characters of kInUse, the three general names give 51, 46 and 37 characters.
  return Fitting({config::ConfigFileName + said, "The configuration file" + said,
                  "The configuration" + said, "The file" + said});
}

// Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is returned.
std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Copied into a string at once, since a later strerror call may overwrite the text it points to.
std::string Cause(int error) { return std::strerror(error); }
// text, and the cause behind it when one is known.
std::string WithCause(const std::string& text, int error) {
  return error != 0 ? text + ": " + Cause(error) : text;
}

// Of a link followed or refused: whose it is, and when one is followed.
std::string LinkOwnedBy(const std::string& link, std::uint32_t owner) {
  return link + " is a symbolic link owned by " + platform::UserName(owner);
}
// Completes a clause that ends in a verb about following links; LineText and DirectoryRefusalText
// share it, so the rule reads the same for the file and the directory.
constexpr std::string_view kWhenLinksAreFollowed =
    " only when this user or root owns it and no other user can write its directory";

// "2 lines", "1 line": of the keyword text, that the import ignored.
std::string LinesIgnored(int count) {
  return std::to_string(count) + (count == 1 ? " line" : " lines");
}
constexpr std::string_view kListedByCheck = " ignored: norvcfg --check lists them";

// These endings begin with a space because they are joined directly to a file name or a path.
constexpr std::string_view kInUse = " is in use by another program";
constexpr std::string_view kChanged = " was changed by another program";
constexpr std::string_view kReadOnly = " is read-only: changes cannot be saved";

constexpr std::string_view kUnreadable = " cannot be read";

// A failed load or save in the box, tail behind it (the question of a
// retry).
std::string FailureInTheBox(const std::optional<StoreEvent>& failure, std::string_view tail) {
  const std::string rest(tail);
  if (failure && failure->what == Event::InUse) return NamingTheFile(std::string(kInUse) + rest);
  if (failure && failure->what == Event::Unreadable) {
    const std::string without_cause = NamingTheFile(std::string(kUnreadable) + rest);
    if (failure->error == 0) return without_cause;
    const std::string with_cause =
        NamingTheFile(std::string(kUnreadable) + ": " + Cause(failure->error) + rest);
    // Even the shortest sentence with the cause may be too long, as NamingTheFile then returns it
    // all the same. The cause is dropped rather than the question in the tail.
    return with_cause.size() <= kBoxTextLimit ? with_cause : without_cause;
  }
  // Tested before the error number, because an event without one would be worded below as a plain
  // failed write.
  if (failure && failure->what == Event::UntrustedLink) return NamingTheFile(" is an untrusted link" + rest);
  if (!failure || failure->error == 0) return "Cannot write the configuration file" + rest;
  const std::string cause = Cause(failure->error) + rest;
  // What remains is worded as a failed save, with the system's reason; only the words before the
  // reason can be shortened.
  return Fitting({config::ConfigFileName + " cannot be saved: " + cause, "Cannot save: " + cause});
}

}  // namespace

// SaveChanges and ChangedByAnother give questions, which the caller follows with a yes or no
// prompt; the others give statements.
std::string BoxText(const StoreEvent& event) {
  switch (event.what) {
    case Event::NewRecord:
      return std::string(config::kCreatingText);
    case Event::SaveChanges:
      return std::string(config::kSaveQuestion);
    case Event::InUse:
    case Event::WaitingForSave:
      return NamingTheFile(kInUse);
    case Event::Unreadable:
      return NamingTheFile(kUnreadable);
    case Event::ReadOnly:
      return NamingTheFile(kReadOnly);
    case Event::IgnoredLines:
      return LinesIgnored(event.count) + (event.count == 1 ? " was" : " were") + std::string(kListedByCheck);
    case Event::ChangedByAnother:
      return NamingTheFile(std::string(kChanged) + ". Overwrite? ");
    case Event::SaveFailed:
    case Event::UntrustedLink:
      // The empty tail gives the failure alone, without the question RetryQuestion adds.
      return FailureInTheBox(event, "");
    case Event::BackupMade:
      return Fitting({"The old file was kept as " + FileName(event.path), "The old file was kept"});
    case Event::RescueWritten:
      return Fitting({"The edits were written to " + FileName(event.path),
                      "The edits were written to a rescue copy"});
    case Event::RescueFailed:
      return "No rescue copy of the edits could be written";
  }
  // The switch has no default, so a compiler that checks enum switches can report an event left
  // without a text. Such a value gives an empty string.
  return {};
}

std::string LineText(const StoreEvent& event) {
  const std::string& path = event.path;
  switch (event.what) {
    case Event::NewRecord:
      return "a new configuration is built for " + path;
    case Event::SaveChanges:
      return "save the changes to " + path + "?";
    case Event::InUse:
    case Event::WaitingForSave:
      return path + std::string(kInUse);
    case Event::Unreadable:
      return WithCause("cannot read " + path, event.error);
    case Event::ReadOnly:
      return path + std::string(kReadOnly);
    case Event::IgnoredLines:
      return LinesIgnored(event.count) + " of the keyword text in " + path + std::string(kListedByCheck);
    case Event::ChangedByAnother:
      return path + std::string(kChanged);
    case Event::SaveFailed:
      return WithCause("cannot write " + path, event.error);
    case Event::UntrustedLink:
      return LinkOwnedBy(path, event.owner) + "; a save follows a link" + std::string(kWhenLinksAreFollowed);
    case Event::BackupMade:
      return "the old file kept as " + FileName(path);
    case Event::RescueWritten:
      // Two paths are needed here: the event carries that of the rescue copy, and the store gives
      // the file it is to replace.
      return "the edited configuration is in " + path + "; copy it over " + config::ConfigPath() +
             " to use it";
    case Event::RescueFailed:
      return "no rescue copy could be written (" + WithCause(path, event.error) + ")";
  }
  return {};
}

// The ending continues the sentence for ChangedByAnother: "... was changed by another program
// since it was read."
std::string OverwriteQuestionLine(const StoreEvent& event) {
  return LineText(event) + " since it was read. Overwrite? (y/n) ";
}

std::string RetryQuestion(const std::optional<StoreEvent>& failure) {
  return FailureInTheBox(failure, ". Retry? ");
}

std::string SaveFailureText(const std::optional<StoreEvent>& failure) {
  // A failure that came without an event is told as a failed write of the configuration file, so
  // the line is never empty for want of one.
  return LineText(failure.value_or(StoreEvent{Event::SaveFailed, config::ConfigPath()}));
}

std::string NotLoadedText(const StoreEvent& failure) { return LineText(failure) + "; nothing done"; }

std::string SavedText(const std::string& backup) {
  std::string text = "saved " + config::ConfigPath();
  // LineText cuts the backup's path to its file name, so /srv/norvane/NORVANE.BAK adds " (the old
  // file kept as NORVANE.BAK)".
  if (!backup.empty()) text += " (" + LineText({Event::BackupMade, backup}) + ")";
  return text;
}

std::string DirectoryRefusalText(const config::DirectoryChoice& choice, const config::GatewayDirectory& refused) {
  std::string named;
  switch (choice.by) {
    case config::DirectoryNamedBy::Option:
      named = "--dir " + choice.named;
      break;
    case config::DirectoryNamedBy::Environment:
      named = std::string(config::kDirectoryVariable) + "=" + choice.named;
      break;
    case config::DirectoryNamedBy::Build:
    case config::DirectoryNamedBy::Program:
      named = "the gateway directory " + choice.named;
      break;
  }
  std::string why;
  // A refused link comes first, since its text needs the link and its owner rather than an error
  // number.
  if (refused.untrusted)
    why = LinkOwnedBy(refused.untrusted->link, refused.untrusted->owner) +
          "; a link on the way to the gateway directory is followed" + std::string(kWhenLinksAreFollowed);
  else if (refused.error == ENOENT)
    why = "no such directory";
  else if (refused.error == ENOTDIR)
    why = "not a directory";
  else
    why = Cause(refused.error);
  const std::string text = named + ": " + why;
  // Only the built-in directory gets this hint; with --dir or the variable the operator has
  // already named one.
  if (choice.by == config::DirectoryNamedBy::Build) return text + " (name another with --dir or NORVANE_DIR)";
  return text;
}

}  // namespace editor
