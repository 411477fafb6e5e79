// The one list component of the editor: a column of text items in a framed
// window with a highlight bar. Menus, list editors and the help viewer (in
// scroll mode, a read-only text view) are all a PickList. The mouse works
// it too: a click on a row moves the bar there, and a click on the row of
// the bar (or a double click) opens it; the wheel moves the bar three rows
// a notch; see kit/mouse.h for the clicks every window takes.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "kit/frame_captions.h"
#include "kit/screen.h"
#include "platform/mouse.h"

namespace kit {

class PickList {
 public:
  static constexpr std::uint16_t kDefaultCapacity = 255;
  static constexpr std::uint16_t kMaxCapacity = 2000;
  static constexpr std::uint16_t kMaxItemWidth = 160;

  // max_items 0 means 255, at most 2000; width 0 means 160, at most 160.
  // Obtains all item storage; nothing later allocates.
  void Init(std::uint16_t max_items, std::uint16_t width);
  // Releases the item storage; the list is not ready afterwards.
  void Done();

  void SetWindow(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2,
                 std::uint8_t frame_type, std::uint8_t window_colour, std::uint8_t item_colour,
                 std::uint8_t bar_colour);
  // Texts are cut at 80 characters.
  void SetTitles(std::string_view title, std::uint8_t title_colour, std::string_view footer,
                 std::uint8_t footer_colour, std::uint8_t bracket_frame) {
    captions_.Set(title, title_colour, footer, footer_colour, bracket_frame);
  }
  // Blank rows inside the frame above and below the list area.
  void SetMargin(std::uint8_t rows) { margin_ = rows; }
  void SetHelpKey(bool on) { help_key_ = on; }
  void SetInsDel(bool on) { ins_del_keys_ = on; }
  void SetScrollMode(bool on) { scroll_mode_ = on; }
  // On, a single click on an item opens it (menus); off, the default, the
  // first click only moves the bar.
  void SetOpenOnClick(bool on) { open_on_click_ = on; }
  // On (the default), bytes 0 to 15 of an item set the colour for the rest
  // of its row; off, every byte shows as its glyph: rows made of texts from
  // a file, which may hold any byte.
  void SetColourCodes(bool on) { colour_codes_ = on; }
  // Not validated: the caller passes a position inside the list.
  void SetPosition(std::uint16_t top, std::uint16_t row);

  // Ignored past the capacity; texts are cut to the item width.
  void AddItem(std::string_view text);
  // Ignored for an index outside 1..ItemCount().
  void SetItem(std::uint16_t index, std::string_view text);

  // Shows the list and handles keys until Enter, Esc or an enabled end key
  // (F1, Ins, Del). Returns the bar item, or 0 for Esc and a list that is
  // not ready.
  std::int16_t Run();

  bool InsPressed() const { return (end_key_ & kEndIns) != 0; }
  bool DelPressed() const { return (end_key_ & kEndDel) != 0; }
  bool HelpPressed() const { return (end_key_ & kEndHelp) != 0; }

  bool Ready() const { return ready_; }
  std::uint16_t Capacity() const { return capacity_; }
  std::uint16_t ItemWidth() const { return item_width_; }
  std::int32_t ItemCount() const { return item_count_; }
  // Text of item index (1..ItemCount()), colour codes included.
  std::string_view Item(std::int32_t index) const;
  std::int32_t BarRow() const { return bar_row_; }
  std::int32_t ScrollOffset() const { return scroll_offset_; }
  std::int32_t BarItem() const { return scroll_offset_ + bar_row_; }

 private:
  static constexpr std::uint8_t kEndIns = 1, kEndDel = 2, kEndHelp = 4;
  enum class Action : std::uint8_t;
  struct KeyBinding;
  static const KeyBinding kKeyTable[];
  static Action ActionOfKey(std::uint16_t code);

  std::uint8_t* ItemBuffer(std::int32_t index) const;
  void StoreItem(std::int32_t index, std::string_view text);
  std::int32_t VisibleRows() const;
  std::int32_t LastRow() const;  // the bar row of the last item, never below 1
  void DrawRow(std::int32_t list_row, bool highlighted) const;
  // What the mouse event just read does; clicked: a first click on a row
  // was taken in this run, so its second click opens.
  Action ActionOfMouse(bool& clicked);
  // The list row (from 1) of an item at a screen cell; 0 for none.
  std::int32_t ItemRowAt(platform::ScreenCell cell) const;
  // True when the key ends the run.
  bool Apply(Action action, std::int16_t& result);
  void PullBarToTop();

  // Item n is a ShortStr of item width characters at (n - 1) * (width + 1).
  std::unique_ptr<std::uint8_t[]> items_;
  bool ready_ = false;
  std::int32_t item_count_ = 0;
  std::int32_t bar_row_ = 1;
  std::int32_t scroll_offset_ = 0;
  std::uint8_t margin_ = 0;
  std::uint8_t x1_ = 1, y1_ = 1, x2_ = 80, y2_ = 25;
  FrameCaptions captions_;
  std::uint8_t window_colour_ = colour::White;
  std::uint8_t item_colour_ = colour::LightGrey;
  std::uint8_t bar_colour_ = colour::LightCyan;
  std::uint8_t frame_type_ = frame::Double;
  bool scroll_mode_ = false;
  bool open_on_click_ = false;
  bool help_key_ = false;
  bool ins_del_keys_ = false;
  bool colour_codes_ = true;
  std::uint8_t end_key_ = 0;
  std::uint16_t capacity_ = 0;
  std::uint16_t item_width_ = 0;
};

}  // namespace kit
