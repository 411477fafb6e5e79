/*
 * Shows a scrolling list in a frame and lets the user pick from it with keys or the mouse. Run
 * draws the rows, turns each keystroke or mouse event into an Action and hands it to Apply, until
 * Apply says the list has ended. The position is held in two fields: scroll_offset_ counts the
 * items above the view and bar_row_ is the bar's row within it, so their sum is the item under the
 * bar. Init must come before items are added or the list is run, and it also resets captions,
 * position and options.
 */
#include "kit/picklist.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "kit/keyboard.h"
#include "kit/mouse.h"
#include "kit/screen.h"
#include "platform/console.h"
#include "platform/exit.h"
#include "platform/keys.h"

namespace kit {

// Keys and mouse events both become one of these, so movement rules live in Apply alone.
enum class PickList::Action : std::uint8_t {
  None, Up, Down, Home, End, PageDown, PageUp, Enter, Escape, Help, Insert, Delete,
  WheelUp, WheelDown
};

struct PickList::KeyBinding {
  std::uint16_t code;
  Action action;
};

// Keypad keys (character 0) and grey keys (character 0xE0) act the same.
const PickList::KeyBinding PickList::kKeyTable[] = {
    {0x4800, Action::Up},           {platform::key::Up, Action::Up},
    {0x5000, Action::Down},         {platform::key::Down, Action::Down},
    {0x4700, Action::Home},         {platform::key::Home, Action::Home},
    {0x4F00, Action::End},          {platform::key::End, Action::End},
    {0x5100, Action::PageDown},     {platform::key::PgDn, Action::PageDown},
    {0x4900, Action::PageUp},       {platform::key::PgUp, Action::PageUp},
    {platform::key::Enter, Action::Enter}, {platform::key::KeypadEnter, Action::Enter},
    {platform::key::Esc, Action::Escape},  {platform::key::F1, Action::Help},
    {0x5200, Action::Insert},       {platform::key::Ins, Action::Insert},
    {0x5300, Action::Delete},       {platform::key::Del, Action::Delete},
};

namespace {

// Only these character bytes reach the key table; every other keystroke is
// dropped without a redraw.
bool IsListKey(std::uint8_t character) {
  return character == 0 || character == 13 || character == 27 || character == 0xE0;
}

// The rows the bar moves for a notch of the wheel.
constexpr int kWheelRows = 3;

}  // namespace

// A zero argument picks the default capacity or the full item width; larger values are cut to the
// limits. Items and options of an earlier use are lost, but the corners and colours given to
// SetWindow are kept.
void PickList::Init(std::uint16_t max_items, std::uint16_t width) {
  capacity_ = max_items == 0 ? kDefaultCapacity : std::min(max_items, kMaxCapacity);
  item_width_ = width == 0 ? kMaxItemWidth : std::min(width, kMaxItemWidth);
  item_count_ = 0;
  ready_ = false;

  // Each item has a fixed slot of one length byte and item_width_ characters: 100 items of width
  // 20 take 2100 bytes.
  const std::size_t bytes = std::size_t{capacity_} * (item_width_ + 1u);
  // The nothrow form returns null instead of throwing, so the check below can end the program with
  // a message.
  items_.reset(new (std::nothrow) std::uint8_t[bytes]());
  if (!items_) platform::Terminate(1, "Not enough memory for a list");
  ready_ = true;

  captions_.Clear();
  margin_ = 0;
  bar_row_ = 1;
  scroll_offset_ = 0;
  scroll_mode_ = false;
  open_on_click_ = false;
  help_key_ = false;
  ins_del_keys_ = false;
  colour_codes_ = true;
  end_key_ = 0;
}

// Frees the items; a second call does nothing, and Init makes the list usable again.
void PickList::Done() {
  if (!ready_) return;
  items_.reset();
  ready_ = false;
  item_count_ = 0;
}

void PickList::SetWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                         std::uint8_t frame_type, std::uint8_t window_colour,
                         std::uint8_t item_colour, std::uint8_t bar_colour) {
  x1_ = x1;
  y1_ = y1;
  x2_ = x2;
  y2_ = y2;
  frame_type_ = frame_type;
  window_colour_ = window_colour;
  item_colour_ = item_colour;
  bar_colour_ = bar_colour;
}

// top is the number of items above the view: top 20 with row 3 puts the bar on item 23.
void PickList::SetPosition(std::uint16_t top, std::uint16_t row) {
  scroll_offset_ = top;
  bar_row_ = row;
}

std::uint8_t* PickList::ItemBuffer(std::int32_t index) const {
  // Items are numbered from 1: at width 20, item 3 starts at byte 42. The index is not checked
  // here, so callers must do it.
  return items_.get() + static_cast<std::size_t>(index - 1) * (item_width_ + 1u);
}

void PickList::StoreItem(std::int32_t index, std::string_view text) {
  std::uint8_t* buffer = ItemBuffer(index);
  // Longer text is cut to the slot, so it cannot run into the next item.
  const std::size_t length = std::min<std::size_t>(text.size(), item_width_);
  std::memcpy(buffer + 1, text.data(), length);
  buffer[0] = static_cast<std::uint8_t>(length);
}

void PickList::AddItem(std::string_view text) {
  // An item beyond the capacity is dropped without notice.
  if (!ready_ || item_count_ >= capacity_) return;
  ++item_count_;
  StoreItem(item_count_, text);
}

void PickList::SetItem(std::uint16_t index, std::string_view text) {
  if (!ready_ || index < 1 || index > item_count_) return;
  StoreItem(index, text);
}

std::string_view PickList::Item(std::int32_t index) const {
  if (!ready_ || index < 1 || index > item_count_) return {};
  const std::uint8_t* buffer = ItemBuffer(index);
  // The view points into the list's own memory: SetItem can change its text, and Init or Done ends
  // its life.
  return std::string_view(reinterpret_cast<const char*>(buffer + 1), buffer[0]);
}

std::int32_t PickList::VisibleRows() const {
  // Rows between the frame lines, less the margin above and below: y1 5, y2 16 and margin 1 leave
  // 10 - 2 = 8.
  return (y2_ - y1_ - 1) - 2 * margin_;
}

std::int32_t PickList::LastRow() const {
  // The lowest row the bar may take; an empty list still gives 1, so the bar always has a row.
  return std::max(1, std::min(VisibleRows(), item_count_));
}

// One row of the list area, stored cell by cell so that an item wider than
// the interior is cut at its right edge instead of wrapping (or scrolling the
// window from its last row). With colour codes on, bytes 0 to 15 set the
// colour for the rest of the row and take no cell.
void PickList::DrawRow(std::int32_t list_row, bool highlighted) const {
  if (list_row < 1 || list_row > VisibleRows()) return;
  const int width = x2_ - x1_ - 1;
  const int left = x1_ + 1;
  const int row = y1_ + margin_ + list_row;
  const std::int32_t index = scroll_offset_ + list_row;

  std::uint8_t attr = window_colour_;
  int column = 0;
  if (index >= 1 && index <= item_count_) {
    attr = highlighted ? bar_colour_ : item_colour_;
    for (const char byte : Item(index)) {
      const auto c = static_cast<std::uint8_t>(byte);
      if (c < 16 && colour_codes_) {
        // The code replaces the whole attribute, bar colour included, and the padding after the
        // text takes it too.
        attr = c;
      } else if (column < width) {
        Screen().Store(left + column, row, c, attr);
        ++column;
      }
    }
  }
  for (; column < width; ++column) Screen().Store(left + column, row, ' ', attr);
}

PickList::Action PickList::ActionOfKey(std::uint16_t code) {
  for (const KeyBinding& binding : kKeyTable) {
    if (binding.code == code) return binding.action;
  }
  return Action::None;
}

// Returns the list row under a screen cell, or 0 for the frame, the margin or a row with no item.
std::int32_t PickList::ItemRowAt(platform::ScreenCell cell) const {
  const std::int32_t row = cell.y - y1_ - margin_;
  const bool in_list = cell.x > x1_ && cell.x < x2_ && row >= 1 && row <= VisibleRows();
  return in_list && scroll_offset_ + row <= item_count_ ? row : 0;
}

// The text viewer (scroll mode) has no bar to click: only the wheel and the
// clicks that close it work there.
PickList::Action PickList::ActionOfMouse(bool& clicked) {
  const platform::MouseEvent& event = LastMouse();
  switch (IntentOf(event, {x1_, y1_, x2_, y2_}, help_key_)) {
    case MouseIntent::Close: return Action::Escape;
    case MouseIntent::Help: return Action::Help;
    case MouseIntent::WheelUp: return Action::WheelUp;
    case MouseIntent::WheelDown: return Action::WheelDown;
    case MouseIntent::SecondClick:
      // Counts only if an earlier click of this Run hit an item and the bar is still there. A list
      // opened by the first half of a double click thus ignores the second half.
      return clicked && !scroll_mode_ && ItemRowAt(event.cell) == bar_row_ ? Action::Enter
                                                                           : Action::None;
    case MouseIntent::Click: {
      const std::int32_t row = ItemRowAt(event.cell);
      if (row == 0 || scroll_mode_) return Action::None;
      clicked = true;
      // Compared before the bar moves: a first click selects the item, and a click on the selected
      // one opens it.
      const bool on_bar = row == bar_row_;
      bar_row_ = row;
      return on_bar || open_on_click_ ? Action::Enter : Action::None;
    }
    case MouseIntent::None: break;
  }
  return Action::None;
}

// Returns true when the list is to close; result is set only then.
bool PickList::Apply(Action action, std::int16_t& result) {
  const std::int32_t rows = VisibleRows();
  const std::int32_t count = item_count_;
  const auto end_with = [&](std::uint8_t end_key) {
    result = static_cast<std::int16_t>(BarItem());
    end_key_ = end_key;
    return true;
  };
  switch (action) {
    case Action::Up:
      if (bar_row_ > 1) {
        --bar_row_;
      } else if (scroll_offset_ > 0) {
        --scroll_offset_;
      } else {
        // Up from the first item goes round to the last: 30 items in 10 rows give row 10 and
        // offset 20.
        bar_row_ = LastRow();
        scroll_offset_ = std::max(count - rows, 0);
      }
      return false;
    case Action::Down:
      if (bar_row_ < std::min(rows, count)) {
        ++bar_row_;
      } else if (scroll_offset_ + rows < count) {
        ++scroll_offset_;
      } else {
        bar_row_ = 1;
        scroll_offset_ = 0;
      }
      return false;
    case Action::Home:
      bar_row_ = 1;
      scroll_offset_ = 0;
      return false;
    case Action::End:
      bar_row_ = LastRow();
      scroll_offset_ = std::max(count - rows, 0);
      return false;
    case Action::PageDown:
      // Moves the bar on by one row less than a page, then trades the rows past the bottom for
      // scrolling. With 10 rows and 30 items, item 3 at offset 0 goes to row 12, then settles at
      // row 10, offset 2: item 12. A target past the last item only shortens the move.
      bar_row_ += std::min(rows - 1, count);
      while (bar_row_ > LastRow()) {
        if (scroll_offset_ + bar_row_ <= count) ++scroll_offset_;
        --bar_row_;
      }
      return false;
    case Action::PageUp:
      if (BarItem() <= std::min(rows, count)) {
        bar_row_ = 1;
        scroll_offset_ = 0;
      } else {
        // The offset may dip below 0 until the loop raises it: with 10 rows, item 11 at offset 1,
        // row 10 gives -8, then offset 1, row 1: item 2.
        scroll_offset_ -= std::min(rows - 1, count);
        while (bar_row_ > 1) {
          ++scroll_offset_;
          --bar_row_;
        }
      }
      return false;
    case Action::Enter:
      return end_with(0);
    case Action::Escape:
      result = 0;
      return true;
    case Action::Help:
      // With the option off this yields false, so the key is ignored and the list goes on.
      return help_key_ && end_with(kEndHelp);
    case Action::Insert:
      return ins_del_keys_ && end_with(kEndIns);
    case Action::Delete:
      return ins_del_keys_ && end_with(kEndDel);
    // As the arrows, but never round from one end of the list to the other.
    case Action::WheelUp:
      // The test comes before each step, so a notch from item 2 stops at item 1.
      for (int i = 0; i < kWheelRows && BarItem() > 1; ++i) Apply(Action::Up, result);
      return false;
    case Action::WheelDown:
      for (int i = 0; i < kWheelRows && BarItem() < count; ++i) Apply(Action::Down, result);
      return false;
    case Action::None:
      return false;
  }
  return false;
}

// The text viewer keeps the bar on the first row: each row it is pulled up
// scrolls the view one item further, while the last item is not yet in view.
void PickList::PullBarToTop() {
  // At the end of the text the bar still returns to row 1 but the offset stays, so with 30 items
  // in 10 rows the view stops at offset 20.
  while (bar_row_ > 1) {
    --bar_row_;
    if (scroll_offset_ + VisibleRows() < item_count_) ++scroll_offset_;
  }
}

// Returns the item number under the bar, or 0 for Escape or a list not ready. The position is
// kept, so the next Run opens where this one ended.
std::int16_t PickList::Run() {
  if (!ready_) return 0;
  end_key_ = 0;
  HideCursor();
  platform::ScreenModel& screen = Screen();
  const platform::TextWindow caller_window = screen.Window();
  const int caller_x = screen.WhereX();
  const int caller_y = screen.WhereY();

  captions_.DrawFrame(x1_, y1_, x2_, y2_, window_colour_, frame_type_);
  screen.SetWindow(x1_ + 1, y1_ + 1, x2_ - 1, y2_ - 1);

  std::int16_t result = 0;
  bool clicked = false;
  bool first_pass = true;
  std::int32_t drawn_offset = 0;
  std::int32_t drawn_bar = 0;
  for (;;) {
    // A changed offset puts a different item on each row, so the whole area is redrawn.
    if (first_pass || scroll_offset_ != drawn_offset) {
      for (std::int32_t row = 1; row <= VisibleRows(); ++row) DrawRow(row, row == bar_row_);
    } else {
      // Only the bar moved: repaint the row it left and the row it is on.
      if (drawn_bar != bar_row_) DrawRow(drawn_bar, false);
      DrawRow(bar_row_, true);
    }
    first_pass = false;
    drawn_offset = scroll_offset_;
    drawn_bar = bar_row_;

    std::uint16_t code = 0;
    while (!IsListKey(ReadKeyWord(code))) {
    }
    const Action action = code == platform::key::Mouse ? ActionOfMouse(clicked) : ActionOfKey(code);
    // Leaves before the redraw, so a click that moves the bar and ends the list does not show the
    // bar's new row.
    if (Apply(action, result)) break;
    if (scroll_mode_) PullBarToTop();
  }

  // The window goes back first, because the saved cursor position was read within it. The cells
  // under the list are not restored.
  screen.SetWindow(caller_window.left, caller_window.top, caller_window.right,
                   caller_window.bottom);
  screen.GotoXY(caller_x, caller_y);
  return result;
}

}  // namespace kit
