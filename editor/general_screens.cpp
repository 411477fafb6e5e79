/*
 * Builds three forms whose fields are bound straight to members of TheConfig, so typing changes
 * the record itself and there is no working copy to commit or drop. Each function fills an array
 * of FormField and hands it to RunForm, which returns once the operator has closed the form. Only
 * the general screen has work left after that, on the site's first aka.
 */
#include "editor/general_screens.h"

#include <array>
#include <string_view>

#include "config/field_rules.h"
#include "config/record_fields.h"
#include "config/store.h"
#include "editor/form_screen.h"

namespace editor {
namespace {

using config::TheConfig;
using kit::Bind;
using kit::FieldType;

}  // namespace

void EditGeneralInformation() {
  auto& c = TheConfig;
  // Server Name is in short form, so RunForm defines it without looking up the field table or
  // attaching an exit procedure. The other fields get their edit length and exit rule from that
  // table, found by the address of the bound member.
  const FormField fields[] = {
      {.label = "Domain         ", .column = 3, .row = 2, .width = 43, .value = Bind(c.Domain)},
      {.label = "Server Name    ", .column = 3, .row = 3, .width = 25, .value = Bind(c.ServerName),
       .short_form = true},
      {.label = "Site Address   ", .column = 3, .row = 4, .width = 23, .value = Bind(c.SiteAddress)},
      {.label = "Uucp Address   ", .column = 3, .row = 5, .width = 23, .value = Bind(c.UucpAddress)},
      {.label = "Uucp Secondary ", .column = 3, .row = 6, .width = 23, .value = Bind(c.UucpSecondary)},
  };
  RunForm({.title = " General Information ", .corners = {8, 7, 73, 18}, .help_topic = "GI"},
          fields);
  // Has to follow RunForm, when the site address is final. EditSiteAkas leaves the first aka off
  // its form, so that entry is kept in step from here.
  config::SetFirstSiteAka(c);
}

void EditFilePaths() {
  auto& c = TheConfig;
  // The value is taken by reference because both the binding and the field table lookup need the
  // record's own member; a copy would lose the typing.
  const auto path = [](std::string_view label, std::uint8_t row, base::ShortStr<80>& value,
                       std::uint8_t width) {
    return FormField{.label = label, .column = 3, .row = row, .width = width, .value = Bind(value)};
  };
  const auto type = [](std::uint8_t row, std::uint8_t& value, std::string_view choices) {
    return FormField{.label = "Type ", .column = 54, .row = row, .type = FieldType::Choice,
                     .length = 5, .width = 5, .value = Bind(value), .choices = choices};
  };
  // Entry counts from 0 and sits on row 7 + entry, so entries 0 to 4 fill rows 7 to 11. Nothing
  // checks it against the array.
  const auto semaphore = [&](int entry) {
    return path("Update semaphore ", static_cast<std::uint8_t>(7 + entry), c.UpdateSemaphores[entry], 43);
  };
  const FormField fields[] = {
      path("Netmail path     ", 2, c.NetmailPath, 30),
      path("User base        ", 3, c.UserBasePath, 30),
      path("Message base     ", 4, c.MessageBasePath, 30),
      path("Log file         ", 5, c.LogFile, 30),
      type(3, c.UserBaseType, config::kUserBaseTypeWords),
      type(4, c.MessageBaseType, config::kMessageBaseTypeWords),
      type(5, c.LogMode, config::kLogModeWords),
      semaphore(0), semaphore(1), semaphore(2), semaphore(3), semaphore(4),
  };
  RunForm({.title = " File and Path Configuration ", .corners = {7, 6, 74, 19},
           .help_topic = "FPC"},
          fields);
}

namespace {

struct SystemOption {
  std::uint8_t row;
  std::string_view label;
  // A pointer to member names the switch without a record, which lets the table be constexpr;
  // EditSystemOptions applies it to TheConfig.
  std::uint8_t config::ConfigRecord::*option;
};

using R = config::ConfigRecord;
constexpr SystemOption kSystemOptions[] = {
    {3, "Import mail to all@yoursite as public   ", &R::ImportAllAsPublic},
    {4, "Convert \"site!user\" to \"user@site\"      ", &R::ConvertBangPaths},
    {5, "Delete fidonet control kludges          ", &R::DeleteKludges},
    {6, "Retry underbars with periods            ", &R::RetryUnderbars},
    {7, "Cache tables at startup                 ", &R::CacheTables},
    {10, "Convert outbound addresses to lowercase ", &R::LowercaseOutbound},
    {11, "Set the \"Keep/Sent\" flag on netmail     ", &R::SetKeepSent},
    {12, "Set the \"Direct\" flag on netmail        ", &R::SetDirect},
    {13, "Check for dumb outbound addresses       ", &R::CheckDumbAddresses},
    {14, "Always export with \"UUCP\" in the header ", &R::ExportUucpHeader},
    {15, "Delete mail from base once exported     ", &R::DeleteExported},
};
// An escaped quote counts as one character, so a label with quotes looks longer in the source than
// its neighbours although it is 40 too.
static_assert([] {
  for (const SystemOption& o : kSystemOptions)
    if (o.label.size() != 40) return false;
  return true;
}(), "every option label is 40 characters, so the values line up");

}  // namespace

void EditSystemOptions() {
  static constexpr FormText kHeadings[] = {{3, 2, theme::kFormNote, "Inbound mail"},
                                           {3, 9, theme::kFormNote, "Outbound mail"}};
  // Sized from the table, so a new option needs only a row there, clear of the headings on rows 2
  // and 9.
  std::array<FormField, std::size(kSystemOptions)> fields{};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const SystemOption& o = kSystemOptions[i];
    fields[i] = {.label = o.label, .column = 3, .row = o.row, .type = FieldType::YesNo,
                 .value = Bind(TheConfig.*o.option), .short_form = true};
  }
  RunForm({.title = " System Options", .corners = {15, 4, 65, 21}, .help_topic = "SO",
           .texts = kHeadings},
          fields);
}

}  // namespace editor
