#include "editor/grid_screens.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "config/flags.h"
#include "config/record_fields.h"
#include "config/store.h"
#include "editor/field_checks.h"
#include "editor/form_screen.h"
#include "editor/screen_slots.h"
#include "kit/screen.h"
#include "base/text.h"

namespace editor {
namespace {

using config::TheConfig;
using kit::Bind;
using kit::FieldType;

// Forms whose labels carry their own separators.
constexpr std::string_view kNoSeparator = "";

// A remapping row: the source at column 3, and at column 44 the target,
// labelled with the right arrow of code page 437. The target being the
// nearest field to the right of its source is what lets the source's exit
// procedure carry the operator across.
constexpr std::uint8_t kSourceColumn = 3, kTargetColumn = 44;
constexpr std::string_view kTargetLabel = "\x1A ";
constexpr std::uint8_t kRemapWidth = 23;

struct RemapColumns {
  std::string_view source_label;
};

// Entry i (from 0) on row i + 2, source then target.
template <typename Remap, std::size_t N>
std::array<FormField, 2 * N> RemapFields(Remap (&remaps)[N], const RemapColumns& columns) {
  std::array<FormField, 2 * N> fields{};
  for (std::size_t i = 0; i < N; ++i) {
    const auto row = static_cast<std::uint8_t>(i + 2);
    fields[2 * i] = {.label = columns.source_label, .column = kSourceColumn, .row = row,
                     .width = kRemapWidth, .value = Bind(remaps[i].From), .jump = Jump::ToTarget};
    fields[2 * i + 1] = {.label = kTargetLabel, .column = kTargetColumn, .row = row,
                         .width = kRemapWidth, .value = Bind(remaps[i].To), .jump = Jump::Back};
  }
  return fields;
}

constexpr std::uint8_t kAddressWidth = 23;

// Only the first 22 of the 25 bad handles have a place on the form, two
// columns of 11; the last three keep whatever the record holds.
constexpr std::size_t kBadHandleRows = 11;
constexpr std::uint8_t kBadHandleFirstRow = 6;
constexpr std::uint8_t kLeftColumn = 3, kRightColumn = 35;
constexpr std::uint8_t kBadHandleWidth = 17;

}  // namespace

void EditMailboxRemaps() {
  const auto fields = RemapFields(TheConfig.MailboxRemaps, {.source_label = "Remap mailbox : "});
  RunForm({.title = " Mailbox Remapping ", .corners = {5, 4, 76, 22}, .help_topic = "MRM",
           .separator = kNoSeparator},
          fields);
}

void EditAddressRemaps() {
  const auto fields = RemapFields(TheConfig.AddressRemaps, {.source_label = "Remap address : "});
  RunForm({.title = " Address Remapping ", .corners = {5, 6, 76, 19}, .help_topic = "ARM",
           .separator = kNoSeparator},
          fields);
}

void EditSiteAkas() {
  // Aka n + 1 of the record is "Site Aka n" on row n + 1; the first is the
  // main address, which the General information screen keeps.
  constexpr std::size_t kShown = std::extent_v<decltype(config::ConfigRecord::SiteAkas)> - 1;
  std::array<std::string, kShown> labels;
  std::array<FormField, kShown> fields{};
  for (std::size_t n = 1; n <= kShown; ++n) {
    labels[n - 1] = "Site Aka " + base::PadStr(base::NumStr(static_cast<std::int32_t>(n), 1), 2);
    fields[n - 1] = {.label = labels[n - 1], .column = 3, .row = static_cast<std::uint8_t>(n + 1),
                     .width = kAddressWidth, .value = Bind(TheConfig.SiteAkas[n])};
  }
  RunForm({.title = " Additional Site Addresses ", .corners = {20, 7, 61, 19},
           .help_topic = "SA"},
          fields);
}

void EditPostingLimits() {
  const auto limit = [](std::string_view label, std::uint8_t row, base::LeWord& value) {
    return FormField{.label = label, .column = 3, .row = row, .type = FieldType::WordNumber,
                     .width = 5, .value = Bind(value), .minimum = 0, .maximum = 65535};
  };
  const FormField fields[] = {
      limit("Apply to upto security level ", 2, TheConfig.PostingLimitLevel),
      limit("Number of posts to restrict  ", 3, TheConfig.PostingLimitPosts),
  };
  RunForm({.title = " Posting Limits ", .corners = {20, 13, 61, 18}, .help_topic = "PL"},
          fields);
}

void EditCustomUseridOptions() {
  auto& c = TheConfig;
  kit::SaveScreen(slot::kUseridForm);
  // The flag is typed as text and becomes the record's two bytes once the
  // form is closed.
  base::ShortStr<10> flag{};
  flag.Set(config::FlagFieldText(c.HandleFlagGroup, c.HandleFlagMask));

  // The form checks each length on its own: nothing keeps the minimum below
  // the maximum.
  const auto userid_length = [](std::string_view label, std::uint8_t row, std::uint8_t& value) {
    return FormField{.label = label, .column = 3, .row = row, .type = FieldType::ByteNumber,
                     .width = 2, .value = Bind(value),
                     .minimum = config::kShortestUseridLength, .maximum = config::kLongestUseridLength};
  };
  const auto bad_handle = [](std::uint8_t column, std::size_t row, std::size_t entry) {
    return FormField{.label = "Bad handle : ", .column = column,
                     .row = static_cast<std::uint8_t>(kBadHandleFirstRow + row),
                     .width = kBadHandleWidth, .value = Bind(c.BadHandles[entry])};
  };
  constexpr std::size_t kHeadFields = 3;
  std::array<FormField, kHeadFields + 2 * kBadHandleRows> fields{};
  fields[0] = {.label = "Userid selected flag : ", .column = 3, .row = 2, .width = 2, .value = Bind(flag),
               .typed_as = &c.HandleFlagGroup};
  fields[1] = userid_length("Min userid length    : ", 3, c.MinHandleLength);
  fields[2] = userid_length("Max userid length    : ", 4, c.MaxHandleLength);
  // Row by row, left then right: entries 1 to 11 down the left, 12 to 22
  // down the right.
  for (std::size_t row = 0; row < kBadHandleRows; ++row) {
    fields[kHeadFields + 2 * row] = bad_handle(kLeftColumn, row, row);
    fields[kHeadFields + 2 * row + 1] = bad_handle(kRightColumn, row, row + kBadHandleRows);
  }
  RunForm({.title = " Custom Userid Options ", .corners = {7, 4, 74, 22}, .help_topic = "UE",
           .separator = kNoSeparator},
          fields);

  const config::FlagSpec chosen = config::ParseFlagSpec(flag.View());
  c.HandleFlagGroup = chosen.group;
  c.HandleFlagMask = chosen.mask;
  kit::RestoreScreen(slot::kUseridForm);
}

}  // namespace editor
