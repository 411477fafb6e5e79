// Places of the document by name: the keys --get, --set, --add and
// --delete take, and the known name nearest to one that is not.
#include <algorithm>
#include <vector>

#include "config/document_layout.h"

namespace config {
namespace {

// A name split at its dots, with the number of an entry, if it has one,
// taken out: "restricted_site.3.site" and "restricted_site[3].site" both
// give the words restricted_site and site, entry 3 after the first word.
struct NameParts {
  std::vector<std::string_view> words;
  std::optional<int> entry;
  std::string_view number;  // as written
  std::size_t number_at = 0;  // the words before it
  bool brackets = false;      // written as "[3]"
};

bool AllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Any number past every table is as good as any other: no overflow.
int EntryNumber(std::string_view digits) {
  constexpr int kPastEveryTable = 1000000;
  int number = 0;
  for (char c : digits) number = std::min(kPastEveryTable, number * 10 + (c - '0'));
  return number;
}

std::optional<NameParts> Split(std::string_view name) {
  NameParts parts;
  auto take_number = [&](std::string_view digits, bool brackets) {
    if (parts.entry || !AllDigits(digits)) return false;
    parts.entry = EntryNumber(digits);
    parts.number = digits;
    parts.number_at = parts.words.size();
    parts.brackets = brackets;
    return true;
  };
  for (;;) {
    const std::size_t dot = name.find('.');
    std::string_view word = name.substr(0, dot);
    if (const std::size_t open = word.find('['); open != std::string_view::npos) {
      // "restricted_site[3]": a word, then its entry.
      if (word.back() != ']' || open == 0) return std::nullopt;
      const std::string_view digits = word.substr(open + 1, word.size() - open - 2);
      word = word.substr(0, open);
      parts.words.push_back(word);
      if (!take_number(digits, true)) return std::nullopt;
    } else if (AllDigits(word)) {
      if (parts.words.empty() || !take_number(word, false)) return std::nullopt;
    } else if (word.empty()) {
      return std::nullopt;
    } else {
      parts.words.push_back(word);
    }
    if (dot == std::string_view::npos) return parts;
    name.remove_prefix(dot + 1);
  }
}

// parts written back as a name, in the notation they were written in.
std::string Written(const NameParts& parts) {
  std::string name;
  for (std::size_t i = 0; i <= parts.words.size(); ++i) {
    if (parts.entry && i == parts.number_at)
      name += parts.brackets ? "[" + std::string(parts.number) + "]" : "." + std::string(parts.number);
    if (i == parts.words.size()) break;
    if (i > 0) name += ".";
    name += parts.words[i];
  }
  return name;
}

// Every name the document knows with the shape of parts: as many words,
// and the number of an entry where parts has it.
std::vector<NameParts> NamesShapedAs(const NameParts& parts) {
  std::vector<NameParts> names;
  auto add = [&](std::vector<std::string_view> words) {
    if (words.size() != parts.words.size()) return;
    NameParts name = parts;
    name.words = std::move(words);
    names.push_back(std::move(name));
  };
  if (!parts.entry) add({kRevisionKey.key});
  for (const DocumentSection& section : DocumentSections()) {
    const bool list = section.list != nullptr;
    if (!parts.entry || (list && parts.number_at == 1)) add({section.name});
    for (const DocumentKey& key : section.keys) {
      if (!parts.entry ? !list
                       : list ? parts.number_at == 1 : BareList(key) != nullptr && parts.number_at == 2)
        add({section.name, key.key});
    }
  }
  return names;
}

// The edits (an insertion, a deletion, a replacement or two neighbours
// swapped) that make one name of the other.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i)
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  return d[a.size()][b.size()];
}

}  // namespace

std::optional<DocumentPlace> PlaceNamed(std::string_view name) {
  const std::optional<NameParts> parts = Split(name);
  if (!parts) return std::nullopt;
  const std::vector<std::string_view>& words = parts->words;
  if (words.size() == 1 && !parts->entry && words[0] == kRevisionKey.key)
    return DocumentPlace{nullptr, &kRevisionKey, std::nullopt};
  const DocumentSection* section = SectionNamed(words[0]);
  if (section == nullptr) return std::nullopt;
  DocumentPlace place{section, nullptr, parts->entry};
  const bool is_list = section->list != nullptr;
  if (words.size() == 1) {
    // "restricted_site", "restricted_site.3"; a form has no entries.
    if (parts->entry && (!is_list || parts->number_at != 1)) return std::nullopt;
    return place;
  }
  if (words.size() != 2) return std::nullopt;
  place.key = KeyNamed(*section, words[1]);
  if (place.key == nullptr) return std::nullopt;
  if (is_list) {
    // "restricted_site.3.site": the key of an entry, never of the list.
    if (!parts->entry || parts->number_at != 1) return std::nullopt;
  } else if (parts->entry) {
    // "userid.bad_handles.4": an entry of a form's list of bare texts.
    if (BareList(*place.key) == nullptr || parts->number_at != 2) return std::nullopt;
  }
  return place;
}

std::string NameOf(const DocumentPlace& place) {
  if (place.section == nullptr) return std::string(kRevisionKey.key);
  if (place.section->list != nullptr) {
    if (!place.entry) return std::string(place.section->name);
    if (place.key == nullptr) return EntryPath(place.section->name, *place.entry);
    return EntryKeyPath(place.section->name, *place.entry, *place.key);
  }
  if (place.key == nullptr) return std::string(place.section->name);
  const std::string key = KeyPath(*place.section, *place.key);
  return place.entry ? EntryPath(key, *place.entry) : key;
}

std::string NearestName(std::string_view name) {
  const std::optional<NameParts> parts = Split(name);
  if (!parts || parts->words.empty()) return {};
  // A key of a form named under another form: its own form.
  if (!parts->entry && parts->words.size() == 2) {
    for (const DocumentSection& section : DocumentSections())
      if (section.list == nullptr && KeyNamed(section, parts->words[1]) != nullptr)
        return std::string(section.name) + "." + std::string(parts->words[1]);
  }
  const std::vector<NameParts> candidates = NamesShapedAs(*parts);
  // The start of one key: that key.
  const std::string_view last = parts->words.back();
  const NameParts* started = nullptr;
  for (const NameParts& candidate : candidates) {
    if (!candidate.words.back().starts_with(last)) continue;
    if (started != nullptr) {
      started = nullptr;
      break;
    }
    started = &candidate;
  }
  if (started != nullptr && std::equal(parts->words.begin(), parts->words.end() - 1, started->words.begin()))
    return Written(*started);
  std::string nearest;
  std::size_t best = std::string::npos;
  for (const NameParts& candidate : candidates) {
    const std::string written = Written(candidate);
    const std::size_t distance = EditDistance(name, written);
    if (distance < best) best = distance, nearest = written;
  }
  const std::size_t near_enough = std::max<std::size_t>(2, nearest.size() / 5);
  return best <= near_enough ? nearest : std::string();
}

}  // namespace config
