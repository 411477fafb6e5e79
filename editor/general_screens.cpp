#include "editor/general_screens.h"

#include <array>
#include <string_view>

#include "config/store.h"
#include "editor/field_checks.h"
#include "editor/form_screen.h"

namespace editor {
namespace {

using config::TheConfig;
using kit::Bind;
namespace field = kit::field;

// Edit kinds of the line editor used here.
constexpr kit::FieldKind kAnyText = 1;
constexpr kit::FieldKind kLowerCase = 3;
constexpr kit::FieldKind kDirectory = 10;
constexpr kit::FieldKind kFileWithOptions = 11;
constexpr kit::FieldKind kAddress = 14;

}  // namespace

void EditGeneralInformation() {
  auto& c = TheConfig;
  const FormField fields[] = {
      {"Domain         ", 3, 2, field::Text, 43, 43, kLowerCase, Bind(c.Domain)},
      {"Server Name    ", 3, 3, field::Text, 25, 25, kAnyText, Bind(c.ServerName), 0, 0, nullptr,
       true},
      {"Site Address   ", 3, 4, field::Text, 23, 23, kAddress, Bind(c.SiteAddress), 0, 0,
       NormaliseAddress},
      {"Uucp Address   ", 3, 5, field::Text, 23, 23, kAddress, Bind(c.UucpAddress), 0, 0,
       NormaliseAddress},
      {"Uucp Secondary ", 3, 6, field::Text, 23, 23, kAddress, Bind(c.UucpSecondary), 0, 0,
       NormaliseAddress},
  };
  RunForm({" General Information ", 8, 7, 73, 18, "GI"}, fields);
  // The first site address always mirrors the main one.
  c.SiteAkas[0].Set(c.SiteAddress.View());
}

void EditFilePaths() {
  auto& c = TheConfig;
  static constexpr FormToggle kToggles[] = {{1, "RA|Text|None"}, {2, "JAM"}, {3, "Norm|Full"}};
  const FormField fields[] = {
      {"Netmail path     ", 3, 2, field::Text, 80, 30, kDirectory, Bind(c.NetmailPath)},
      {"User base        ", 3, 3, field::Text, 80, 30, kFileWithOptions, Bind(c.UserBasePath)},
      {"Message base     ", 3, 4, field::Text, 80, 30, kFileWithOptions, Bind(c.MessageBasePath)},
      {"Log file         ", 3, 5, field::Text, 80, 30, kFileWithOptions, Bind(c.LogFile)},
      {"Type ", 54, 3, field::Choice, 5, 5, kAnyText, Bind(c.UserBaseType), 1},
      {"Type ", 54, 4, field::Choice, 5, 5, kAnyText, Bind(c.MessageBaseType), 2},
      {"Type ", 54, 5, field::Choice, 5, 5, kAnyText, Bind(c.LogMode), 3},
      {"Update semaphore ", 3, 7, field::Text, 80, 43, kFileWithOptions, Bind(c.UpdateSemaphores[0])},
      {"Update semaphore ", 3, 8, field::Text, 80, 43, kFileWithOptions, Bind(c.UpdateSemaphores[1])},
      {"Update semaphore ", 3, 9, field::Text, 80, 43, kFileWithOptions, Bind(c.UpdateSemaphores[2])},
      {"Update semaphore ", 3, 10, field::Text, 80, 43, kFileWithOptions, Bind(c.UpdateSemaphores[3])},
      {"Update semaphore ", 3, 11, field::Text, 80, 43, kFileWithOptions, Bind(c.UpdateSemaphores[4])},
  };
  FormLayout layout{" File and Path Configuration ", 7, 6, 74, 19, "FPC"};
  layout.toggles = kToggles;
  RunForm(layout, fields);
}

namespace {

struct SystemOption {
  std::uint8_t row;
  std::string_view label;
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
static_assert([] {
  for (const SystemOption& o : kSystemOptions)
    if (o.label.size() != 40) return false;
  return true;
}(), "every option label is 40 characters, so the values line up");

}  // namespace

void EditSystemOptions() {
  static constexpr FormText kHeadings[] = {{3, 2, 14, "Inbound mail"}, {3, 9, 14, "Outbound mail"}};
  std::array<FormField, std::size(kSystemOptions)> fields{};
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const SystemOption& o = kSystemOptions[i];
    fields[i] = {o.label, 3, o.row, field::YesNo, 0, 0, 0, Bind(TheConfig.*o.option), 0, 0, nullptr,
                 true};
  }
  FormLayout layout{" System Options", 15, 4, 65, 21, "SO"};
  layout.texts = kHeadings;
  RunForm(layout, fields);
}

}  // namespace editor
