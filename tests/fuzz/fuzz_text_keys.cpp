// Any lines as the keys and values of --get, --set, --add and --delete on
// the record of an empty directory, entry keys included: nothing may
// crash; what is refused changes nothing; what is taken leaves every text
// within its field, a key set can be got, an added entry is in use, and a
// near name offered for a key is one that is known.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "config/document_layout.h"
#include "config/record.h"
#include "config/table.h"
#include "config/text/document.h"
#include "fuzz_record.h"
#include "fuzz_support.h"

namespace {

bool Same(const config::ConfigRecord& a, const config::ConfigRecord& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

int InUse(config::ConfigRecord& record, std::string_view list) {
  const std::optional<config::DocumentPlace> place = config::PlaceNamed(list);
  const std::optional<config::DocumentList> table = place ? config::ListAt(*place) : std::nullopt;
  return table ? config::CountInUse(config::ViewOf(record, table->Table())) : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const config::ConfigRecord defaults = fuzz::EmptyDirectoryRecord();
  const std::vector<std::string> lines = Lines(fuzz::AsText(data, size));
  if (lines.empty()) return 0;

  for (const std::string& line : lines) {
    config::text::Refused refused{config::text::Refusal::NotToml};
    const std::optional<std::string> value = config::text::ExportKey(defaults, line, &refused);
    fuzz::Check(value.has_value() == config::PlaceNamed(line).has_value() ||
                    refused.what == config::text::Refusal::NoSuchEntry,
                "--get prints every place the document has");
    const std::string nearest = config::NearestName(line);
    fuzz::Check(nearest.empty() || config::PlaceNamed(nearest).has_value(), "a near name is a known one");
  }

  config::ConfigRecord record = defaults;
  if (!config::text::SetValues(lines, record).empty()) {
    fuzz::Check(Same(record, defaults), "a refused --set changes nothing");
  } else {
    fuzz::Check(fuzz::TextsWithinTheirFields(record), "every text set within its field");
    for (const std::string& line : lines)
      fuzz::Check(config::text::ExportKey(record, line.substr(0, line.find('='))).has_value(),
                  "a key set can be got");
  }

  record = defaults;
  const std::vector<std::string> values(lines.begin() + 1, lines.end());
  if (!config::text::AddEntry(lines[0], values, record).empty()) {
    fuzz::Check(Same(record, defaults), "a refused --add changes nothing");
  } else {
    fuzz::Check(fuzz::TextsWithinTheirFields(record), "every text added within its field");
    config::ConfigRecord before = defaults;
    fuzz::Check(InUse(record, lines[0]) == InUse(before, lines[0]) + 1, "--add adds one entry in use");
  }

  record = defaults;
  if (!config::text::DeleteEntry(lines[0], record).empty()) {
    fuzz::Check(Same(record, defaults), "a refused --delete changes nothing");
  } else {
    const std::string list = lines[0].substr(0, lines[0].find_last_of(".["));
    config::ConfigRecord before = defaults;
    fuzz::Check(InUse(record, list) <= InUse(before, list), "--delete adds no entry");
  }
  return 0;
}
