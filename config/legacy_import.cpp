#include "config/legacy_import.h"

#include <cstring>
#include <string>

#include "base/files.h"
#include "base/text.h"

namespace config {
namespace {

// A line split as the keywords read it: everything after the keyword, its
// first word, and what follows that word.
struct Words {
  std::string rest;
  std::string arg1;
  std::string rest2;
};

// One line being applied to the record, and what it loses.
struct Line {
  ConfigRecord& r;
  std::string keyword;
  LegacyNotes* notes;  // nullptr: nobody asks

  void Note(LegacyIssue issue, std::string_view subject = {}, long number = 0) const {
    if (notes) notes->push_back(LegacyNote{0, issue, keyword, std::string(subject), number});
  }
};

// Stores text into field, cut to its capacity; what stands for names the
// value in a note of the cut.
template <std::size_t N>
void Put(const Line& line, base::ShortStr<N>& field, std::string_view text, std::string_view what) {
  if (text.size() > N) line.Note(LegacyIssue::ValueCut, what, N);
  field.Set(text);
}

template <std::size_t N>
base::ShortStr<N> Text(const Line& line, std::string_view text, std::string_view what) {
  base::ShortStr<N> value{};
  Put(line, value, text, what);
  return value;
}

// The leading number of text, stored as its low bits in a field of type T.
template <typename T>
T NumberOf(const Line& line, std::string_view text) {
  const std::int32_t number = base::StrToNum(text);
  const T stored = static_cast<T>(number);
  if (number != stored) line.Note(LegacyIssue::NumberCut, std::to_string(number), stored);
  return stored;
}
std::uint16_t WordOf(const Line& line, std::string_view text) { return NumberOf<std::uint16_t>(line, text); }
std::uint8_t ByteOf(const Line& line, std::string_view text) { return NumberOf<std::uint8_t>(line, text); }

// Adds entry after the entries counted so far. A full table takes nothing;
// neither does an entry without its first field, which would stand as a
// free slot inside the counted part of the table.
template <typename Entry, std::size_t N>
void Append(const Line& line, Entry (&table)[N], std::uint8_t& count, const Entry& entry) {
  if (count >= N) return line.Note(LegacyIssue::TableFull, {}, N);
  if (entry.Empty()) return line.Note(LegacyIssue::NothingToAdd);
  table[count++] = entry;
}

// A leading "*" or "?" on a file word chooses what the entry does with it.
struct ActionPrefix {
  char prefix;
  std::uint8_t action;
};
constexpr ActionPrefix kActionPrefixes[] = {{'*', 2}, {'?', 1}};
constexpr std::uint8_t kActionReturn = 0;

// Stores word into file, without its prefix, and returns the action.
template <std::size_t N>
std::uint8_t TakeActionFile(const Line& line, std::string_view word, base::ShortStr<N>& file) {
  for (const ActionPrefix& p : kActionPrefixes) {
    if (!word.empty() && word.front() == p.prefix) {
      Put(line, file, word.substr(1), "file");
      return p.action;
    }
  }
  Put(line, file, word, "file");
  return kActionReturn;
}

struct MatchSide {
  char letter;
  std::uint8_t match_on;
};
constexpr MatchSide kMatchSides[] = {{'T', 0}, {'F', 1}};
constexpr std::uint8_t kMatchDisabled = 2;

std::uint8_t MatchOnOf(std::string_view side) {
  for (const MatchSide& m : kMatchSides)
    if (!side.empty() && side.front() == m.letter) return m.match_on;
  return kMatchDisabled;
}

// User base formats and what follows the directory in the stored path.
struct UserBaseFormat {
  std::string_view name;
  std::string_view file;
};
constexpr UserBaseFormat kUserBaseFormats[] = {{"RA2", "USERS.BBS"}, {"ASCII", ""}};

struct OptionName {
  std::string_view name;  // compared with the first six characters
  std::uint8_t ConfigRecord::*option;
};
constexpr OptionName kOptionNames[] = {
    {"DOT_RE", &ConfigRecord::RetryUnderbars},     {"UUCP_H", &ConfigRecord::ExportUucpHeader},
    {"DUMB_A", &ConfigRecord::CheckDumbAddresses}, {"KEEP_S", &ConfigRecord::SetKeepSent},
    {"ALL_FO", &ConfigRecord::ImportAllAsPublic},  {"LOWER_", &ConfigRecord::LowercaseOutbound},
    {"CACHE_", &ConfigRecord::CacheTables},        {"FIX_BA", &ConfigRecord::ConvertBangPaths},
    {"DIRECT", &ConfigRecord::SetDirect},          {"KILL_F", &ConfigRecord::DeleteKludges},
};
constexpr std::size_t kOptionNameLength = 6;

void ApplyTable(Line& l, const Words& w) {
  TableDef entry{};
  Put(l, entry.Name, w.arg1, "name");
  entry.Action = TakeActionFile(l, w.rest2, entry.File);
  Append(l, l.r.Tables, l.r.TableCount, entry);
}

void ApplyLimit(Line& l, const Words& w) {
  l.r.PostingLimitLevel = WordOf(l, w.arg1);
  l.r.PostingLimitPosts = WordOf(l, w.rest2);
}

void ApplyNetmail(Line& l, const Words& w) {
  std::string path = w.arg1;
  Put(l, l.r.NetmailPath, base::AddBackslash(path), "path");
}

void ApplyRemap(Line& l, const Words& w) {
  const std::string_view rest = w.rest;
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return l.Note(LegacyIssue::NoSlash);
  MailboxRemap entry{};
  Put(l, entry.From, base::TrimStr(rest.substr(0, slash)), "mailbox");
  Put(l, entry.To, base::TrimStr(rest.substr(slash + 1)), "target");
  Append(l, l.r.MailboxRemaps, l.r.MailboxRemapCount, entry);
}

void ApplyAddressRemap(Line& l, const Words& w) {
  AddressRemap entry{};
  Put(l, entry.From, w.arg1, "address");
  Put(l, entry.To, w.rest2, "target");
  Append(l, l.r.AddressRemaps, l.r.AddressRemapCount, entry);
}

void ApplyRespond(Line& l, const Words& w) {
  InfobotResponse entry{};
  Put(l, entry.Trigger, w.arg1, "trigger");
  std::string file_word, subject;
  base::SplitWord(w.rest2, file_word, subject);
  entry.Action = TakeActionFile(l, file_word, entry.File);
  Put(l, entry.Subject, base::TrimStr(subject), "subject");
  Append(l, l.r.InfobotResponses, l.r.InfobotResponseCount, entry);
}

void ApplyUsers(Line& l, const Words& w) {
  std::string directory = w.rest2;
  base::AddBackslash(directory);
  for (const UserBaseFormat& format : kUserBaseFormats)
    if (w.arg1 == format.name) return Put(l, l.r.UserBasePath, directory + std::string(format.file), "path");
  l.Note(LegacyIssue::UnknownFormat, w.arg1);
}

void ApplySiteBase(Line& l, const Words& w) {
  if (w.arg1 != "JAM") return l.Note(LegacyIssue::UnknownFormat, w.arg1);
  Put(l, l.r.MessageBasePath, w.rest2, "path");
}

void ApplyHandleFlag(Line& l, const Words& w) {
  const FlagSpec flag = ParseFlagSpec(w.arg1);
  l.r.HandleFlagGroup = flag.group;
  l.r.HandleFlagMask = flag.mask;
}

void ApplyRestrict(Line& l, const Words& w) {
  RestrictedSite entry{};
  Put(l, entry.Site, w.arg1, "site");
  const FlagSpec flag = ParseFlagSpec(w.rest2);
  entry.FlagGroup = flag.group;
  entry.FlagMask = flag.mask;
  Append(l, l.r.RestrictedSites, l.r.RestrictedSiteCount, entry);
}

// MERGE side trigger word basename [NOSCAN]: the word between the trigger
// and the base name is not kept.
void ApplyMerge(Line& l, const Words& w) {
  ListMerger entry{};
  entry.MatchOn = MatchOnOf(w.arg1);
  std::string trigger, ignored, basename, remainder = w.rest2;
  base::SplitWord(remainder, trigger, remainder);
  base::SplitWord(remainder, ignored, remainder);
  base::SplitWord(remainder, basename, remainder);
  Put(l, entry.Trigger, trigger, "trigger");
  Put(l, entry.Basename, basename, "basename");
  entry.Reserved = 0;
  entry.Outbound = remainder == "NOSCAN" ? 1 : 0;
  Append(l, l.r.ListMergers, l.r.ListMergerCount, entry);
}

void ApplyOption(Line& l, const Words& w) {
  const std::string_view name = std::string_view(w.arg1).substr(0, kOptionNameLength);
  for (const OptionName& option : kOptionNames)
    if (name == option.name) return void(l.r.*option.option = 1);
  l.Note(LegacyIssue::UnknownOption, w.arg1);
}

// What a keyword takes of the line: its first word only (what follows is
// dropped), or more.
enum class Takes { OneWord, Words };

struct Keyword {
  std::string_view name;
  Takes takes;
  void (*apply)(Line&, const Words&);
};

const Keyword kKeywords[] = {
    {"TABLE", Takes::Words, ApplyTable},
    {"LIMIT", Takes::Words, ApplyLimit},
    {"PROCESS", Takes::OneWord,
     [](Line& l, const Words& w) { Append(l, l.r.SiteAkas, l.r.SiteAkaCount, Text<23>(l, w.arg1, "address")); }},
    {"NETMAIL", Takes::OneWord, ApplyNetmail},
    {"REMAP", Takes::Words, ApplyRemap},
    {"UPDATE", Takes::OneWord,
     [](Line& l, const Words& w) {
       Append(l, l.r.UpdateSemaphores, l.r.UpdateSemaphoreCount, Text<80>(l, w.arg1, "path"));
     }},
    {"XADDRESS", Takes::Words, ApplyAddressRemap},
    {"RESPOND", Takes::Words, ApplyRespond},
    {"IGNORE", Takes::Words,
     [](Line& l, const Words& w) {
       Append(l, l.r.IgnoredAccounts, l.r.IgnoredAccountCount, Text<35>(l, w.rest, "name"));
     }},
    {"USERS", Takes::Words, ApplyUsers},
    {"UUCP_ADDRESS", Takes::OneWord, [](Line& l, const Words& w) { Put(l, l.r.UucpAddress, w.arg1, "address"); }},
    {"UUCP_REGATE", Takes::OneWord, [](Line& l, const Words& w) { Put(l, l.r.UucpSecondary, w.arg1, "address"); }},
    {"SITE_ADDRESS", Takes::OneWord, [](Line& l, const Words& w) { Put(l, l.r.SiteAddress, w.arg1, "address"); }},
    {"SITE_NAME", Takes::OneWord,
     [](Line& l, const Words& w) { Put(l, l.r.Domain, base::LowerStr(w.arg1), "domain"); }},
    {"SITE_BASE", Takes::Words, ApplySiteBase},
    {"SITE_SERVERNAME", Takes::OneWord,
     [](Line& l, const Words& w) { Put(l, l.r.ServerName, base::LowerStr(w.arg1), "name"); }},
    {"LOG", Takes::OneWord, [](Line& l, const Words& w) { Put(l, l.r.LogFile, w.arg1, "path"); }},
    {"MAX_HANDLE_LENGTH", Takes::OneWord,
     [](Line& l, const Words& w) { l.r.MaxHandleLength = ByteOf(l, w.arg1); }},
    {"MIN_HANDLE_LENGTH", Takes::OneWord,
     [](Line& l, const Words& w) { l.r.MinHandleLength = ByteOf(l, w.arg1); }},
    {"SET_HANDLE_FLAG", Takes::OneWord, ApplyHandleFlag},
    {"BAD_HANDLE", Takes::OneWord,
     [](Line& l, const Words& w) { Append(l, l.r.BadHandles, l.r.BadHandleCount, Text<20>(l, w.arg1, "handle")); }},
    {"RESTRICT", Takes::Words, ApplyRestrict},
    {"ALLOW_UUENCODED", Takes::Words,
     [](Line& l, const Words& w) {
       Append(l, l.r.EncodedFilePermissions, l.r.EncodedFilePermissionCount,
              Text<35>(l, base::TrimStr(w.rest), "name"));
     }},
    {"MERGE", Takes::Words, ApplyMerge},
    {"OPTION", Takes::OneWord, ApplyOption},
};

const Keyword* KeywordNamed(std::string_view name) {
  for (const Keyword& k : kKeywords)
    if (k.name == name) return &k;
  return nullptr;
}

// Blank lines and lines that start with anything but a letter (comments of
// any form) are no settings; an unknown word that starts with a letter was
// meant as one. The keyword is upper-cased already.
bool MeantAsSetting(std::string_view keyword) {
  return !keyword.empty() && keyword.front() >= 'A' && keyword.front() <= 'Z';
}

constexpr std::uint8_t kLongestHandleAllowed = 20;
constexpr std::uint8_t kFallbackLongestHandle = 12;
constexpr std::uint8_t kFallbackShortestHandle = 1;

}  // namespace

void ApplyLegacyLine(ConfigRecord& record, std::string_view text, LegacyNotes* notes) {
  const std::string upper = base::UpperStr(text.substr(0, kLegacyLineLimit));
  std::string keyword;
  Words words;
  base::SplitWord(upper, keyword, words.rest);
  base::SplitWord(words.rest, words.arg1, words.rest2);

  LegacyNotes found;
  Line line{record, keyword, notes != nullptr ? &found : nullptr};
  if (text.size() > kLegacyLineLimit) line.Note(LegacyIssue::LineCut, {}, kLegacyLineLimit);
  if (const Keyword* k = KeywordNamed(keyword)) {
    if (words.arg1.find('\t') != std::string::npos) line.Note(LegacyIssue::TabInValue);
    if (k->takes == Takes::OneWord && !words.rest2.empty()) line.Note(LegacyIssue::WordsDropped, words.rest2);
    k->apply(line, words);
  } else if (MeantAsSetting(keyword)) {
    // A tab does not split: "SITE_NAME<tab>x" is one unknown word.
    line.keyword = keyword.substr(0, keyword.find('\t'));
    if (line.keyword != keyword && KeywordNamed(line.keyword))
      line.Note(LegacyIssue::TabAfterKeyword, line.keyword);
    else
      line.Note(LegacyIssue::UnknownKeyword, line.keyword);
  }
  if (notes == nullptr) return;
  // An ignored line tells why, and nothing of the values it would have cut.
  for (const LegacyNote& note : found) {
    if (note.Ignored()) {
      notes->push_back(note);
      return;
    }
  }
  notes->insert(notes->end(), found.begin(), found.end());
}

LegacyTextRead ReadLegacyText(const std::string& path, ConfigRecord& record, LegacyNotes* notes) {
  base::SharedTextFile text;
  if (const base::OpenOutcome opened =
          base::OpenSharedText(text, path, base::kTextModeRead, base::ShareReadWriteDenyNone);
      !opened)
    return {opened.result};
  std::string line;
  int number = 0;
  // One character more than a line takes, so that a longer line is noticed.
  while (base::ReadLine(text, line, kLegacyLineLimit + 1)) {
    ++number;
    const std::size_t before = notes != nullptr ? notes->size() : 0;
    ApplyLegacyLine(record, line, notes);
    if (notes != nullptr)
      for (std::size_t i = before; i < notes->size(); ++i) (*notes)[i].line = number;
  }
  const int result = text.error ? text.file.LastError() : platform::kIoOk;
  base::CloseSharedText(text);
  return {result};
}

LegacyTextRead BuildFromLegacyText(const std::string& path, ConfigRecord& record, LegacyNotes* notes) {
  std::memset(&record, 0, sizeof record);
  const LegacyTextRead read = ReadLegacyText(path, record, notes);
  if (read) CorrectHandleLengths(record);
  return read;
}

int IgnoredLines(const LegacyNotes& notes) {
  int ignored = 0;
  for (const LegacyNote& note : notes)
    if (note.Ignored()) ++ignored;
  return ignored;
}

void CorrectHandleLengths(ConfigRecord& r) {
  if (r.MaxHandleLength < r.MinHandleLength || r.MaxHandleLength > kLongestHandleAllowed)
    r.MaxHandleLength = kFallbackLongestHandle;
  if (r.MinHandleLength > r.MaxHandleLength || r.MinHandleLength == 0) r.MinHandleLength = kFallbackShortestHandle;
}

}  // namespace config
