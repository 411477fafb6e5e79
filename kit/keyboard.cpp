#include "kit/keyboard.h"

#include <algorithm>
#include <array>
#include <climits>

#include "kit/screen.h"
#include "kit/text.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/screen_model.h"

namespace kit {
namespace {

constexpr std::uint8_t kEnter = 13, kEsc = 27, kBackspace = 8;
constexpr std::uint8_t kEmptyCell = 176;  // the light shade behind the text
constexpr std::size_t kMaxText = 255;

std::uint8_t AsciiUpper(std::uint8_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
std::uint8_t AsciiLower(std::uint8_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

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
    case Change::Lower: return AsciiLower(c);
    case Change::Upper: return AsciiUpper(c);
    case Change::NameCase:
      c = AsciiLower(c);
      return pos == 0 || IsNameBreak(static_cast<std::uint8_t>(text[pos - 1])) ? AsciiUpper(c) : c;
    case Change::UpperAtStart: return pos == 0 ? AsciiUpper(c) : c;
    case Change::UpperBeforeSpace:
      return text.find(' ') < pos ? c : AsciiUpper(c);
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
      if (rule_.first_key_upper) c = AsciiUpper(c);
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

// ---- The seconds clock ----------------------------------------------------

constexpr std::int64_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// The count of SecondsOf without the 32-bit limit.
std::int64_t SecondsCount(int year, int month, int day, int hour, int minute, int second) {
  std::int64_t days = static_cast<std::int64_t>(year - 1970) * 365 + day;
  if (month >= 1 && month <= 12) days += kDaysBeforeMonth[month - 1];
  if (year > 1971) days += (year - 1972) / 4;
  if (year % 4 == 0 && (month == 1 || month == 2)) days -= 1;
  return days * 86400 + static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second;
}

std::int64_t SecondsCount(const platform::LocalDateTime& t) {
  return SecondsCount(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace

void DiscardWaitingKeys() {
  platform::Console& console = platform::TheConsole();
  while (console.KeyPressed()) console.ReadChar();
}

bool EditLine(std::string& text, std::uint8_t max_len, std::uint8_t width,
              std::uint8_t normal_attr, std::uint8_t edit_attr, FieldKind kind) {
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
  screen.SetAttr(edit_attr);
  LineCursor();
  LineEditor editor(entry, max_len, width, rule);
  bool result = true;
  for (bool editing = true; editing;) {
    StoreText(start_x, y, editor.Visible(), edit_attr);
    place_cursor(editor);
    const std::uint8_t c = console.ReadChar();
    if (c == 0) {
      editor.Extended(console.ReadChar());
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

std::uint8_t ReadKeyWord(std::uint16_t& code) {
  code = platform::TheConsole().ReadKeyWord();
  return static_cast<std::uint8_t>(code & 0xFF);
}

void StuffKey(std::uint16_t code) { platform::TheConsole().StuffKey(code); }

void ShowMessage(std::string_view text, bool keep_state) {
  platform::ScreenModel& screen = Screen();
  const std::uint8_t attr = screen.Attr();
  const platform::TextWindow window = screen.Window();
  const int x = screen.WhereX(), y = screen.WhereY();

  DrawWindow(10, 10, 70, 12, MessageFrameAttr, MessageFrame);
  screen.SetAttr(MessageTextAttr);
  std::string centred = CenterStr(text, 60);
  // A text that fills the one-row inside would wrap and scroll itself out of
  // sight; its last cell is stored directly instead, as a frame corner is.
  if (static_cast<int>(centred.size()) >= screen.WindowWidth()) {
    const auto last = static_cast<std::uint8_t>(centred.back());
    centred.pop_back();
    screen.Write(centred);
    screen.Store(screen.CursorColumn(), screen.CursorRow(), last, MessageTextAttr);
  } else {
    screen.Write(centred);
  }

  if (keep_state) {
    screen.SetWindow(window.left, window.top, window.right, window.bottom);
    screen.GotoXY(x, y);
    screen.SetAttr(attr);
  }
}

char AskYesNo(char def) {
  platform::Console& console = platform::TheConsole();
  std::uint8_t answer = 0;
  while (answer != YesKey && answer != NoKey) {
    answer = console.ReadChar();
    if (answer == 0) {
      // An extended key: its scan code (Shift+F6 is 'Y') is no answer.
      console.ReadChar();
      continue;
    }
    if (answer == kEnter) answer = static_cast<std::uint8_t>(def);
    answer = AsciiUpper(answer);
  }
  Screen().Write(answer == YesKey ? YesText : NoText);
  return static_cast<char>(answer);
}

std::int32_t SecondsOf(std::uint16_t year, std::uint16_t month, std::uint16_t day,
                       std::uint16_t hour, std::uint16_t minute, std::uint16_t second) {
  return static_cast<std::int32_t>(SecondsCount(year, month, day, hour, minute, second));
}

std::int32_t NowSeconds() {
  const platform::LocalDateTime now = platform::TheClock().Now();
  return SecondsOf(now.year, now.month, now.day, now.hour, now.minute, now.second);
}

// One wait on the console for the time until the whole-second count passes
// the deadline, repeated only when the wait ended early without a key.
void Pause(std::int32_t seconds) {
  platform::Console& console = platform::TheConsole();
  if (seconds == 0) {
    console.WaitForKey(-1);
    DiscardWaitingKeys();
    return;
  }
  platform::Clock& clock = platform::TheClock();
  const std::int64_t deadline = SecondsCount(clock.Now()) + seconds;
  while (!console.KeyPressed()) {
    const platform::LocalDateTime now = clock.Now();
    const std::int64_t now_seconds = SecondsCount(now);
    if (now_seconds > deadline) return;
    const std::int64_t wait_ms = (deadline + 1 - now_seconds) * 1000 - now.millisecond;
    console.WaitForKey(static_cast<int>(std::clamp<std::int64_t>(wait_ms, 1, INT_MAX)));
  }
  DiscardWaitingKeys();
}

}  // namespace kit
