#include "kit/forms.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "kit/screen.h"
#include "base/text.h"
#include "platform/console.h"
#include "platform/keys.h"

namespace kit {

FieldRef FieldValue;
bool FieldDone = false;
std::array<base::ShortStr<128>, kToggleLists> ToggleTable{};

namespace {

// What each field type binds, its default width (and edit length), its
// default range and the edit kind DefShort gives it.
struct TypeRule {
  FieldType type;
  FieldRef::Kind binds;
  std::uint8_t default_width;
  std::int32_t minimum, maximum;
  FieldKind short_kind;
};

constexpr TypeRule kTypeRules[] = {
    {FieldType::YesNo, FieldRef::Kind::Byte, 3, 0, 0, FieldKind::Text},
    {FieldType::ByteNumber, FieldRef::Kind::Byte, 3, 0, 255, FieldKind::Digits},
    {FieldType::WordNumber, FieldRef::Kind::Word, 5, 0, 65535, FieldKind::Digits},
    {FieldType::Text, FieldRef::Kind::Text, 60, 0, 0, FieldKind::Text},
    {FieldType::Choice, FieldRef::Kind::Byte, 5, 1, 0, FieldKind::Text},  // minimum 1: choice list 1
};

const TypeRule* RuleOf(FieldType type) {
  for (const TypeRule& rule : kTypeRules) {
    if (rule.type == type) return &rule;
  }
  return nullptr;
}

DefObserver& CurrentDefObserver() {
  static DefObserver observer;
  return observer;
}

// The largest number a byte or word variable holds.
std::int32_t LargestOf(FieldRef::Kind kind) { return kind == FieldRef::Kind::Byte ? 255 : 65535; }

}  // namespace

// --- FieldRef ---------------------------------------------------------------

std::string FieldRef::Text() const {
  if (kind_ != Kind::Text) return {};
  const std::size_t length = std::min<std::size_t>(*target_, capacity_);
  return std::string(reinterpret_cast<const char*>(chars_), length);
}

void FieldRef::SetText(std::string_view text) const {
  if (kind_ != Kind::Text) return;
  const std::size_t length = std::min(text.size(), capacity_);
  std::memcpy(chars_, text.data(), length);
  *target_ = static_cast<std::uint8_t>(length);
}

std::uint32_t FieldRef::Number() const {
  switch (kind_) {
    case Kind::Byte:
      return target_[0];
    case Kind::Word:
      return static_cast<std::uint32_t>(target_[0] | (target_[1] << 8));
    default:
      return 0;
  }
}

void FieldRef::SetNumber(std::uint32_t value) const {
  switch (kind_) {
    case Kind::Word:
      target_[1] = static_cast<std::uint8_t>(value >> 8);
      [[fallthrough]];
    case Kind::Byte:
      target_[0] = static_cast<std::uint8_t>(value & 0xFF);
      break;
    default:
      break;
  }
}

DefObserver SetDefObserver(DefObserver observer) {
  return std::exchange(CurrentDefObserver(), std::move(observer));
}

std::string FieldText() { return FieldValue.Text(); }
void StoreFieldText(std::string_view text) { FieldValue.SetText(text); }

// --- ToggleTable ------------------------------------------------------------

int ChoiceCount(std::int32_t list) {
  if (list < 1 || list > kToggleLists) return 0;
  const std::string_view choices = ToggleTable[list - 1].View();
  return static_cast<int>(std::count(choices.begin(), choices.end(), '|'));
}

std::string ChoiceText(std::int32_t list, int index) {
  if (index < 0 || index >= ChoiceCount(list)) return {};
  std::string_view choices = ToggleTable[list - 1].View();
  for (; index > 0; --index) choices.remove_prefix(choices.find('|') + 1);
  return std::string(choices.substr(0, choices.find('|')));
}

void Window::SetToggle(std::uint8_t list, std::string_view choices) {
  std::string text(choices);
  if (text.empty() || text.back() != '|') text += '|';
  if (text.size() > base::ShortStr<128>::Capacity) {
    FatalError("SETUPLIB: Length of toggle string is too long.");
  }
  if (list < 1 || list > kToggleLists) FatalError("SETUPLIB: Invalid toggle value");
  ToggleTable[list - 1].Set(text);
}

// --- Window: set-up ---------------------------------------------------------

void Window::Init() {
  HideCursor();
  field_count_ = 0;
  current_ = 1;
  help_key_ = false;
  captions_.Clear();
  current_label_colour_ = kDefaultCurrentLabelColour;
  label_colour_ = kDefaultLabelColour;
  value_colour_ = kDefaultValueColour;
  editing_colour_ = kDefaultEditingColour;
  separator_.Set(": ");
}

void Window::SetColours(std::uint8_t label_colour, std::uint8_t value_colour,
                        std::uint8_t current_label_colour, std::uint8_t editing_colour) {
  label_colour_ = label_colour;
  value_colour_ = value_colour;
  current_label_colour_ = current_label_colour;
  editing_colour_ = editing_colour;
}

void Window::Open(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                  std::uint8_t window_colour, std::uint8_t frame_type) {
  SaveScreen(0);
  platform::ScreenModel& screen = Screen();
  caller_window_ = screen.Window();
  caller_x_ = screen.WhereX();
  caller_y_ = screen.WhereY();
  frame_ = {x1, y1, x2, y2};
  captions_.DrawFrame(x1, y1, x2, y2, window_colour, frame_type);
}

void Window::Done() {
  RestoreScreen(0);
  platform::ScreenModel& screen = Screen();
  screen.SetWindow(caller_window_.left, caller_window_.top, caller_window_.right,
                   caller_window_.bottom);
  screen.GotoXY(caller_x_, caller_y_);
}

void Window::WriteAt(std::uint8_t column, std::uint8_t row, std::uint8_t colour,
                     std::string_view text) {
  Screen().GotoXY(column, row);
  SetAttr(colour);
  WriteCoded(text);
}

void Window::Def(std::string_view label, std::uint8_t column, std::uint8_t row, FieldType type,
                 Align align, std::uint8_t edit_length, std::uint8_t width,
                 FieldKind edit_kind, FieldRef value, std::int32_t minimum, std::int32_t maximum,
                 ExitProc exit_proc) {
  if (field_count_ >= kMaxFields) {
    FatalError("SETUPLIB: Out of range inserting fields into Window.Def(...)");
  }
  const TypeRule* rule = RuleOf(type);
  if (rule == nullptr || value.GetKind() != rule->binds) {
    FatalError("SETUPLIB: Field type does not fit its variable in Window.Def(...)");
  }
  Field& f = fields_[field_count_++];
  if (edit_length == 0 || width == 0) {
    edit_length = rule->default_width;
    width = edit_length;
  }
  if (minimum == 0 && maximum == 0) {
    minimum = rule->minimum;
    maximum = rule->maximum;
  }
  // The line editor never takes more characters than the variable holds.
  if (type == FieldType::Text) {
    edit_length = static_cast<std::uint8_t>(std::min<std::size_t>(edit_length, value.Capacity()));
  }
  f.column = column;
  f.row = row;
  f.type = type;
  f.edit_length = edit_length;
  f.align = align;
  f.width = width;
  f.edit_kind = edit_kind;
  f.minimum = minimum;
  f.maximum = maximum;
  f.value = value;
  f.exit_proc = exit_proc;
  f.label.Set(label);
  if (const DefObserver& observer = CurrentDefObserver())
    observer(DefinedField{field_count_, column, row, value, exit_proc});
}

void Window::DefShort(std::string_view label, std::uint8_t column, std::uint8_t row,
                      FieldType type, std::uint8_t width, FieldRef value) {
  const TypeRule* rule = RuleOf(type);
  const FieldKind kind = rule != nullptr ? rule->short_kind : FieldKind::Text;
  Def(label, column, row, type, Align::Left, width, width, kind, value, 0, 0, nullptr);
}

// --- Window: drawing --------------------------------------------------------

const Window::Field* Window::FieldAt(int index) const {
  if (index < 1 || index > field_count_) return nullptr;
  return &fields_[index - 1];
}

std::string Window::ValueText(const Field& f) const {
  const std::uint32_t number = f.value.Number();
  switch (f.type) {
    case FieldType::YesNo:
      return number != 0 ? "Yes" : "No";
    case FieldType::ByteNumber:
    case FieldType::WordNumber:
      return base::NumStr(static_cast<std::int32_t>(number), 0);
    case FieldType::Text:
      return f.value.Text();
    case FieldType::Choice:
      return static_cast<int>(number) < ChoiceCount(f.minimum) ? ChoiceText(f.minimum, number)
                                                               : "????";
    default:
      return {};
  }
}

// Labels and values are stored as cells: a value read from a file may hold
// any byte, and a line feed or a backspace in it must show as its glyph
// rather than move the cursor over the labels.
void Window::DrawLabel(const Field& f, bool highlighted) const {
  const std::string_view label = f.label.View();
  StoreText(f.column, f.row, label, highlighted ? current_label_colour_ : label_colour_);
  StoreText(f.column + static_cast<int>(label.size()), f.row, separator_.View(), label_colour_);
  SetAttr(label_colour_);
  Screen().GotoXY(ValueColumn(f), f.row);
}

void Window::DrawField(int index, bool highlighted) const {
  const Field* f = FieldAt(index);
  if (f == nullptr) return;
  DrawLabel(*f, highlighted);
  StoreText(ValueColumn(*f), f->row, base::PadStr(ValueText(*f), f->width), value_colour_);
  SetAttr(value_colour_);
}

int Window::ValueColumn(const Field& f) const {
  return f.column + static_cast<int>(f.label.Length() + separator_.Length());
}

int Window::FieldAtCell(platform::ScreenCell cell) const {
  const platform::ScreenCell at = WindowCellOf(cell);
  for (int i = 1; i <= field_count_; ++i) {
    const Field& f = fields_[i - 1];
    if (at.y == f.row && at.x >= f.column && at.x < ValueColumn(f) + f.width) return i;
  }
  return 0;
}

// --- Window: editing --------------------------------------------------------

Window::EndingClick Window::EditNumber(const Field& f) const {
  platform::ScreenModel& screen = Screen();
  const int value_x = screen.WhereX();
  const int value_y = screen.WhereY();
  const std::int32_t largest = LargestOf(f.value.GetKind());
  std::string text = base::NumStr(static_cast<std::int32_t>(f.value.Number()), 0);
  // The editor opens again on the text as typed until the number is in
  // range, or Esc leaves the variable as it was; a click that left a number
  // out of range is spent.
  for (;;) {
    EndingClick click;
    if (!EditLine(text, f.edit_length, f.width, value_colour_, editing_colour_, f.edit_kind,
                  &click)) {
      return std::nullopt;
    }
    const std::int32_t number = base::StrToNum(text);
    if (number >= f.minimum && number <= f.maximum && number >= 0 && number <= largest) {
      f.value.SetNumber(static_cast<std::uint32_t>(number));
      return click;
    }
    screen.GotoXY(value_x, value_y);
  }
}

Window::EndingClick Window::ChangeValue(const Field& f) const {
  EndingClick click;
  switch (f.type) {
    case FieldType::YesNo:
      f.value.SetNumber(f.value.Number() != 0 ? 0 : 1);
      break;
    case FieldType::Choice: {
      const std::uint32_t next = f.value.Number() + 1;
      f.value.SetNumber(static_cast<int>(next) < ChoiceCount(f.minimum) ? next : 0);
      break;
    }
    case FieldType::Text: {
      // A copy, stored back cut to the capacity: nothing is written past the
      // variable whatever its length byte held.
      std::string text = f.value.Text();
      EditLine(text, f.edit_length, f.width, value_colour_, editing_colour_, f.edit_kind, &click);
      f.value.SetText(text);
      break;
    }
    case FieldType::ByteNumber:
    case FieldType::WordNumber:
      click = EditNumber(f);
      break;
    default:
      break;
  }
  return click;
}

void Window::EditField(std::uint8_t index) { EditUntilDone(index); }

// A click that ended an edit the exit procedure refused is spent: the
// field is edited again.
Window::EndingClick Window::EditUntilDone(int index) {
  const Field* f = FieldAt(index);
  if (f == nullptr) return std::nullopt;
  EndingClick click;
  for (;;) {
    DrawLabel(*f, true);
    click = ChangeValue(*f);
    if (f->exit_proc == nullptr) break;
    FieldValue = f->value;
    FieldDone = false;
    f->exit_proc();
    if (FieldDone) break;
  }
  DrawField(index, false);
  return click;
}

// --- Window: navigation -----------------------------------------------------

// The search behind the arrow keys. For tolerances from the largest down,
// every other field that is close enough to the current one and whose row
// (vertical) or column lies between near and far, both included, becomes the
// choice, and its position the new far. So the nearest row or column wins,
// then the smallest tolerance, then the field defined last. 0: none.
//   vertical: the field's label overlaps the current column, give or take d;
//   horizontal: the field's row is within d of the current row.
int Window::NearestField(bool vertical, int tolerance, int near, int far) const {
  const Field& here = fields_[current_ - 1];
  int choice = 0;
  for (int d = tolerance; d >= 0; --d) {
    for (int i = 1; i <= field_count_; ++i) {
      if (i == current_) continue;
      const Field& f = fields_[i - 1];
      const int label_end = f.column + static_cast<int>(f.label.Length());
      const bool close = vertical ? f.column <= here.column + d && label_end >= here.column - d
                                  : std::abs(f.row - here.row) <= d;
      const int position = vertical ? f.row : f.column;
      if (close && position >= std::min(near, far) && position <= std::max(near, far)) {
        choice = i;
        far = position;
      }
    }
  }
  return choice;
}

// Up on the first field goes to the last and Down on the last to the first,
// wherever they stand on the screen.
void Window::MoveVertically(bool up) {
  if (FieldAt(current_) == nullptr) return;
  if (up && current_ == 1) {
    current_ = field_count_;
  } else if (!up && current_ == field_count_) {
    current_ = 1;
  } else {
    const int row = fields_[current_ - 1].row;
    const int choice = up ? NearestField(true, 3, row - 1, 1) : NearestField(true, 3, row + 1, 25);
    if (choice != 0) current_ = choice;
  }
}

void Window::MoveHorizontally(bool left) {
  if (FieldAt(current_) == nullptr) return;
  const int column = fields_[current_ - 1].column;
  const int choice =
      left ? NearestField(false, 2, column - 1, 1) : NearestField(false, 2, column + 1, 80);
  if (choice != 0) current_ = choice;
}

// The click that ends the edit is queued behind the keys the field's exit
// procedure stuffed, so that the field is left just as Enter leaves it
// before that click is acted on.
void Window::EditCurrent() {
  if (const EndingClick click = EditUntilDone(current_)) platform::TheConsole().StuffMouse(*click);
}

// A click on a field is Enter there.
std::optional<FormEnd> Window::OnMouse() {
  const platform::MouseEvent& event = LastMouse();
  switch (IntentOf(event, frame_, help_key_)) {
    case MouseIntent::Close:
      return FormEnd::Escape;
    case MouseIntent::Help:
      return FormEnd::Help;
    case MouseIntent::Click:
      if (const int field = FieldAtCell(event.cell)) {
        current_ = field;
        EditCurrent();
      }
      break;
    default:
      break;
  }
  return std::nullopt;
}

FormEnd Window::Edit() {
  namespace key = platform::key;
  for (int i = 1; i <= field_count_; ++i) DrawField(i, false);
  platform::Console& console = platform::TheConsole();
  for (;;) {
    DrawField(current_, true);
    const std::uint8_t character = console.ReadChar();
    const std::uint8_t scan = character == 0 ? console.ReadChar() : 0;
    DrawField(current_, false);
    if (character == 27) return FormEnd::Escape;
    if (character == 13) {
      EditCurrent();
      continue;
    }
    if (character != 0) continue;
    if (scan == key::ScanOf(key::Mouse)) {
      if (const std::optional<FormEnd> end = OnMouse()) return *end;
    } else if (scan == key::ScanOf(key::F1)) {
      if (help_key_) return FormEnd::Help;
    } else if (scan == key::ScanOf(key::Home) || scan == key::ScanOf(key::PgUp)) {
      if (field_count_ > 0) current_ = 1;
    } else if (scan == key::ScanOf(key::End) || scan == key::ScanOf(key::PgDn)) {
      if (field_count_ > 0) current_ = field_count_;
    } else if (scan == key::ScanOf(key::Up) || scan == key::ScanOf(key::Down)) {
      MoveVertically(scan == key::ScanOf(key::Up));
    } else if (scan == key::ScanOf(key::Left) || scan == key::ScanOf(key::Right)) {
      MoveHorizontally(scan == key::ScanOf(key::Left));
    }
  }
}

}  // namespace kit
