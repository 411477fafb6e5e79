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
#include "config/record_check.h"
#include "config/record_fields.h"

namespace config::text {

// The document of record. heading: the comment lines it begins with.
std::string ExportDocument(const ConfigRecord& record, std::span<const std::string> heading);

struct Refused;

// One place of the document as --get prints it: a text as its text,
// another value or a list as the document writes it, an entry of a list as
// an inline table, a table as its lines. Nothing for a key the document has
// not, or an entry past those of its list, and why in refused when given.
std::optional<std::string> ExportKey(const ConfigRecord& record, std::string_view key,
                                     Refused* refused = nullptr);

// The words a key takes, as a VALUE may give them ("true", "Reply and
// forward"): those of a choice, and true and false; none for a key of
// another kind. The key as config::DocumentKeyNamed takes it; nothing for a
// key the document has not.
std::optional<std::vector<std::string>> WordsOf(std::string_view key);

// Why a document, or an assignment, is refused.
enum class Refusal {
  NotToml,         // detail: the parser's words
  NotAnAssignment, // a --set without "=": key is the argument
  UnknownKey,      // detail: the nearest known key, or empty
  WrongType,       // wants: what the key takes
  NoCodePage437,   // detail: the character (U+20AC)
  OutOfRange,      // value; low, limit: what the field holds
  NotAChoice,      // detail: the word; words: the choices
  TooManyEntries,  // value: the entries; limit: the capacity
  WholeAndKeys,    // a --set of a table whole and of its keys; detail: the table
  NoSuchEntry,     // value: the entry asked for; limit: the entries; detail: the list
  ListFull,        // limit: the capacity; detail: the list
  EmptyFirstField, // detail: the list; words: its first key, empty for bare texts
  NotAList,        // --add of a key that holds no list
  NotAnEntry,      // --delete of a key that names no entry
  OneValueOnly,    // --add of a list of bare texts, with more than one value
};

// What a key takes.
enum class Wants { Text, YesNo, Number, Choice, Flag, List, Table };

struct Refused {
  Refusal what;
  std::string key = {};  // as the document names it: "restricted_site.3.site"
  int line = 0, column = 0;  // in the document; 0 when it has none (--set)
  std::string detail = {};
  long value = 0, low = 0, limit = 0;
  Wants wants = Wants::Text;
  std::string_view words = {};  // of a choice, "|" between two
};

// A value stored otherwise than it was given: as typing it into its field
// on its screen stores it.
struct StoredOtherwise {
  std::string key;           // as the document names it: "general.domain"
  int line = 0, column = 0;  // of the value in the document; 0 when it has none (--set)
  std::string given;         // the text given, code page 437
  std::string stored;        // the text stored ("B3" for a flag)
  const RecordField* field = nullptr;  // where it is stored
  int entry = 1;
};

// Applies document to record: a key that is present sets its field, a list
// that is present replaces its table. On any refusal record is unchanged;
// every refusal is returned, in the order of the document.
//
// A text or a flag that differs from what the export writes for the
// stored bytes is stored as its screen stores it when it is typed into
// its field (config/field_rules.h): through the field's edit kind, its
// edit length and capacity, and its exit procedure; a site address that
// changes sets the first site address too. So a text longer than its field
// is cut as its edit cuts it, and a flag text the screen makes No is No:
// neither is refused. A value the export wrote stays as it is, byte for
// byte. Each value stored otherwise is told in *stored_otherwise (when
// given), in the order of the document.
std::vector<Refused> ImportDocument(std::string_view document, ConfigRecord& record,
                                    std::vector<StoredOtherwise>* stored_otherwise = nullptr);

// Applies "KEY=VALUE" assignments by the same rules. VALUE is written as in
// the document ("true", "12", "['A', 'B']"); for a key that takes a text, a
// VALUE that is not a quoted string is the text itself. A KEY may name one
// value of an entry the list holds ("restricted_site.3.site"), or the whole
// entry as an inline table.
std::vector<Refused> SetValues(std::span<const std::string> assignments, ConfigRecord& record,
                               std::vector<StoredOtherwise>* stored_otherwise = nullptr);

// Adds an entry to list as Ins does on a list screen: the first free entry
// is cleared and takes the values, "FIELD=VALUE" each (a field left out is
// empty), or for a list of bare texts the one VALUE. Refused: a full list,
// and an entry whose first field is empty, which the screen abandons.
std::vector<Refused> AddEntry(std::string_view list, std::span<const std::string> values, ConfigRecord& record,
                              std::vector<StoredOtherwise>* stored_otherwise = nullptr);

// Deletes the entry key names ("restricted_site.3") as Del does on a list
// screen: the later entries of the list move up one place each.
std::vector<Refused> DeleteEntry(std::string_view key, ConfigRecord& record);

// A problem of the record a document makes, at the line of the document
// where its place stands (0 where the document has no line for it).
struct DocumentProblem {
  RecordProblem problem;
  int line = 0;
};

// What document would be refused for, every value of it that its screen
// stores otherwise, whether or not it differs from what record holds, and
// what an import onto record would make; record is not changed. Addresses
// are completed from the site address the document gives, or else from
// record's. When nothing is refused, the problems --check finds in the
// record a save of the import would write, at the places the document
// gives (the values stored otherwise told already above).
struct DocumentCheck {
  std::vector<Refused> refusals;
  std::vector<StoredOtherwise> stored_otherwise;
  ConfigRecord imported;  // when nothing is refused
  // The places the document gives: "general.domain", "restricted_site".
  std::vector<std::string> places;
  std::vector<DocumentProblem> problems;

  bool Clean() const { return refusals.empty() && stored_otherwise.empty() && problems.empty(); }
};
DocumentCheck CheckDocument(std::string_view document, const ConfigRecord& record);

// Whether bytes read as a document: TOML with at least one key, or a text
// whose first line that is neither blank nor a comment is a table's header
// or "key = value" (a document with a fault further on). A keyword text
// never is one, nor is an empty file.
bool IsDocument(std::string_view bytes);

}  // namespace config::text
