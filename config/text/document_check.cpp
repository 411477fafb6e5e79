// A document told from a keyword text by its content, and the problems of
// the record it makes, each at its line.
#include <cctype>

#include "config/document_layout.h"
#include "config/store.h"
#include "config/text/assignments.h"
#include "config/text/document.h"

namespace config::text {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimmedLeft(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  return text;
}

bool IsBareKeyChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
}

// "key = ", "a.b = ", "'quoted key' = ": what a line of key and value
// begins with. A keyword line has a blank where a key would have "=" or ".".
bool BeginsWithKey(std::string_view line) {
  for (;;) {
    if (line.empty()) return false;
    if (line.front() == '"' || line.front() == '\'') {
      const std::size_t close = line.find(line.front(), 1);
      if (close == std::string_view::npos) return false;
      line.remove_prefix(close + 1);
    } else {
      std::size_t length = 0;
      while (length < line.size() && IsBareKeyChar(line[length])) ++length;
      if (length == 0) return false;
      line.remove_prefix(length);
    }
    line = TrimmedLeft(line);
    if (line.empty()) return false;
    if (line.front() == '=') return true;
    if (line.front() != '.') return false;
    line = TrimmedLeft(line.substr(1));
  }
}

// The node of the document at a place as problems name it
// ("restricted_site.3.site", "userid"); nullptr where it has none.
const toml::node* NodeAt(const toml::table& document, std::string_view where) {
  const std::optional<DocumentPlace> place = PlaceNamed(where);
  if (!place) return nullptr;
  if (place->section == nullptr) return document.get(place->key->key);
  const toml::node* node = document.get(place->section->name);
  const auto element = [](const toml::node* list, int entry) -> const toml::node* {
    const toml::array* array = list != nullptr ? list->as_array() : nullptr;
    return array != nullptr && entry >= 1 ? array->get(static_cast<std::size_t>(entry - 1)) : nullptr;
  };
  const auto member = [](const toml::node* table, std::string_view key) -> const toml::node* {
    const toml::table* keys = table != nullptr ? table->as_table() : nullptr;
    return keys != nullptr ? keys->get(key) : nullptr;
  };
  if (place->section->list != nullptr) {
    if (place->entry) node = element(node, *place->entry);
    return place->key != nullptr ? member(node, place->key->key) : node;
  }
  if (place->key != nullptr) node = member(node, place->key->key);
  return place->entry ? element(node, *place->entry) : node;
}

// Whether a problem at where concerns a place the document gives: the
// place itself, an entry or key of it, or the table it is a key of.
bool Given(const std::vector<std::string>& places, const std::string& where) {
  for (const std::string& place : places) {
    if (where == place || where.starts_with(place + ".") || place.starts_with(where + "."))
      return true;
  }
  return false;
}

// Whether text begins as a document does, whatever follows.
bool LooksLikeDocument(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  while (!text.empty()) {
    const std::size_t end = text.find_first_of("\r\n");
    const std::string_view line = TrimmedLeft(text.substr(0, end));
    if (!line.empty() && line.front() != '#') return line.front() == '[' || BeginsWithKey(line);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return false;
}

}  // namespace

bool IsDocument(std::string_view bytes) {
  Refused not_toml{Refusal::NotToml};
  if (const std::optional<toml::table> parsed = ParseDocument(bytes, not_toml)) return !parsed->empty();
  return LooksLikeDocument(bytes);
}

void AddProblems(DocumentCheck& check, const toml::table& parsed) {
  ConfigRecord written = check.imported;
  PrepareToWrite(written);
  for (RecordProblem& problem : CheckRecord(written)) {
    // Values stored otherwise are told at their lines already.
    const bool told = problem.what == Problem::StoredOtherwise || problem.what == Problem::HostPath;
    if (told || !Given(check.places, problem.where)) continue;
    const toml::node* node = NodeAt(parsed, problem.where);
    const int line = node != nullptr ? static_cast<int>(node->source().begin.line) : 0;
    check.problems.push_back({std::move(problem), line});
  }
}

}  // namespace config::text
