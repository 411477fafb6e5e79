// The configuration record as data: every field with where it lies, how big
// it is and what kind of value it holds, and every table with its capacity
// and its count byte. Every byte of the record belongs to exactly one field
// (reserved bytes included), so that what walks this table walks the whole
// record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "base/edit_kinds.h"

namespace config {

// The words of the record's choice bytes as the screens offer them, one
// "|" between two. A choice byte holds the 0-based position of its word; a
// value past the last word has none.
inline constexpr std::string_view kMessageBaseTypeWords = "JAM";
inline constexpr std::string_view kUserBaseTypeWords = "RA|Text|None";
inline constexpr std::string_view kLogModeWords = "Norm|Full";
inline constexpr std::string_view kInfobotActionWords = "Return|Reply and forward|Run|Delay run";
inline constexpr std::string_view kTableActionWords = "Return|Reply and forward|Run";
// The first word of both action lists: what an entry without a file does.
inline constexpr std::uint8_t kReturnAction = 0;
inline constexpr std::string_view kMergerMatchWords = "To|From|Disable";
inline constexpr std::string_view kMergerOutboundWords = "Allow|Restrict";
// The words of such a list, split at "|".
std::vector<std::string_view> ChoiceWords(std::string_view choices);

// The userid lengths the screen takes.
inline constexpr int kShortestUseridLength = 2;
inline constexpr int kLongestUseridLength = 20;

// What a field's screen makes of a value typed into it once the edit is
// left: its exit procedure's rule.
enum class ExitRule : std::uint8_t {
  None,
  NormaliseAddress,  // completed into zone:net/node[.point] from the site address
  NormaliseFlag,     // a flag such as B3, or "No"
  CutAtSign,         // the text before its first "@"
};

// How a field's screen takes a typed value: the line editor's edit kind,
// the most characters typed (0: the field's capacity) and the exit
// procedure. Texts, flags and numbers are typed; the other kinds are not.
struct Typing {
  base::FieldKind kind = base::FieldKind::Text;
  std::uint8_t length = 0;
  ExitRule exit = ExitRule::None;
};

enum class ValueKind {
  Reserved,  // bytes that nothing reads or changes
  Text,      // a ShortStr: one length byte, then size - 1 characters
  Address,   // a Text that holds a FidoNet address
  Byte,      // an unsigned number
  Word,      // an unsigned number, least significant byte first
  YesNo,     // a byte: 0 No, 1 Yes
  Choice,    // a byte: the position of one of its words
  FlagPair,  // two bytes, the group then the mask of a FlagSpec
  Count,     // the number of entries in use of a table
};

struct RecordTable {
  std::string_view name;
  std::size_t offset;  // of entry 1
  int capacity;
  std::size_t stride;        // from one entry to the next
  std::size_t count_offset;  // of the table's Count field
};

struct RecordField {
  // The record's name of the field; in a table, "Table.Field", or the
  // table's own name when its entries are bare texts. A flag pair is named
  // for both of its bytes ("HandleFlag").
  std::string_view name;
  std::size_t offset;  // in the record; of a table's field, in entry 1
  std::size_t size;
  ValueKind kind;
  std::string_view choices = {};       // of a Choice: its words
  const RecordTable* table = nullptr;  // the table whose every entry holds the field
  Typing typing = {};
};

// The site address: the field the others complete an address from, and
// that General information copies into the first site address on closing.
inline constexpr std::string_view kSiteAddressField = "SiteAddress";
inline constexpr std::string_view kSiteAkasField = "SiteAkas";

// In the order of the record.
std::span<const RecordField> RecordFields();
std::span<const RecordTable* const> RecordTables();
const RecordField& FieldNamed(std::string_view name);

}  // namespace config
