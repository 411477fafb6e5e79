// Forms: a framed window of up to 60 labelled fields, each bound to a
// variable of the caller and edited in place. Every change goes straight
// into the bound variable; Esc merely closes the form. A click on a field
// acts as Enter on it, after the field being edited was left as Enter
// leaves it (see kit/mouse.h for the clicks every window takes).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "kit/edit_line.h"
#include "kit/frame_captions.h"
#include "kit/mouse.h"
#include "kit/screen.h"
#include "base/short_str.h"
#include "platform/screen_model.h"

namespace kit {

// The type of a form field.
enum class FieldType : std::uint8_t {
  YesNo = 1,       // byte, 0 = no; Enter flips it
  ByteNumber = 2,  // 8-bit unsigned, line editor and range check
  WordNumber = 3,  // 16-bit unsigned, line editor and range check
  Text = 7,        // ShortStr, line editor
  Choice = 10,     // byte, 0-based choice of a ToggleTable list
};

// How a value stands in its width.
enum class Align : std::uint8_t { Left = 1 };

// What ended Window::Edit.
enum class FormEnd : std::uint8_t { Escape = 1, Help = 2 };

// A reference to the variable a field edits: what it is, where it is and,
// for a text, its capacity. Reads never trust a length byte above the
// capacity and writes never go past it.
class FieldRef {
 public:
  enum class Kind : std::uint8_t { None, Byte, Word, Text };

  FieldRef() = default;
  static FieldRef OfByte(std::uint8_t& value) { return FieldRef(Kind::Byte, &value, nullptr, 1); }
  static FieldRef OfWord(base::LeWord& value) { return FieldRef(Kind::Word, value.bytes, nullptr, 2); }
  static FieldRef OfText(std::uint8_t& length, std::uint8_t* chars, std::size_t capacity) {
    return FieldRef(Kind::Text, &length, chars, capacity);
  }

  Kind GetKind() const { return kind_; }
  bool Bound() const { return kind_ != Kind::None; }
  // Characters of a text; 0 for the other kinds.
  std::size_t Capacity() const { return kind_ == Kind::Text ? capacity_ : 0; }
  // Where the variable lies and its bytes (a text's length byte included).
  const std::uint8_t* Address() const { return target_; }
  std::size_t Size() const {
    return kind_ == Kind::Text ? 1 + capacity_ : kind_ == Kind::Word ? 2 : kind_ == Kind::Byte;
  }

  // The text of a text variable; empty for the other kinds.
  std::string Text() const;
  // Stores text cut to the capacity; does nothing unless the variable is a text.
  void SetText(std::string_view text) const;
  // The value of a byte or word variable; 0 for the other kinds.
  std::uint32_t Number() const;
  // Stores the low 8 or 16 bits; does nothing unless the variable is a number.
  void SetNumber(std::uint32_t value) const;

  bool operator==(const FieldRef& other) const {
    return kind_ == other.kind_ && target_ == other.target_;
  }

 private:
  FieldRef(Kind kind, std::uint8_t* target, std::uint8_t* chars, std::size_t capacity)
      : kind_(kind), target_(target), chars_(chars), capacity_(capacity) {}

  Kind kind_ = Kind::None;
  std::uint8_t* target_ = nullptr;  // the byte, the word's bytes, or the length byte
  std::uint8_t* chars_ = nullptr;   // a text's characters
  std::size_t capacity_ = 0;
};

inline FieldRef Bind(std::uint8_t& value) { return FieldRef::OfByte(value); }
inline FieldRef Bind(base::LeWord& value) { return FieldRef::OfWord(value); }
template <std::size_t N>
FieldRef Bind(base::ShortStr<N>& text) {
  return FieldRef::OfText(text.length, text.chars, N);
}

// Run after every edit of its field, however the edit ended.
using ExitProc = void (*)();

// The variable of the field whose exit procedure is running, and the flag
// the procedure sets to accept the field (left false, the field is edited
// again).
extern FieldRef FieldValue;
extern bool FieldDone;
// The text of FieldValue, and storing a text into it (cut to its capacity).
std::string FieldText();
void StoreFieldText(std::string_view text);

// Told of every field that Window::Def defines, for the tests that check
// what the screens let the operator edit and where they show it: no test
// could learn the variable behind a field any other way, short of writing
// out every screen's fields again. Returns the observer it replaces; an
// empty one stops the reports.
struct DefinedField {
  int number;                 // in its form; 1 starts a new form
  std::uint8_t column, row;   // inside the frame, from 1
  FieldRef value;
  ExitProc exit_proc;
};
using DefObserver = std::function<void(const DefinedField& field)>;
DefObserver SetDefObserver(DefObserver observer);

// The program-wide choice lists 1 to 10 (index 0 to 9): choice texts each
// followed by "|".
inline constexpr int kToggleLists = 10;
extern std::array<base::ShortStr<128>, kToggleLists> ToggleTable;
// Choices in list (1..10); 0 for any other number or an empty list.
int ChoiceCount(std::int32_t list);
// Choice index (0-based) of list; empty when there is no such choice.
std::string ChoiceText(std::int32_t list, int index);

class Window {
 public:
  static constexpr int kMaxFields = 60;

  // The colours from Init until SetColours: white on blue for the current
  // label and the text being edited (31), white labels (15), light grey
  // values (7).
  static constexpr std::uint8_t kDefaultCurrentLabelColour = Attr(colour::White, colour::Blue);
  static constexpr std::uint8_t kDefaultLabelColour = colour::White;
  static constexpr std::uint8_t kDefaultValueColour = colour::LightGrey;
  static constexpr std::uint8_t kDefaultEditingColour = Attr(colour::White, colour::Blue);

  // An empty form: hides the cursor, the default colours above and
  // separator ": ".
  void Init();
  void SetHelpKey(bool on) { help_key_ = on; }
  // Texts are cut at 80 characters.
  void SetTitles(std::string_view title, std::uint8_t title_colour, std::string_view footer,
                 std::uint8_t footer_colour, std::uint8_t bracket_frame) {
    captions_.Set(title, title_colour, footer, footer_colour, bracket_frame);
  }
  // Note the order.
  void SetColours(std::uint8_t label_colour, std::uint8_t value_colour,
                  std::uint8_t current_label_colour, std::uint8_t editing_colour);
  // Cut at 10 characters.
  void SetSeparator(std::string_view text) { separator_.Set(text); }
  // Saves the screen in slot 0 and the caller's text window and cursor,
  // then draws the frame; the interior becomes the text window.
  void Open(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
            std::uint8_t window_colour, std::uint8_t frame_type);

  // Appends a field. An edit length or width of 0 takes the type's default
  // width for both; a range of 0..0 takes the type's default range (for a
  // choice field the minimum names the choice list). A 61st field, or a
  // variable that does not fit the field type, ends the program.
  void Def(std::string_view label, std::uint8_t column, std::uint8_t row, FieldType type,
           Align align, std::uint8_t edit_length, std::uint8_t width, FieldKind edit_kind,
           FieldRef value, std::int32_t minimum, std::int32_t maximum, ExitProc exit_proc);
  // Def aligned left, edit length = width, edit kind Digits for numbers and
  // Text otherwise, the default range and no exit procedure.
  void DefShort(std::string_view label, std::uint8_t column, std::uint8_t row, FieldType type,
                std::uint8_t width, FieldRef value);

  // Installs choice list (1..10), a "|" appended when missing. Longer than
  // 128 characters or a list outside 1..10 ends the program.
  static void SetToggle(std::uint8_t list, std::string_view choices);

  // Colour-coded text at column, row of the interior.
  void WriteAt(std::uint8_t column, std::uint8_t row, std::uint8_t colour, std::string_view text);

  // Runs the form until Esc, or F1 with the help key on. The current field
  // persists, so a second run continues where F1 left.
  FormEnd Edit();
  // Edits field (1-based) as Enter does inside Edit, without navigation. A
  // click that leaves the field ends it and is spent.
  void EditField(std::uint8_t field);
  // Restores slot 0 and the caller's text window and cursor.
  void Done();

  int FieldCount() const { return field_count_; }
  int CurrentField() const { return current_; }

 private:
  struct Field {
    std::uint8_t column = 0;
    std::uint8_t row = 0;
    FieldType type = FieldType::Text;
    std::uint8_t edit_length = 0;
    Align align = Align::Left;
    std::uint8_t width = 0;
    FieldKind edit_kind = FieldKind::Plain;
    std::int32_t minimum = 0;
    std::int32_t maximum = 0;
    FieldRef value;
    ExitProc exit_proc = nullptr;
    base::ShortStr<40> label{};
  };

  // The click that ended an edit, for the form to act on next.
  using EndingClick = std::optional<platform::MouseEvent>;

  const Field* FieldAt(int index) const;
  // The field (1-based) whose label or value is at a screen cell; 0 for none.
  int FieldAtCell(platform::ScreenCell cell) const;
  std::string ValueText(const Field& f) const;
  void DrawField(int index, bool highlighted) const;
  // Draws label and separator of the field; the cursor ends where the value begins.
  void DrawLabel(const Field& f, bool highlighted) const;
  int ValueColumn(const Field& f) const;
  EndingClick ChangeValue(const Field& f) const;
  EndingClick EditNumber(const Field& f) const;
  // EditField's edit, repeated until the exit procedure accepts it; the
  // click that ended the accepted edit.
  EndingClick EditUntilDone(int index);
  // Edit's Enter on the current field.
  void EditCurrent();
  // What a mouse event does in Edit: an end of the run, or nothing.
  std::optional<FormEnd> OnMouse();
  int NearestField(bool vertical, int tolerance, int near, int far) const;
  void MoveVertically(bool up);
  void MoveHorizontally(bool left);

  bool help_key_ = false;
  FrameCaptions captions_;
  ScreenArea frame_;
  std::array<Field, kMaxFields> fields_{};
  platform::TextWindow caller_window_;
  int caller_x_ = 1, caller_y_ = 1;
  int field_count_ = 0;
  int current_ = 1;
  std::uint8_t current_label_colour_ = kDefaultCurrentLabelColour;
  std::uint8_t label_colour_ = kDefaultLabelColour;
  std::uint8_t value_colour_ = kDefaultValueColour;
  std::uint8_t editing_colour_ = kDefaultEditingColour;
  base::ShortStr<10> separator_{};
};

}  // namespace kit
