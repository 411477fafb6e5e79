#include "config/legacy_import.h"

#include <string>

#include "kit/text.h"

namespace config {
namespace {

// A line split as the keywords read it: everything after the keyword, its
// first word, and what follows that word.
struct Words {
  std::string rest;
  std::string arg1;
  std::string rest2;
};

template <std::size_t N>
kit::ShortStr<N> Text(std::string_view text) {
  kit::ShortStr<N> value{};
  value.Set(text);
  return value;
}

std::uint16_t WordOf(std::string_view text) { return static_cast<std::uint16_t>(kit::StrToNum(text)); }
std::uint8_t ByteOf(std::string_view text) { return static_cast<std::uint8_t>(kit::StrToNum(text)); }

// Adds entry after the entries counted so far. A full table takes nothing;
// neither does an entry without its first field, which would stand as a
// free slot inside the counted part of the table.
template <typename Entry, std::size_t N>
void Append(Entry (&table)[N], std::uint8_t& count, const Entry& entry) {
  if (count >= N || entry.Empty()) return;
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
std::uint8_t TakeActionFile(std::string_view word, kit::ShortStr<N>& file) {
  for (const ActionPrefix& p : kActionPrefixes) {
    if (!word.empty() && word.front() == p.prefix) {
      file.Set(word.substr(1));
      return p.action;
    }
  }
  file.Set(word);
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

void ApplyTable(ConfigRecord& r, const Words& w) {
  TableDef entry{};
  entry.Name = w.arg1;
  entry.Action = TakeActionFile(w.rest2, entry.File);
  Append(r.Tables, r.TableCount, entry);
}

void ApplyLimit(ConfigRecord& r, const Words& w) {
  r.PostingLimitLevel = WordOf(w.arg1);
  r.PostingLimitPosts = WordOf(w.rest2);
}

void ApplyNetmail(ConfigRecord& r, const Words& w) {
  std::string path = w.arg1;
  r.NetmailPath = kit::AddBackslash(path);
}

void ApplyRemap(ConfigRecord& r, const Words& w) {
  const std::string_view rest = w.rest;
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return;
  MailboxRemap entry{};
  entry.From = kit::TrimStr(rest.substr(0, slash));
  entry.To = kit::TrimStr(rest.substr(slash + 1));
  Append(r.MailboxRemaps, r.MailboxRemapCount, entry);
}

void ApplyAddressRemap(ConfigRecord& r, const Words& w) {
  AddressRemap entry{};
  entry.From = w.arg1;
  entry.To = w.rest2;
  Append(r.AddressRemaps, r.AddressRemapCount, entry);
}

void ApplyRespond(ConfigRecord& r, const Words& w) {
  InfobotResponse entry{};
  entry.Trigger = w.arg1;
  std::string file_word, subject;
  kit::SplitWord(w.rest2, file_word, subject);
  entry.Action = TakeActionFile(file_word, entry.File);
  entry.Subject = kit::TrimStr(subject);
  Append(r.InfobotResponses, r.InfobotResponseCount, entry);
}

void ApplyUsers(ConfigRecord& r, const Words& w) {
  std::string directory = w.rest2;
  kit::AddBackslash(directory);
  for (const UserBaseFormat& format : kUserBaseFormats)
    if (w.arg1 == format.name) r.UserBasePath = directory + std::string(format.file);
}

void ApplySiteBase(ConfigRecord& r, const Words& w) {
  if (w.arg1 == "JAM") r.MessageBasePath = w.rest2;
}

void ApplyHandleFlag(ConfigRecord& r, const Words& w) {
  const FlagSpec flag = ParseFlagSpec(w.arg1);
  r.HandleFlagGroup = flag.group;
  r.HandleFlagMask = flag.mask;
}

void ApplyRestrict(ConfigRecord& r, const Words& w) {
  RestrictedSite entry{};
  entry.Site = w.arg1;
  const FlagSpec flag = ParseFlagSpec(w.rest2);
  entry.FlagGroup = flag.group;
  entry.FlagMask = flag.mask;
  Append(r.RestrictedSites, r.RestrictedSiteCount, entry);
}

// MERGE side trigger word basename [NOSCAN]: the word between the trigger
// and the base name is not kept.
void ApplyMerge(ConfigRecord& r, const Words& w) {
  ListMerger entry{};
  entry.MatchOn = MatchOnOf(w.arg1);
  std::string trigger, ignored, basename, remainder = w.rest2;
  kit::SplitWord(remainder, trigger, remainder);
  kit::SplitWord(remainder, ignored, remainder);
  kit::SplitWord(remainder, basename, remainder);
  entry.Trigger = trigger;
  entry.Basename = basename;
  entry.Reserved = 0;
  entry.Outbound = remainder == "NOSCAN" ? 1 : 0;
  Append(r.ListMergers, r.ListMergerCount, entry);
}

void ApplyOption(ConfigRecord& r, const Words& w) {
  const std::string_view name = std::string_view(w.arg1).substr(0, kOptionNameLength);
  for (const OptionName& option : kOptionNames)
    if (name == option.name) r.*option.option = 1;
}

struct Keyword {
  std::string_view name;
  void (*apply)(ConfigRecord&, const Words&);
};

const Keyword kKeywords[] = {
    {"TABLE", ApplyTable},
    {"LIMIT", ApplyLimit},
    {"PROCESS", [](ConfigRecord& r, const Words& w) { Append(r.SiteAkas, r.SiteAkaCount, Text<23>(w.arg1)); }},
    {"NETMAIL", ApplyNetmail},
    {"REMAP", ApplyRemap},
    {"UPDATE",
     [](ConfigRecord& r, const Words& w) { Append(r.UpdateSemaphores, r.UpdateSemaphoreCount, Text<80>(w.arg1)); }},
    {"XADDRESS", ApplyAddressRemap},
    {"RESPOND", ApplyRespond},
    {"IGNORE",
     [](ConfigRecord& r, const Words& w) { Append(r.IgnoredAccounts, r.IgnoredAccountCount, Text<35>(w.rest)); }},
    {"USERS", ApplyUsers},
    {"UUCP_ADDRESS", [](ConfigRecord& r, const Words& w) { r.UucpAddress = w.arg1; }},
    {"UUCP_REGATE", [](ConfigRecord& r, const Words& w) { r.UucpSecondary = w.arg1; }},
    {"SITE_ADDRESS", [](ConfigRecord& r, const Words& w) { r.SiteAddress = w.arg1; }},
    {"SITE_NAME", [](ConfigRecord& r, const Words& w) { r.Domain = kit::LowerStr(w.arg1); }},
    {"SITE_BASE", ApplySiteBase},
    {"SITE_SERVERNAME", [](ConfigRecord& r, const Words& w) { r.ServerName = kit::LowerStr(w.arg1); }},
    {"LOG", [](ConfigRecord& r, const Words& w) { r.LogFile = w.arg1; }},
    {"MAX_HANDLE_LENGTH", [](ConfigRecord& r, const Words& w) { r.MaxHandleLength = ByteOf(w.arg1); }},
    {"MIN_HANDLE_LENGTH", [](ConfigRecord& r, const Words& w) { r.MinHandleLength = ByteOf(w.arg1); }},
    {"SET_HANDLE_FLAG", ApplyHandleFlag},
    {"BAD_HANDLE", [](ConfigRecord& r, const Words& w) { Append(r.BadHandles, r.BadHandleCount, Text<20>(w.arg1)); }},
    {"RESTRICT", ApplyRestrict},
    {"ALLOW_UUENCODED",
     [](ConfigRecord& r, const Words& w) {
       Append(r.EncodedFilePermissions, r.EncodedFilePermissionCount, Text<35>(kit::TrimStr(w.rest)));
     }},
    {"MERGE", ApplyMerge},
    {"OPTION", ApplyOption},
};

constexpr std::uint8_t kLongestHandleAllowed = 20;
constexpr std::uint8_t kFallbackLongestHandle = 12;
constexpr std::uint8_t kFallbackShortestHandle = 1;

}  // namespace

void ApplyLegacyLine(ConfigRecord& record, std::string_view line) {
  const std::string upper = kit::UpperStr(line.substr(0, kLegacyLineLimit));
  std::string keyword;
  Words words;
  kit::SplitWord(upper, keyword, words.rest);
  kit::SplitWord(words.rest, words.arg1, words.rest2);
  for (const Keyword& k : kKeywords) {
    if (k.name == keyword) {
      k.apply(record, words);
      return;
    }
  }
}

void CorrectHandleLengths(ConfigRecord& r) {
  if (r.MaxHandleLength < r.MinHandleLength || r.MaxHandleLength > kLongestHandleAllowed)
    r.MaxHandleLength = kFallbackLongestHandle;
  if (r.MinHandleLength > r.MaxHandleLength || r.MinHandleLength == 0) r.MinHandleLength = kFallbackShortestHandle;
}

}  // namespace config
