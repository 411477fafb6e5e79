/*
 * Puts into English what the configuration code reports as kinds and numbers: refusals of a
 * change, problems of a record, notes of the keyword import and values stored otherwise than
 * given. The functions only return text; their callers choose the stream and add the line end.
 * RefusalText, ProblemText and NoteText each switch on the kind, and the same number or text field
 * means something else from one kind to the next, so a case must be read together with the code
 * that fills it. Texts held in code page 437 go through Shown on their way out.
 */
#include "editor/text_messages.h"

#include <string_view>

#include "config/address.h"
#include "config/field_rules.h"
#include "platform/cp437.h"

namespace editor {
namespace {

using config::text::Refusal;
using config::text::Wants;

std::string Num(long n) { return std::to_string(n); }

// Choice words as a list: "RA, Text, None".
std::string WordList(std::string_view words) {
  std::string list;
  // The words come in one string, parted by bars: "RA|Text|None" gives "RA, Text, None". An empty
  // string gives an empty list.
  for (char c : words) list += c == '|' ? std::string(", ") : std::string(1, c);
  return list;
}

// The phrases follow "takes " in RefusalText, as in "takes a number", so they carry their own
// article and no full stop.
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

// Starts with its own separator, as kHostPathHint does, because both are hung on a finished
// phrase. The notes without this ending are those where something of the line is still used.
constexpr std::string_view kIgnored = "; the line is ignored";

// A text stored, as the document quotes it where it can.
std::string Quoted(const std::string& cp437) { return "'" + Shown(cp437) + "'"; }

constexpr std::string_view kHostPathHint =
    ", a path of this machine: the gateway wants its own DOS path there (C:\\NORVANE\\NORVANE.LOG)";

// None falls through to the empty text, as does a number outside the enum, which the cast in
// ProblemText could bring.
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
  // The editor's correction can itself fall short of a whole address, so its result is tested
  // again. The test takes the stored bytes, and only the message takes the UTF-8 form.
  if (config::FaultOf(stored) != config::AddressFault::None)
    return " (the editor makes it " + Shown(stored) + ", no whole address either)";
  return " (the editor makes it " + Shown(stored) + ")";
}

}  // namespace

// Each case builds the sentence without the key, which the last line puts in front. A value of 300
// with a limit of 255 gives "KEY: 300 is outside 0 to 255".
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
      // limit is the number of entries the list has now, not its capacity: 0 gives "no entries", 1
      // gives "1 entry", 3 gives "3 entries".
      what = "no such entry; " + r.detail + " has " +
             (r.limit == 0 ? std::string("no entries") : Num(r.limit) + (r.limit == 1 ? " entry" : " entries"));
      break;
    case Refusal::ListFull:
      what = "the list is full: it holds " + Num(r.limit) + " entries";
      break;
    case Refusal::EmptyFirstField:
      // Here words is the name of the missing first field, not a list of choices as in NotAChoice.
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
  // A refusal that concerns no key has none, and its sentence then stands without a leading colon.
  return r.key.empty() ? what : r.key + ": " + what;
}

std::string ProblemText(const config::RecordProblem& p) {
  using config::Problem;
  switch (p.what) {
    case Problem::CountAboveCapacity:
      return "count " + Num(p.value) + " is above the " + Num(p.limit) + " entries the table holds";
    // value is the count the record states, limit the entries found in use: 5 and 3 give "count 5,
    // but 3 entries are in use".
    case Problem::CountNotInUse:
      return "count " + Num(p.value) + ", but " + Num(p.limit) + " entries are in use (a save counts them)";
    case Problem::HiddenEntries:
      return "empty, and hides " + Num(p.value) + " later " + (p.value == 1 ? "entry" : "entries") +
             " from the list screen";
    case Problem::TextTooLong:
      return "length " + Num(p.value) + " is above its " + Num(p.limit) + " characters";
    // limit is no limit here but the position of the character.
    case Problem::ControlByte:
      return "holds the control byte " + Num(p.value) + " at character " + Num(p.limit);
    case Problem::NotAnAddress:
      // An empty text means the editor would keep nothing of the address, so the fault is not
      // spelled out.
      if (p.text.empty()) return "holds no address (the editor empties it)";
      // value carries the AddressFault as a number, and limit serves as a yes or no: other than 0,
      // the editor's version in text is told as well.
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
      // text holds the choice words with their bars here, where the cases above hold a stored
      // text.
      return Num(p.value) + " is none of " + WordList(p.text);
    case Problem::NotAFlag:
      return "group " + Num(p.value) + " with mask " + Num(p.limit) + " is no flag (A1 to D8, or none)";
    case Problem::UseridLength:
      // The lower bound is a constant, while the upper one comes with the problem.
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
  // The hint depends on the text as given, not on what the screen makes of it. A value without a
  // field gets no hint, and the null test must stay first.
  if (told.field != nullptr && config::IsHostPath(*told.field, told.given)) text += kHostPathHint;
  return text;
}

std::string ProblemLine(const config::RecordProblem& problem, std::string_view place) {
  // place brings its own separator at its end, so nothing is put between it and where.
  return std::string(place) + problem.where + ": " + ProblemText(problem);
}

// An empty result means there is nothing to announce; Finish tests for it and then says nothing.
std::string SaveWouldWriteText(config::LoadedFrom from) {
  const std::string path = config::ConfigPath();
  switch (from) {
    case config::LoadedFrom::NoFile:
      return "a save would create " + path;
    case config::LoadedFrom::OtherFile: {
      const std::string backup = config::BackupPath();
      // Only the name after the last slash is shown: "/srv/norvane/NORVANE.BAK" gives
      // "NORVANE.BAK". Without a slash, rfind gives npos, npos + 1 wraps to 0, and the whole path
      // stays.
      return "a save would write the record over the keyword text in " + path + " (the old file kept as " +
             backup.substr(backup.rfind('/') + 1) + ")";
    }
    case config::LoadedFrom::Record:
    case config::LoadedFrom::ReadOnlyRecord:
    case config::LoadedFrom::InUse:
    case config::LoadedFrom::Unreadable:
      break;
  }
  return {};
}

// number changes its meaning with the issue: the capacity for TableFull, a length in characters
// for LineCut and ValueCut, the value stored for NumberCut, where 300 stored as 255 reads "KEY:
// 300 is stored as 255".
std::string NoteText(const config::LegacyNote& n) {
  using config::LegacyIssue;
  const std::string keyword = Shown(n.keyword), subject = Shown(n.subject);
  switch (n.issue) {
    case LegacyIssue::UnknownKeyword:
      // kIgnored is made a string first because + does not join a string and a string_view before
      // C++26; the += in StoredByScreenText does.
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

}  // namespace editor
