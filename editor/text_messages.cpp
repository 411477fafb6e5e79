#include "editor/text_messages.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "config/address.h"
#include "config/field_rules.h"
#include "platform/cp437.h"
#include "platform/dos_file.h"
#include "platform/links.h"

namespace editor {
namespace {

using config::text::Refusal;
using config::text::Wants;

std::string Num(long n) { return std::to_string(n); }

// Choice words as a list: "RA, Text, None".
std::string WordList(std::string_view words) {
  std::string list;
  for (char c : words) list += c == '|' ? std::string(", ") : std::string(1, c);
  return list;
}

std::string WantedText(Wants wants) {
  switch (wants) {
    case Wants::Text:
      return "a text in quotes";
    case Wants::YesNo:
      return "true or false";
    case Wants::Number:
      return "a number";
    case Wants::Choice:
      return "one of its words";
    case Wants::Flag:
      return "a flag from A1 to D8, or 'No'";
    case Wants::List:
      return "a list [ ... ]";
    case Wants::Table:
      return "a table of keys";
  }
  return {};
}

// Texts of the keyword import, in code page 437, for a UTF-8 terminal.
std::string Shown(const std::string& cp437) { return platform::Cp437ToUtf8Text(cp437); }

constexpr std::string_view kIgnored = "; the line is ignored";

// A text stored, as the document quotes it where it can.
std::string Quoted(const std::string& cp437) { return "'" + Shown(cp437) + "'"; }

constexpr std::string_view kHostPathHint =
    ", a path of this machine: the gateway wants its own DOS path there (C:\\NORVANE\\NORVANE.LOG)";

std::string FaultText(config::AddressFault fault) {
  using config::AddressFault;
  switch (fault) {
    case AddressFault::None: break;
    case AddressFault::OtherCharacter: return "characters other than digits and : / .";
    case AddressFault::Repeated: return "a \":\", \"/\" or \".\" twice";
    case AddressFault::OutOfOrder: return "its parts out of order (zone:net/node.point)";
    case AddressFault::NoZone: return "no zone";
    case AddressFault::NoNet: return "no net";
    case AddressFault::NoNode: return "no node";
    case AddressFault::NoPoint: return "no point after the \".\"";
  }
  return {};
}

// What the editor stores of an address that is not whole, once its field is
// left, and whether that is whole.
std::string EditorMakesIt(const std::string& stored) {
  if (config::FaultOf(stored) != config::AddressFault::None)
    return " (the editor makes it " + Shown(stored) + ", no whole address either)";
  return " (the editor makes it " + Shown(stored) + ")";
}

// --- the store's events ---------------------------------------------------

using config::Event;
using config::StoreEvent;

// The first of the sentences that fits the message box; the last one when
// none does.
std::string Fitting(std::initializer_list<std::string> sentences) {
  for (const std::string& sentence : sentences)
    if (sentence.size() <= kBoxTextLimit) return sentence;
  return *(sentences.end() - 1);
}

// A sentence about the configuration file that names it while the name fits.
std::string NamingTheFile(std::string_view rest) {
  const std::string said(rest);
  return Fitting({config::ConfigFileName + said, "The configuration file" + said,
                  "The configuration" + said, "The file" + said});
}

std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string Cause(int error) { return std::strerror(error); }
// text, and the cause behind it when one is known.
std::string WithCause(const std::string& text, int error) {
  return error != 0 ? text + ": " + Cause(error) : text;
}

// Of a link followed or refused: whose it is, and when one is followed.
std::string LinkOwnedBy(const std::string& link, std::uint32_t owner) {
  return link + " is a symbolic link owned by " + platform::UserName(owner);
}
constexpr std::string_view kWhenLinksAreFollowed =
    " only when this user or root owns it and no other user can write its directory";

// "2 lines", "1 line": of the keyword text, that the import ignored.
std::string LinesIgnored(int count) {
  return std::to_string(count) + (count == 1 ? " line" : " lines");
}
constexpr std::string_view kListedByCheck = " ignored: norvcfg --check lists them";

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
    return with_cause.size() <= kBoxTextLimit ? with_cause : without_cause;
  }
  if (failure && failure->what == Event::UntrustedLink) return NamingTheFile(" is an untrusted link" + rest);
  if (!failure || failure->error == 0) return "Cannot write the configuration file" + rest;
  const std::string cause = Cause(failure->error) + rest;
  return Fitting({config::ConfigFileName + " cannot be saved: " + cause, "Cannot save: " + cause});
}

}  // namespace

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
      return FailureInTheBox(event, "");
    case Event::BackupMade:
      return Fitting({"The old file was kept as " + FileName(event.path), "The old file was kept"});
    case Event::RescueWritten:
      return Fitting({"The edits were written to " + FileName(event.path),
                      "The edits were written to a rescue copy"});
    case Event::RescueFailed:
      return "No rescue copy of the edits could be written";
  }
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
      return "the edited configuration is in " + path + "; copy it over " + config::ConfigPath() +
             " to use it";
    case Event::RescueFailed:
      return "no rescue copy could be written (" + WithCause(path, event.error) + ")";
  }
  return {};
}

std::string OverwriteQuestionLine(const StoreEvent& event) {
  return LineText(event) + " since it was read. Overwrite? (y/n) ";
}

std::string RetryQuestion(const std::optional<StoreEvent>& failure) {
  return FailureInTheBox(failure, ". Retry? ");
}

std::string RefusalText(const config::text::Refused& r) {
  std::string what;
  switch (r.what) {
    case Refusal::NotToml:
      what = "not TOML: " + r.detail;
      break;
    case Refusal::NotAnAssignment:
      what = "not KEY=VALUE";
      break;
    case Refusal::UnknownKey:
      what = r.detail.empty() ? "no such key in the configuration" : "no such key; did you mean " + r.detail + "?";
      break;
    case Refusal::WrongType:
      what = "takes " + WantedText(r.wants);
      break;
    case Refusal::NoCodePage437:
      what = r.detail + " has no code page 437 form";
      break;
    case Refusal::OutOfRange:
      what = Num(r.value) + " is outside 0 to " + Num(r.limit);
      break;
    case Refusal::NotAChoice:
      what = "'" + r.detail + "' is none of " + WordList(r.words);
      break;
    case Refusal::TooManyEntries:
      what = Num(r.value) + " entries, more than the " + Num(r.limit) + " its table holds";
      break;
    case Refusal::WholeAndKeys:
      what = r.detail + " is set whole and by its keys: set one or the other";
      break;
    case Refusal::NoSuchEntry:
      what = "no such entry; " + r.detail + " has " +
             (r.limit == 0 ? std::string("no entries") : Num(r.limit) + (r.limit == 1 ? " entry" : " entries"));
      break;
    case Refusal::ListFull:
      what = "the list is full: it holds " + Num(r.limit) + " entries";
      break;
    case Refusal::EmptyFirstField:
      what = r.words.empty() ? "an empty entry is not added"
                             : "an entry without a " + std::string(r.words) +
                                   " is not added (its screen's Ins adds none either)";
      break;
    case Refusal::NotAList:
      what = "not a list; --add takes one such as restricted_site";
      break;
    case Refusal::NotAnEntry:
      what = "not an entry of a list; --delete takes one such as restricted_site.3";
      break;
    case Refusal::OneValueOnly:
      what = "takes one value, the new entry's";
      break;
  }
  return r.key.empty() ? what : r.key + ": " + what;
}

std::string ProblemText(const config::RecordProblem& p) {
  using config::Problem;
  switch (p.what) {
    case Problem::CountAboveCapacity:
      return "count " + Num(p.value) + " is above the " + Num(p.limit) + " entries the table holds";
    case Problem::CountNotInUse:
      return "count " + Num(p.value) + ", but " + Num(p.limit) + " entries are in use (a save counts them)";
    case Problem::HiddenEntries:
      return "empty, and hides " + Num(p.value) + " later " + (p.value == 1 ? "entry" : "entries") +
             " from the list screen";
    case Problem::TextTooLong:
      return "length " + Num(p.value) + " is above its " + Num(p.limit) + " characters";
    case Problem::ControlByte:
      return "holds the control byte " + Num(p.value) + " at character " + Num(p.limit);
    case Problem::NotAnAddress:
      if (p.text.empty()) return "holds no address (the editor empties it)";
      return "not a whole address: " + FaultText(static_cast<config::AddressFault>(p.value)) +
             (p.limit != 0 ? EditorMakesIt(p.text) : std::string());
    case Problem::StoredOtherwise:
      return "stored by its screen as " + Quoted(p.text);
    case Problem::HostPath:
      return "stored by its screen as " + Quoted(p.text) + std::string(kHostPathHint);
    case Problem::FirstAkaNotSite:
      return "closing General information sets it to the site address " + Quoted(p.text);
    case Problem::NotYesNo:
      return Num(p.value) + " is neither No (0) nor Yes (1)";
    case Problem::NotAChoice:
      return Num(p.value) + " is none of " + WordList(p.text);
    case Problem::NotAFlag:
      return "group " + Num(p.value) + " with mask " + Num(p.limit) + " is no flag (A1 to D8, or none)";
    case Problem::UseridLength:
      return Num(p.value) + " is outside " + Num(config::kShortestUseridLength) + " to " + Num(p.limit);
    case Problem::UseridMinAboveMax:
      return "min_length " + Num(p.value) + " is above max_length " + Num(p.limit);
  }
  return {};
}

std::string StoredOtherwiseText(const config::text::StoredOtherwise& told) {
  return told.key + ": stored as " + Quoted(told.stored);
}

std::string StoredByScreenText(const config::text::StoredOtherwise& told) {
  std::string text = told.key + ": stored by its screen as " + Quoted(told.stored);
  if (told.field != nullptr && config::IsHostPath(*told.field, told.given)) text += kHostPathHint;
  return text;
}

std::string ProblemLine(const config::RecordProblem& problem, std::string_view place) {
  return std::string(place) + problem.where + ": " + ProblemText(problem);
}

std::string NoteText(const config::LegacyNote& n) {
  using config::LegacyIssue;
  const std::string keyword = Shown(n.keyword), subject = Shown(n.subject);
  switch (n.issue) {
    case LegacyIssue::UnknownKeyword:
      return "unknown keyword " + subject + std::string(kIgnored);
    case LegacyIssue::TabAfterKeyword:
      return "a tab after " + subject + ", where a blank must stand" + std::string(kIgnored);
    case LegacyIssue::TableFull:
      return keyword + ": its table is full (" + Num(n.number) + " entries)" + std::string(kIgnored);
    case LegacyIssue::NothingToAdd:
      return keyword + " without its value" + std::string(kIgnored);
    case LegacyIssue::NoSlash:
      return keyword + " without a \"/\" between the two names" + std::string(kIgnored);
    case LegacyIssue::UnknownFormat:
      return keyword + ": unknown format " + subject + std::string(kIgnored);
    case LegacyIssue::UnknownOption:
      return keyword + ": unknown option " + subject + std::string(kIgnored);
    case LegacyIssue::LineCut:
      return "longer than " + Num(n.number) + " characters; the rest of the line is not read";
    case LegacyIssue::ValueCut:
      return keyword + ": the " + subject + " is cut to " + Num(n.number) + " characters";
    case LegacyIssue::WordsDropped:
      return keyword + " takes one word; \"" + subject + "\" after it is not stored";
    case LegacyIssue::NumberCut:
      return keyword + ": " + subject + " is stored as " + Num(n.number);
    case LegacyIssue::TabInValue:
      return keyword + ": a tab in the value is stored with it, where a blank would part two words";
  }
  return {};
}

std::string SaveFailureText(const std::optional<StoreEvent>& failure) {
  return LineText(failure.value_or(StoreEvent{Event::SaveFailed, config::ConfigPath()}));
}

std::string NotLoadedText(const StoreEvent& failure) { return LineText(failure) + "; nothing done"; }

std::string SavedText(const std::string& backup) {
  std::string text = "saved " + config::ConfigPath();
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
  if (choice.by == config::DirectoryNamedBy::Build) return text + " (name another with --dir or NORVANE_DIR)";
  return text;
}

}  // namespace editor
