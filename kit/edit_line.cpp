/*
 * Runs a one-line field edit on the screen. The line editor class holds the text, cursor, scroll
 * and insert state and does no drawing beyond switching the cursor shape. The function below it
 * owns the loop: it paints the visible slice, reads a key or mouse event, passes it to the editor
 * and repeats until Enter, Esc or a click off the field ends the edit. It then finishes the text
 * by its kind, writes it back to the caller and repaints the field in its normal colour.
 */
#include "kit/edit_line.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "kit/mouse.h"
#include "kit/screen.h"
#include "platform/console.h"
#include "platform/keys.h"
#include "platform/screen_model.h"

namespace kit {
namespace {

namespace key = platform::key;

constexpr std::uint8_t kEnter = key::CharOf(key::Enter), kEsc = key::CharOf(key::Esc),
                       kBackspace = key::CharOf(key::Backspace);
constexpr std::uint8_t kEmptyCell = 176;  // the light shade behind the text
constexpr std::size_t kMaxText = base::kMaxEditText;

bool IsWordBreak(std::uint8_t c) { return std::string_view(" ,-./\\").find(c) != std::string_view::npos; }

// ---- The line editor ------------------------------------------------------

class LineEditor {
 public:
  LineEditor(std::string text, std::size_t max_len, std::size_t width, FieldKind kind)
      : text_(std::move(text)), max_len_(max_len), width_(width), kind_(kind) {
    // Editing opens at the end of the text. With 8 characters in a field 5 wide, pos_ is 8 and
    // scroll_ is 3, so characters 3 to 7 show.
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
    // After the last visible character pos_ - scroll_ equals width_, one past the field, so the
    // cursor is held on the last cell.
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
        // Moving before testing gets the cursor off a break it already stands behind. In "ab cd"
        // it goes from 5 to 3, then to 0. The pos_ > 0 test must come first, as CharBeforeCursor
        // reads text_[pos_ - 1].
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

  bool EnterAllowed() const { return base::EnterEnds(kind_, text_.size()); }

  void Typed(std::uint8_t key) {
    // A refused character returns before first_key_ is cleared, so the next accepted one still
    // replaces the whole text.
    const std::optional<std::uint8_t> c =
        base::TypedChar(kind_, key, {text_, pos_, max_len_, first_key_, insert_});
    if (!c) return;
    if (first_key_) {
      first_key_ = false;
      text_.clear();
      pos_ = scroll_ = 0;
    }
    if (pos_ == text_.size())
      text_.push_back(static_cast<char>(*c));
    else if (insert_)
      text_.insert(pos_, 1, static_cast<char>(*c));
    else
      text_[pos_] = static_cast<char>(*c);
    ++pos_;
    if (pos_ - scroll_ > width_) ++scroll_;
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
  FieldKind kind_;
  // Kept by every move: scroll_ <= pos_ <= scroll_ + width_, and pos_ <= text_.size(). The
  // differences are unsigned and would wrap if pos_ fell below scroll_.
  std::size_t pos_ = 0, scroll_ = 0;
  bool insert_ = true, first_key_ = true;
};

}  // namespace

bool EditLine(std::string& text, std::uint8_t max_len, std::uint8_t width,
              std::uint8_t normal_attr, std::uint8_t edit_attr, FieldKind kind,
              std::optional<platform::MouseEvent>* ending_click) {
  platform::ScreenModel& screen = Screen();
  platform::Console& console = platform::TheConsole();
  // Kept unchanged during the edit, since Esc returns this copy.
  const std::string entry = text.substr(0, kMaxText);
  const int start_x = screen.WhereX();
  const int y = screen.WhereY();
  const auto place_cursor = [&](const LineEditor& editor) {
    screen.GotoXY(start_x + editor.CursorOffset(), y);
  };

  // The surplus columns are blanked once in the normal colour; from here on only max_len cells are
  // edited and repainted.
  if (width > max_len) {
    StoreText(start_x, y, std::string(width, ' '), normal_attr);
    width = max_len;
  }
  // The field's cells on the screen: to the mouse it is the window on top.
  const platform::TextWindow window = screen.Window();
  // Window-relative columns become screen cells, both ends included: left 10, start_x 5 and width
  // 3 give columns 14 to 16.
  const ScreenArea field{window.left + start_x - 1, window.top + y - 1,
                         window.left + start_x + width - 2, window.top + y - 1};
  screen.SetAttr(edit_attr);
  // Matches the editor's initial insert mode; Ins switches both together.
  LineCursor();
  LineEditor editor(entry, max_len, width, kind);
  bool result = true;
  for (bool editing = true; editing;) {
    StoreText(start_x, y, editor.Visible(), edit_attr);
    place_cursor(editor);
    const std::uint8_t c = console.ReadChar();
    // An extended key arrives as a zero followed by its scan code, so both must be read here.
    const std::uint8_t scan = c == 0 ? console.ReadChar() : 0;
    if (c == 0 && scan == key::ScanOf(key::Mouse)) {
      const platform::MouseEvent& event = LastMouse();
      const MouseIntent intent = IntentOf(event, field, false);
      if (intent == MouseIntent::Click) {
        editor.PlaceCursor(static_cast<std::size_t>(event.cell.x - field.x1));
      } else if (intent == MouseIntent::Close && event.button == platform::MouseButton::Right) {
        // Tested before the general Close case, so the right button cancels even where Enter would
        // be refused.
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
      // A refused Enter leaves the loop running with the text as typed.
      editing = !editor.EnterAllowed();
    } else {
      editor.Typed(c);
    }
  }

  screen.SetAttr(normal_attr);
  text = base::FinishedText(kind, result ? editor.Text() : entry);
  // The finished value shows from its first character, however far the editor had scrolled.
  std::string shown = text.substr(0, width);
  shown.resize(width, ' ');
  StoreText(start_x, y, shown, normal_attr);
  // The cursor stays where editing stopped, so a caller that reopens the field must first return
  // to its start column, as EditNumber does.
  place_cursor(editor);
  HideCursor();
  return result;
}

}  // namespace kit
