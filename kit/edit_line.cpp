#include "kit/edit_line.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "kit/mouse.h"
#include "kit/screen.h"
#include "base/text.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/screen_model.h"

namespace kit {
namespace {

namespace key = platform::key;

constexpr std::uint8_t kEnter = key::CharOf(key::Enter), kEsc = key::CharOf(key::Esc),
                       kBackspace = key::CharOf(key::Backspace);
constexpr std::uint8_t kEmptyCell = 176;  // the light shade behind the text
constexpr std::size_t kMaxText = 255;

// ---- Field kinds ----------------------------------------------------------

enum class Change : std::uint8_t {
  None,
  Lower,
  Upper,
  NameCase,          // lowered, upper after a word break or at the start
  UpperAtStart,      // upper at position 0 only
  UpperBeforeSpace,  // upper until a space precedes the cursor
};

struct KindRule {
  Change change;
  // Pairs of first and last accepted character; empty accepts everything.
  std::string_view accepted;
  bool space_at_start = false;  // and trailing spaces stay
  bool first_key_upper = false;
  bool closing_backslash = false;
  std::size_t enter_min_length = 0;
};

constexpr std::array<KindRule, kFieldKinds> kKindRules = {{
    /* 0 */ {Change::None, ""},
    /* 1 */ {Change::None, "", true},
    /* 2 */ {Change::None, ""},
    /* 3 */ {Change::Lower, ""},
    /* 4 */ {Change::Upper, ""},
    /* 5 */ {Change::NameCase, "  (/AZaz", false, true},
    /* 6 */ {Change::None, "09"},
    /* 7 */ {Change::Upper, "AZ"},
    /* 8 */ {Change::None, "  ()--09", false, false, false, 7},
    /* 9 */ {Change::UpperAtStart, ""},
    /* 10 */ {Change::Upper, "!!#$-.0:AZ\\\\__~~", false, false, true},
    /* 11 */ {Change::UpperBeforeSpace, " ;==@z~~", false, true},
    /* 12 */ {Change::None, "--09"},
    /* 13 */ {Change::None, "0:"},
    /* 14 */ {Change::None, ".:"},
    /* 15 */ {Change::None, "**.:"},
    /* 16 */ {Change::None, "..09"},
    /* 17 */ {Change::Upper, "09AF"},
}};

const KindRule& RuleOf(FieldKind kind) {
  const auto index = static_cast<std::size_t>(kind);
  return index < kKindRules.size() ? kKindRules[index] : kKindRules[0];
}

bool Accepts(const KindRule& rule, std::uint8_t c) {
  if (rule.accepted.empty()) return true;
  for (std::size_t i = 0; i + 1 < rule.accepted.size(); i += 2) {
    if (c >= static_cast<std::uint8_t>(rule.accepted[i]) &&
        c <= static_cast<std::uint8_t>(rule.accepted[i + 1]))
      return true;
  }
  return false;
}

bool IsNameBreak(std::uint8_t c) { return std::string_view(" ()*+,-./").find(c) != std::string_view::npos; }
bool IsWordBreak(std::uint8_t c) { return std::string_view(" ,-./\\").find(c) != std::string_view::npos; }

std::uint8_t ApplyChange(Change change, std::uint8_t c, const std::string& text, std::size_t pos) {
  switch (change) {
    case Change::None: return c;
    case Change::Lower: return base::AsciiLower(c);
    case Change::Upper: return base::AsciiUpper(c);
    case Change::NameCase:
      c = base::AsciiLower(c);
      return pos == 0 || IsNameBreak(static_cast<std::uint8_t>(text[pos - 1])) ? base::AsciiUpper(c) : c;
    case Change::UpperAtStart: return pos == 0 ? base::AsciiUpper(c) : c;
    case Change::UpperBeforeSpace:
      return text.find(' ') < pos ? c : base::AsciiUpper(c);
  }
  return c;
}

// ---- The line editor ------------------------------------------------------

class LineEditor {
 public:
  LineEditor(std::string text, std::size_t max_len, std::size_t width, const KindRule& rule)
      : text_(std::move(text)), max_len_(max_len), width_(width), rule_(rule) {
    pos_ = text_.size();
    scroll_ = pos_ > width_ ? pos_ - width_ : 0;
  }

  const std::string& Text() const { return text_; }

  std::string Visible() const {
    std::string cells(width_, static_cast<char>(kEmptyCell));
    for (std::size_t i = 0; i < width_ && scroll_ + i < text_.size(); ++i) cells[i] = text_[scroll_ + i];
    return cells;
  }
  // The cursor's column inside the field, 0-based.
  int CursorOffset() const {
    if (width_ == 0) return 0;
    return static_cast<int>(std::min(pos_ - scroll_, width_ - 1));
  }

  // An extended key, by its scan code.
  void Extended(std::uint8_t scan) {
    first_key_ = false;
    switch (scan) {
      case 71: pos_ = 0; scroll_ = 0; break;  // Home
      case 79:                                 // End
        pos_ = text_.size();
        if (text_.size() - scroll_ > width_) scroll_ = text_.size() - width_;
        break;
      case 75: MoveLeft(); break;   // Left
      case 77: MoveRight(); break;  // Right
      case 115:                     // Ctrl+Left
        do MoveLeft(); while (pos_ > 0 && !IsWordBreak(CharBeforeCursor()));
        break;
      case 116:  // Ctrl+Right
        do MoveRight(); while (pos_ < text_.size() && !IsWordBreak(CharBeforeCursor()));
        break;
      case 82:  // Ins
        insert_ = !insert_;
        insert_ ? LineCursor() : BlockCursor();
        break;
      case 83:  // Del
        if (pos_ < text_.size()) text_.erase(pos_, 1);
        break;
      default: break;  // Up, Down, function keys: nothing
    }
  }

  // A click on the field's cell at offset (0-based): the cursor goes there,
  // or after the text when the cell is past it.
  void PlaceCursor(std::size_t offset) {
    first_key_ = false;
    pos_ = std::min(scroll_ + offset, text_.size());
  }

  void Backspace() {
    first_key_ = false;
    if (pos_ == 0) return;
    text_.erase(pos_ - 1, 1);
    --pos_;
    if (pos_ < scroll_) --scroll_;
  }

  bool EnterAllowed() const { return text_.size() >= rule_.enter_min_length; }

  void Typed(std::uint8_t c) {
    if (pos_ == 0 && c == ' ' && !rule_.space_at_start) return;
    if (text_.size() >= max_len_ && !first_key_ && (pos_ >= max_len_ || insert_)) return;
    c = ApplyChange(rule_.change, c, text_, pos_);
    if (!Accepts(rule_, c)) return;
    if (first_key_) {
      first_key_ = false;
      text_.clear();
      pos_ = scroll_ = 0;
      if (rule_.first_key_upper) c = base::AsciiUpper(c);
    }
    if (pos_ == text_.size())
      text_.push_back(static_cast<char>(c));
    else if (insert_)
      text_.insert(pos_, 1, static_cast<char>(c));
    else
      text_[pos_] = static_cast<char>(c);
    ++pos_;
    if (pos_ - scroll_ > width_) ++scroll_;
  }

  // The text as it is stored when editing ends.
  std::string Finished(std::string text) const {
    if (rule_.closing_backslash && (text.empty() || text.back() != '\\')) text += '\\';
    if (!rule_.space_at_start) text.erase(text.find_last_not_of(' ') + 1);
    if (text.size() > kMaxText) text.resize(kMaxText);
    return text;
  }

 private:
  std::uint8_t CharBeforeCursor() const { return static_cast<std::uint8_t>(text_[pos_ - 1]); }
  void MoveLeft() {
    if (pos_ == 0) return;
    --pos_;
    if (pos_ < scroll_) --scroll_;
  }
  void MoveRight() {
    if (pos_ >= text_.size()) return;
    ++pos_;
    if (pos_ - scroll_ > width_) ++scroll_;
  }

  std::string text_;
  std::size_t max_len_, width_;
  const KindRule& rule_;
  std::size_t pos_ = 0, scroll_ = 0;
  bool insert_ = true, first_key_ = true;
};

}  // namespace

bool EditLine(std::string& text, std::uint8_t max_len, std::uint8_t width,
              std::uint8_t normal_attr, std::uint8_t edit_attr, FieldKind kind,
              std::optional<platform::MouseEvent>* ending_click) {
  platform::ScreenModel& screen = Screen();
  platform::Console& console = platform::TheConsole();
  const KindRule& rule = RuleOf(kind);
  const std::string entry = text.substr(0, kMaxText);
  const int start_x = screen.WhereX();
  const int y = screen.WhereY();
  const auto place_cursor = [&](const LineEditor& editor) {
    screen.GotoXY(start_x + editor.CursorOffset(), y);
  };

  if (width > max_len) {
    StoreText(start_x, y, std::string(width, ' '), normal_attr);
    width = max_len;
  }
  // The field's cells on the screen: to the mouse it is the window on top.
  const platform::TextWindow window = screen.Window();
  const ScreenArea field{window.left + start_x - 1, window.top + y - 1,
                         window.left + start_x + width - 2, window.top + y - 1};
  screen.SetAttr(edit_attr);
  LineCursor();
  LineEditor editor(entry, max_len, width, rule);
  bool result = true;
  for (bool editing = true; editing;) {
    StoreText(start_x, y, editor.Visible(), edit_attr);
    place_cursor(editor);
    const std::uint8_t c = console.ReadChar();
    const std::uint8_t scan = c == 0 ? console.ReadChar() : 0;
    if (c == 0 && scan == key::ScanOf(key::Mouse)) {
      const platform::MouseEvent& event = LastMouse();
      const MouseIntent intent = IntentOf(event, field, false);
      if (intent == MouseIntent::Click) {
        editor.PlaceCursor(static_cast<std::size_t>(event.cell.x - field.x1));
      } else if (intent == MouseIntent::Close && event.button == platform::MouseButton::Right) {
        result = false;
        editing = false;
      } else if (intent == MouseIntent::Close && editor.EnterAllowed()) {
        // A left click off the field: Enter, and the click is the caller's.
        editing = false;
        if (ending_click != nullptr) *ending_click = event;
      }
    } else if (c == 0) {
      editor.Extended(scan);
    } else if (c == kBackspace) {
      editor.Backspace();
    } else if (c == kEsc) {
      result = false;
      editing = false;
    } else if (c == kEnter) {
      editing = !editor.EnterAllowed();
    } else {
      editor.Typed(c);
    }
  }

  screen.SetAttr(normal_attr);
  text = editor.Finished(result ? editor.Text() : entry);
  std::string shown = text.substr(0, width);
  shown.resize(width, ' ');
  StoreText(start_x, y, shown, normal_attr);
  place_cursor(editor);
  HideCursor();
  return result;
}

}  // namespace kit
