#include "config/field_rules.h"

#include <utility>

#include "base/edit_kinds.h"
#include "config/address.h"
#include "config/flags.h"

namespace config {
namespace {

// The working text a flag field is bound to: its screen never shows more.
constexpr std::size_t kFlagTextCapacity = 10;

std::string Cut(std::string text, std::size_t capacity) {
  if (text.size() > capacity) text.resize(capacity);
  return text;
}

}  // namespace

std::string AfterExitRule(ExitRule rule, std::string_view text, std::string_view reference, std::size_t capacity) {
  switch (rule) {
    case ExitRule::None:
      break;
    case ExitRule::NormaliseAddress:
      return NormalisedAddress(text, reference, capacity);
    case ExitRule::NormaliseFlag:
      return Cut(NormalisedFlagText(text), capacity);
    case ExitRule::CutAtSign:
      return BeforeAtSign(text);
  }
  return std::string(text);
}

std::string BeforeAtSign(std::string_view text) { return std::string(text.substr(0, text.find('@'))); }

bool IsHostPath(const RecordField& field, std::string_view text) {
  const bool path = field.typing.kind == base::FieldKind::Directory ||
                    field.typing.kind == base::FieldKind::FileWithOptions;
  return path && text.starts_with('/');
}

void SetFirstSiteAka(ConfigRecord& record) { record.SiteAkas[0].Set(record.SiteAddress.View()); }

std::size_t TypedCapacity(const RecordField& field) {
  return field.kind == ValueKind::FlagPair ? kFlagTextCapacity : field.size - 1;
}

ScreenStores StoresByScreen(const RecordField& field, std::string_view typed, std::string_view site_address) {
  const std::size_t capacity = TypedCapacity(field);
  const std::size_t length = field.typing.length != 0 ? field.typing.length : capacity;
  std::string edited = Cut(base::TypedIntoEmptyField(field.typing.kind, typed, length), capacity);
  // The site address field is the record's site address once its text is
  // stored: it completes itself from the address characters typed. (An
  // address field's edit kind lets only those through, so the exit
  // procedure's first store, of the address characters, changes nothing.)
  const std::string own = field.name == kSiteAddressField ? FilterAddressChars(edited) : std::string();
  const std::string_view reference = field.name == kSiteAddressField ? std::string_view(own) : site_address;
  std::string stored = AfterExitRule(field.typing.exit, edited, reference, capacity);
  return {std::move(edited), std::move(stored)};
}

std::string StoredByScreen(const RecordField& field, std::string_view typed, std::string_view site_address) {
  return StoresByScreen(field, typed, site_address).stored;
}

}  // namespace config
