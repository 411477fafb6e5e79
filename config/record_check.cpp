/*
 * Turns a configuration record, or a file that may hold one, into a list of problems given as
 * values, and leaves the record as it is. A Checker walks the document's sections in order, a list
 * entry by entry and a form key by key, and each value goes through CheckValue, which picks the
 * test by the field's kind. Texts and addresses are judged by working out what their screen would
 * store and comparing that with what stands there. CheckFile first settles from the size and the 0
 * bytes what kind of file it has; one of the record's size goes through the Checker, a text
 * through the legacy reader.
 */
#include "config/record_check.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "config/address.h"
#include "config/document_layout.h"
#include "config/field_rules.h"
#include "config/flags.h"
#include "config/table.h"
#include "base/files.h"

namespace config {
namespace {

// Takes the byte unsigned: a character from 0x80 up is negative where char is signed, and would
// otherwise fall below 0x20 and count as a control byte.
bool IsControl(std::uint8_t c) { return c < 0x20 || c == 0x7F; }

// The byte fields whose screens take a range narrower than the byte.
struct Range {
  std::string_view field;
  int low, high;
};
// CheckValue matches these by RecordField::name, so the spelling must be that of the field table.
// A Byte field without an entry here passes with any value.
constexpr Range kRanges[] = {
    {"MinHandleLength", kShortestUseridLength, kLongestUseridLength},
    {"MaxHandleLength", kShortestUseridLength, kLongestUseridLength},
};

class Checker {
 public:
  explicit Checker(const ConfigRecord& record) : r_(record) {}

  std::vector<RecordProblem> Run() {
    for (const DocumentSection& section : DocumentSections()) {
      if (section.list != nullptr)
        CheckList(section);
      else
        CheckForm(section);
    }
    // A plain return would copy a member, hence the std::move. The list is gone from the Checker
    // afterwards, so each Checker is good for one Run.
    return std::move(problems_);
  }

 private:
  void Add(Problem what, std::string where, long value = 0, long limit = 0, std::string text = {}) {
    problems_.push_back(RecordProblem{what, std::move(where), value, limit, std::move(text)});
  }

  void CheckForm(const DocumentSection& section) {
    for (const DocumentKey& key : section.keys) {
      const std::string where = KeyPath(section, key);
      if (const RecordTable* table = BareList(key)) {
        // EverySlot ends CheckCount after the count itself: a bare list inside a form never yields
        // HiddenEntries.
        CheckCount(*table, where, Shown::EverySlot);
        for (int i = 1; i <= EntriesInDocument(r_, *table, key.entries); ++i)
          CheckValue(FieldOf(key), i, EntryPath(where, i));
        if (key.field == kSiteAkasField) CheckFirstSiteAka(FieldOf(key), where);
      } else {
        CheckValue(FieldOf(key), 1, where);
      }
    }
    CheckUseridOrder(section);
  }

  void CheckList(const DocumentSection& section) {
    CheckCount(*section.list, std::string(section.name), section.shown);
    for (int i = 1; i <= EntriesInDocument(r_, *section.list, Entries::UpToCount); ++i)
      for (const DocumentKey& key : section.keys) CheckValue(FieldOf(key), i, EntryKeyPath(section.name, i, key));
  }

  // Gives at most one problem about the count. With a capacity of 10, a count of 12 is
  // CountAboveCapacity (12, 10) and is not compared with the entries in use; a count of 3 with 5
  // in use is CountNotInUse (3, 5).
  void CheckCount(const RecordTable& table, const std::string& where, Shown shown) {
    // Only read.
    const TableView view = ViewOf(const_cast<ConfigRecord&>(r_), table);
    const int in_use = CountInUse(view);
    const int count = CountOf(r_, table);
    if (count > table.capacity)
      Add(Problem::CountAboveCapacity, where, count, table.capacity);
    else if (count != in_use)
      Add(Problem::CountNotInUse, where, count, in_use);
    if (shown != Shown::UpToFirstFree) return;
    const int leading = LeadingInUse(view);
    // With 3 entries in use but only 2 of them leading, the problem is placed at entry 3, the
    // first free one, with the value 1.
    if (in_use > leading) Add(Problem::HiddenEntries, EntryPath(where, leading + 1), in_use - leading);
  }

  void CheckValue(const RecordField& field, int entry, const std::string& where) {
    const std::uint8_t* bytes = FieldBytes(r_, field, entry);
    switch (field.kind) {
      case ValueKind::Text:
        // The length comes first because the later tests read the text by it. A text that is too
        // long gets this one problem and no other.
        if (!CheckLength(field, bytes, where)) break;
        CheckControlBytes(TextAt(bytes, field), where);
        CheckTyped(field, TextAt(bytes, field), where);
        break;
      case ValueKind::Address:
        if (CheckLength(field, bytes, where)) CheckAddress(field, TextAt(bytes, field), where);
        break;
      case ValueKind::YesNo:
        if (bytes[0] > 1) Add(Problem::NotYesNo, where, bytes[0]);
        break;
      case ValueKind::Choice:
        // Positions count from 0, so "Norm|Full" takes 0 and 1, and a 2 is reported.
        if (bytes[0] >= ChoiceWords(field.choices).size())
          Add(Problem::NotAChoice, where, bytes[0], 0, std::string(field.choices));
        break;
      case ValueKind::FlagPair:
        if (!IsFlagOrNone(bytes[0], bytes[1])) Add(Problem::NotAFlag, where, bytes[0], bytes[1]);
        break;
      case ValueKind::Byte:
        // The limit reported is the upper bound even when the value is too low: a length of 1
        // gives value 1, limit 20.
        for (const Range& range : kRanges)
          if (field.name == range.field && (bytes[0] < range.low || bytes[0] > range.high))
            Add(Problem::UseridLength, where, bytes[0], range.high);
        break;
      case ValueKind::Word:
      case ValueKind::Reserved:
      case ValueKind::Count:
        break;
    }
  }

  // False when the length byte is above the capacity.
  bool CheckLength(const RecordField& field, const std::uint8_t* bytes, const std::string& where) {
    if (bytes[0] <= TextCapacity(field)) return true;
    Add(Problem::TextTooLong, where, bytes[0], static_cast<long>(TextCapacity(field)));
    return false;
  }

  void CheckControlBytes(std::string_view text, const std::string& where) {
    // Only the first control byte is reported. In "ab", a tab, "c" it is value 9 at position 3.
    const auto control = std::find_if(text.begin(), text.end(), [](char c) { return IsControl(c); });
    if (control != text.end())
      Add(Problem::ControlByte, where, static_cast<std::uint8_t>(*control), control - text.begin() + 1);
  }

  // What its screen would store of the text, typed into its field.
  std::string Stored(const RecordField& field, std::string_view text) const {
    // An address is completed from the site address of the record under check, not from that of
    // TheConfig.
    return StoredByScreen(field, text, r_.SiteAddress.View());
  }

  // An empty field holds no value (though its screen, left, would give an
  // empty netmail path its "\").
  void CheckTyped(const RecordField& field, std::string_view text, const std::string& where) {
    if (text.empty()) return;
    const std::string stored = Stored(field, text);
    if (stored == text) return;
    Add(IsHostPath(field, text) ? Problem::HostPath : Problem::StoredOtherwise, where, 0, 0, stored);
  }

  // A whole address, as its screen would store it. An empty one is none.
  void CheckAddress(const RecordField& field, std::string_view text, const std::string& where) {
    if (text.empty()) return;
    // The fault is looked for first, so an address gets either NotAnAddress or what CheckTyped
    // finds, never both.
    if (const AddressFault fault = FaultOf(text); fault != AddressFault::None) {
      const std::string stored = Stored(field, text);
      Add(Problem::NotAnAddress, where, static_cast<long>(fault), stored != text, stored);
    } else {
      CheckTyped(field, text, where);
    }
  }

  // General information puts the site address, as its screen stores it,
  // into the first site address when it closes.
  void CheckFirstSiteAka(const RecordField& akas, const std::string& where) {
    const RecordField& site = FieldNamed(kSiteAddressField);
    const std::string stored = Stored(site, TextAt(FieldBytes(r_, site), site));
    // Entry 1 is read whatever the count says, so an empty list is reported too once a site
    // address is set. The length test comes first; CheckValue reports a text that is too long.
    if (FieldBytes(r_, akas, 1)[0] <= TextCapacity(akas) && TextAt(FieldBytes(r_, akas, 1), akas) != stored)
      Add(Problem::FirstAkaNotSite, EntryPath(where, 1), 0, 0, stored);
  }

  void CheckUseridOrder(const DocumentSection& section) {
    const DocumentKey* shortest = nullptr;
    const DocumentKey* longest = nullptr;
    for (const DocumentKey& key : section.keys) {
      if (key.field == "MinHandleLength") shortest = &key;
      if (key.field == "MaxHandleLength") longest = &key;
    }
    // Compares only in the section that holds both keys, in whichever order they come; every other
    // form leaves here. Equal lengths pass.
    if (shortest == nullptr || longest == nullptr) return;
    if (r_.MinHandleLength > r_.MaxHandleLength)
      Add(Problem::UseridMinAboveMax, std::string(section.name), r_.MinHandleLength, r_.MaxHandleLength);
  }

  const ConfigRecord& r_;
  std::vector<RecordProblem> problems_;
};

// No keyword text holds a 0 byte; a record nearly always does. Looked for
// in the first part of the file.
constexpr std::size_t kBinaryProbe = 65536;

}  // namespace

std::vector<RecordProblem> CheckRecord(const ConfigRecord& record) { return Checker(record).Run(); }

FileCheck CheckFile(const std::string& path) {
  FileCheck check;
  base::SharedFile file;
  // The record length of 1 makes got a number of bytes, as the comparison with kRecordSize and the
  // resize below need it.
  if (const base::OpenOutcome opened = base::OpenShared(file, path, base::kModeRead, 1, base::ShareReadDenyNone);
      !opened) {
    check.open_result = opened.result;
    return check;
  }
  // Must have room for a whole record, which is copied out of this buffer below.
  std::string bytes(kBinaryProbe, '\0');
  std::size_t got = 0;
  const bool read = file.file.Size(check.size) == platform::kIoOk &&
                    base::ReadRecords(file, bytes.data(), bytes.size(), got);
  base::CloseShared(file);
  if (!read) {
    // Which of the two calls failed, and why, is not kept: either one is told as EIO.
    check.open_result = platform::kIoErrnoBase + EIO;
    return check;
  }
  // Cuts off the 0 bytes the buffer was filled with. Left in, they would make the search below
  // take every short text for a record of the wrong size.
  bytes.resize(got);
  // Tested before the search for a 0 byte, since a good record holds such bytes too. A text of
  // exactly the record's size is therefore taken as a record.
  if (check.size == static_cast<std::int64_t>(kRecordSize) && got == kRecordSize) {
    ConfigRecord record;
    std::memcpy(&record, bytes.data(), kRecordSize);
    check.kind = FileCheck::Kind::Record;
    check.problems = CheckRecord(record);
  } else if (bytes.find('\0') != std::string::npos) {
    check.kind = FileCheck::Kind::WrongSize;
  } else {
    // The legacy reader needs a record to fill; this one is dropped, and only the notes and the
    // result are kept.
    ConfigRecord scratch{};
    if (const LegacyTextRead read = ReadLegacyText(path, scratch, &check.notes); !read) {
      check.open_result = read.result;
      return check;
    }
    check.kind = FileCheck::Kind::KeywordText;
  }
  return check;
}

}  // namespace config
