// Turns what a terminal delivers into PC keystrokes (scan code << 8 |
// character, as the BIOS gives them). The input is the stream of curses
// reads: bytes (0..255) and curses key codes (256 and up) for the sequences
// terminfo knows. Sequences terminfo lacks arrive as their bytes and are
// parsed here by their standard shapes: control sequences (ESC [, ESC O),
// control strings (ESC ], ESC P, ESC X, ESC ^, ESC _), mouse reports, and
// UTF-8 characters mapped to code page 437. A sequence that is no key is
// dropped whole, so none of its bytes is ever typed; ESC before anything
// that starts no sequence is Esc, and what follows is a key of its own.
// Pure: no terminal and no state between calls; what the caller's clock
// says of the input still to come is passed in (InputWait).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/key_modifiers.h"
#include "platform/keystrokes.h"
#include "platform/mouse.h"

namespace platform {

// The curses key codes the decoder knows. The values are fixed by the curses
// interface; the terminal backend checks them against <curses.h>.
namespace curses_key {
inline constexpr int Down = 0402, Up = 0403, Left = 0404, Right = 0405, Home = 0406;
inline constexpr int Backspace = 0407;
inline constexpr int F0 = 0410;  // F(n) = F0 + n, n = 1..63
constexpr int F(int n) { return F0 + n; }
inline constexpr int Dc = 0512, Ic = 0513, ClearToEol = 0517, ScrollForward = 0520, ScrollBackward = 0521;
inline constexpr int NextPage = 0522, PreviousPage = 0523, Enter = 0527;
inline constexpr int A1 = 0534, A3 = 0535, B2 = 0536, C1 = 0537, C3 = 0540;
inline constexpr int BackTab = 0541, Begin = 0542, End = 0550, Find = 0552, Select = 0601;
inline constexpr int ShiftDc = 0577, ShiftEnd = 0602, ShiftHome = 0607, ShiftIc = 0610;
inline constexpr int ShiftLeft = 0611, ShiftNext = 0614, ShiftPrevious = 0616, ShiftRight = 0622;
inline constexpr int Resize = 0632;
}  // namespace curses_key

// Terminfo's extended key names (kLFT5 = Ctrl+Left and so on) whose curses
// codes are assigned when the terminal is set up: the backend looks each up
// and tells the decoder with MapCode.
struct ExtendedKeyName {
  std::string name;
  NamedKey key;
  unsigned modifiers;
};
const std::vector<ExtendedKeyName>& ExtendedKeyNames();

// The longest control string taken as one, from its ESC through its end: a
// longer one is not a string, so that an ESC and a capital typed fast
// cannot swallow what is typed after them.
inline constexpr std::size_t kMaxControlString = 4096;

// What the caller's clock says of the input still to come: whether the
// escape delay has not yet run out since the last input came (a sequence
// may still get its rest) and since the first came (a control string may
// still get its end). Both false: what has come is decoded as it stands.
struct InputWait {
  bool for_rest = true;
  bool for_string_end = true;
};

struct Decoded {
  enum class Status : std::uint8_t {
    Key,       // keystroke holds the key; consumed inputs make it up
    Ignored,   // consumed inputs make up nothing the programs know
    NeedMore,  // the input is the start of a sequence; nothing consumed
    Mouse,     // mouse holds a report of the terminal; keystroke is key::Mouse
  };
  Status status = Status::Ignored;
  std::uint16_t keystroke = 0;
  std::size_t consumed = 0;
  MouseReport mouse;
  // NeedMore: the last inputs, this many, are the inside of a control
  // sequence longer than any key, which is dropped whole once it ends. The
  // caller may drop them now, so that a sequence of any length is held in
  // a few bytes; the decoding stays the same either way.
  std::size_t droppable = 0;
};

class KeyDecoder {
 public:
  // utf8: bytes from 128 up are UTF-8; otherwise they are not characters.
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  // Adds a curses code assigned at run time (see ExtendedKeyNames).
  void MapCode(int code, NamedKey key, unsigned modifiers);

  // Whether a curses code is one the decoder turns into a keystroke. The
  // backend has curses pass every other key on as its bytes, which the
  // sequence parser then reads (or drops).
  bool KnowsCode(int code) const;

  // Decodes the first keystroke of input (not empty). While the wait says
  // more may come, the start of a sequence needs more; once it does not, a
  // sequence cut short is decoded as what it is: a lone ESC is Esc; ESC and
  // the introducer alone are Esc and that character; a control sequence
  // with more of itself is dropped; a control string without its end is no
  // string (Esc, then its bytes as typed).
  Decoded Decode(std::span<const int> input, InputWait wait) const;
  // The same wait for the rest of a sequence and for the end of a string.
  Decoded Decode(std::span<const int> input, bool more_may_follow) const {
    return Decode(input, InputWait{more_may_follow, more_may_follow});
  }

 private:
  friend class KeyDecoderRun;
  struct MappedCode {
    int code;
    NamedKey key;
    unsigned modifiers;
  };
  bool utf8_;
  std::vector<MappedCode> extra_codes_;
};

// Every keystroke of a complete input, in order, a mouse report as
// key::Mouse (for tests and tools).
std::vector<std::uint16_t> DecodeAll(const KeyDecoder& decoder, std::span<const int> input);

}  // namespace platform
