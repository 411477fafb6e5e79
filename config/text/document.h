// The whole configuration record as a TOML document, laid out as the
// screens show it (config/document_layout.h), and back. Texts are code page
// 437 bytes, written as UTF-8 one to one. The export of a record imported
// onto that record changes none of its bytes.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/record.h"

namespace config::text {

// The document of record. heading: the comment lines it begins with.
std::string ExportDocument(const ConfigRecord& record, std::span<const std::string> heading);

// One place of the document as --get prints it: a text as its text,
// another value or a list as the document writes it, a table as its lines.
// Nothing for a key the document has not.
std::optional<std::string> ExportKey(const ConfigRecord& record, std::string_view key);

// The words a key takes, as a VALUE may give them ("true", "Reply and
// forward"): those of a choice, and true and false; none for a key of
// another kind. The key as config::DocumentKeyNamed takes it; nothing for a
// key the document has not.
std::optional<std::vector<std::string>> WordsOf(std::string_view key);

// Why a document, or an assignment, is refused.
enum class Refusal {
  NotToml,         // detail: the parser's words
  NotAnAssignment, // a --set without "=": key is the argument
  UnknownKey,
  WrongType,       // wants: what the key takes
  NoCodePage437,   // detail: the character (U+20AC)
  TooLong,         // value: the length; limit: the capacity
  OutOfRange,      // value; low, limit: what the field holds
  NotAChoice,      // detail: the word; words: the choices
  NotAFlag,        // detail: the text
  TooManyEntries,  // value: the entries; limit: the capacity
};

// What a key takes.
enum class Wants { Text, YesNo, Number, Choice, Flag, List, Table };

struct Refused {
  Refusal what;
  std::string key = {};  // as the document names it: "restricted_site[3].site"
  int line = 0, column = 0;  // in the document; 0 when it has none (--set)
  std::string detail = {};
  long value = 0, low = 0, limit = 0;
  Wants wants = Wants::Text;
  std::string_view words = {};  // of a choice, "|" between two
};

// Applies document to record: a key that is present sets its field, a list
// that is present replaces its table. On any refusal record is unchanged;
// every refusal is returned, in the order of the document.
std::vector<Refused> ImportDocument(std::string_view document, ConfigRecord& record);

// Applies "KEY=VALUE" assignments by the same rules. VALUE is written as in
// the document ("true", "12", "['A', 'B']"); for a key that takes a text, a
// VALUE that is not a quoted string is the text itself.
std::vector<Refused> SetValues(std::span<const std::string> assignments, ConfigRecord& record);

}  // namespace config::text
