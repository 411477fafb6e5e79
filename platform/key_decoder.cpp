#include "platform/key_decoder.h"

#include <algorithm>
#include <array>
#include <optional>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace platform {
namespace {

constexpr int kEsc = 0x1B, kBel = 0x07;
// A control sequence with more bytes than this between its introducer and
// its final byte is no key (the longest key has a few): it is dropped whole.
constexpr std::size_t kMaxSequence = 32;
constexpr int kMaxParameter = 9999;

struct CodeEntry {
  int code;
  NamedKey key;
  unsigned modifiers;
};

// The fixed curses codes. Function keys 13 and up are the modified ones, as
// terminfo numbers them for xterm-like terminals: 12 with Shift, 12 with
// Ctrl, 12 with Ctrl+Shift, 12 with Alt, then Alt+Shift.
const std::vector<CodeEntry>& CursesCodes() {
  static const std::vector<CodeEntry> table = [] {
    using namespace curses_key;
    std::vector<CodeEntry> codes = {
        {Up, NamedKey::Up, 0},           {Down, NamedKey::Down, 0},
        {Left, NamedKey::Left, 0},       {Right, NamedKey::Right, 0},
        {Home, NamedKey::Home, 0},       {End, NamedKey::End, 0},
        {PreviousPage, NamedKey::PgUp, 0}, {NextPage, NamedKey::PgDn, 0},
        {Ic, NamedKey::Ins, 0},          {Dc, NamedKey::Del, 0},
        {BackTab, NamedKey::BackTab, 0},
        {ShiftLeft, NamedKey::Left, kShift},   {ShiftRight, NamedKey::Right, kShift},
        {ShiftHome, NamedKey::Home, kShift},   {ShiftEnd, NamedKey::End, kShift},
        {ShiftIc, NamedKey::Ins, kShift},      {ShiftDc, NamedKey::Del, kShift},
        {ShiftPrevious, NamedKey::PgUp, kShift}, {ShiftNext, NamedKey::PgDn, kShift},
        {ScrollBackward, NamedKey::Up, kShift}, {ScrollForward, NamedKey::Down, kShift},
        // The VT220 editing keypad (rxvt's Home and End).
        {Find, NamedKey::Home, 0}, {Select, NamedKey::End, 0},
        {ClearToEol, NamedKey::End, kCtrl},  // rxvt's Ctrl+End (ESC [ 8 ^)
        // The keypad's middle key (the Linux console's ESC [ G).
        {B2, NamedKey::Center, 0}, {Begin, NamedKey::Center, 0},
    };
    constexpr unsigned kGroups[] = {0, kShift, kCtrl, kCtrl | kShift, kAlt, kAlt | kShift};
    for (int n = 1; n <= 63; ++n)
      codes.push_back({F(n), FunctionKey((n - 1) % 12 + 1), kGroups[(n - 1) / 12]});
    return codes;
  }();
  return table;
}

// Curses codes of keys that are not named keys. The keypad's corners are
// sent in application keypad mode, that is with Num Lock on: digits.
struct KeystrokeCode {
  int code;
  std::uint16_t keystroke;
};
constexpr KeystrokeCode kKeystrokeCodes[] = {
    {curses_key::Backspace, key::Backspace}, {curses_key::Enter, key::KeypadEnter},
    {curses_key::A1, 0x4737}, {curses_key::A3, 0x4939},
    {curses_key::C1, 0x4F31}, {curses_key::C3, 0x5133},
};

// The number keys of the CSI "n ~" form (and rxvt's "n ^", "n $", "n @").
struct TildeKey {
  int number;
  NamedKey key;
  unsigned modifiers;
};
constexpr TildeKey kTildeKeys[] = {
    {1, NamedKey::Home, 0},  {2, NamedKey::Ins, 0},   {3, NamedKey::Del, 0},
    {4, NamedKey::End, 0},   {5, NamedKey::PgUp, 0},  {6, NamedKey::PgDn, 0},
    {7, NamedKey::Home, 0},  {8, NamedKey::End, 0},   // rxvt
    {11, NamedKey::F1, 0},   {12, NamedKey::F2, 0},   {13, NamedKey::F3, 0},
    {14, NamedKey::F4, 0},   {15, NamedKey::F5, 0},   {17, NamedKey::F6, 0},
    {18, NamedKey::F7, 0},   {19, NamedKey::F8, 0},   {20, NamedKey::F9, 0},
    {21, NamedKey::F10, 0},  {23, NamedKey::F11, 0},  {24, NamedKey::F12, 0},
    // rxvt and the Linux console: Shift+F3 to Shift+F10 (Shift+F1 and
    // Shift+F2 share 23 and 24 with F11 and F12 there).
    {25, NamedKey::F3, kShift}, {26, NamedKey::F4, kShift}, {28, NamedKey::F5, kShift},
    {29, NamedKey::F6, kShift}, {31, NamedKey::F7, kShift}, {32, NamedKey::F8, kShift},
    {33, NamedKey::F9, kShift}, {34, NamedKey::F10, kShift},
};

// Final characters shared by CSI and SS3 ("ESC [ 1 ; 5 D", "ESC O D").
struct FinalKey {
  char final;
  NamedKey key;
  unsigned modifiers;
};
constexpr FinalKey kLetterKeys[] = {
    {'A', NamedKey::Up, 0},     {'B', NamedKey::Down, 0},   {'C', NamedKey::Right, 0},
    {'D', NamedKey::Left, 0},   {'H', NamedKey::Home, 0},   {'F', NamedKey::End, 0},
    {'E', NamedKey::Center, 0}, {'G', NamedKey::Center, 0}, {'P', NamedKey::F1, 0},
    {'Q', NamedKey::F2, 0},     {'R', NamedKey::F3, 0},     {'S', NamedKey::F4, 0},
    {'Z', NamedKey::BackTab, 0},
};
// rxvt: Shift+arrows as ESC [ a..d, Ctrl+arrows as ESC O a..d.
constexpr FinalKey kRxvtCsiKeys[] = {
    {'a', NamedKey::Up, kShift},   {'b', NamedKey::Down, kShift},
    {'c', NamedKey::Right, kShift}, {'d', NamedKey::Left, kShift},
};
constexpr FinalKey kRxvtSs3Keys[] = {
    {'a', NamedKey::Up, kCtrl},   {'b', NamedKey::Down, kCtrl},
    {'c', NamedKey::Right, kCtrl}, {'d', NamedKey::Left, kCtrl},
};
// The keypad in application mode (ESC O p = keypad 0), as the BIOS reports
// it with Num Lock on.
struct KeypadKey {
  char final;
  std::uint16_t keystroke;
};
constexpr KeypadKey kKeypadKeys[] = {
    {'M', key::KeypadEnter}, {'j', 0x372A}, {'k', 0x4E2B}, {'l', 0x332C}, {'m', 0x4A2D},
    {'n', 0x532E}, {'o', 0xE02F}, {'X', 0x0D3D},
    {'p', 0x5230}, {'q', 0x4F31}, {'r', 0x5032}, {'s', 0x5133}, {'t', 0x4B34},
    {'u', 0x4C35}, {'v', 0x4D36}, {'w', 0x4737}, {'x', 0x4838}, {'y', 0x4939},
};

template <typename Entry, std::size_t N>
const Entry* FindFinal(const Entry (&table)[N], int final) {
  for (const Entry& entry : table)
    if (entry.final == final) return &entry;
  return nullptr;
}

// Modifier bits from an xterm parameter (1 + bits; meta is ignored).
unsigned ModifiersOfParameter(int parameter) {
  return parameter >= 2 ? static_cast<unsigned>(parameter - 1) & (kShift | kAlt | kCtrl) : 0;
}

bool IsByte(int c) { return c >= 0 && c <= 0xFF; }

bool IsParameterByte(int c) { return c >= 0x30 && c <= 0x3F; }
bool IsIntermediateByte(int c) { return c >= 0x20 && c <= 0x2F; }
bool IsFinalByte(int c) { return c >= 0x40 && c <= 0x7E; }

// The introducers of the control strings: OSC, DCS, SOS, PM and APC.
bool IsStringIntroducer(int c) { return c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_'; }

// A control sequence after its introducer ("ESC [" or "ESC O") from
// position start, by the standard's shape: parameter bytes 0x30-0x3F and
// intermediate bytes 0x20-0x2F, any number of them, then one final byte
// 0x40-0x7E.
struct Sequence {
  enum class State : std::uint8_t {
    Complete,    // end is past the final byte
    Incomplete,  // the input ended inside it; end is the input's end
    Cut,         // end is an input outside the shape, which starts the next key
  } state = State::Incomplete;
  std::size_t end = 0;
  int final = 0;
  std::array<int, 4> params{};  // -1: left out
  std::size_t param_count = 0;
  int marker = 0;          // a leading < = > or ?: a reply or a mouse report
  bool irregular = false;  // an intermediate byte, or a marker further on
  bool too_long = false;   // more than kMaxSequence bytes before the final
};

Sequence ParseSequence(std::span<const int> in, std::size_t start) {
  Sequence seq;
  seq.params.fill(-1);
  int current = -1;
  for (std::size_t i = start; i < in.size(); ++i) {
    if (i - start >= kMaxSequence) seq.too_long = true;
    const int c = in[i];
    // rxvt's Shift form of the "n ~" keys ends in $ after one number; in
    // anything longer than a key $ is an intermediate byte, as it stands.
    const bool rxvt_shift_final = c == '$' && current >= 0 && seq.param_count == 0 &&
                                  seq.marker == 0 && !seq.irregular && !seq.too_long;
    if (c >= '0' && c <= '9') {
      current = std::min((current < 0 ? 0 : current) * 10 + (c - '0'), kMaxParameter);
    } else if (c == ';' || c == ':') {
      if (seq.param_count < seq.params.size()) seq.params[seq.param_count++] = current;
      current = -1;
    } else if (IsParameterByte(c)) {
      if (i == start)
        seq.marker = c;
      else
        seq.irregular = true;
    } else if (IsFinalByte(c) || rxvt_shift_final) {
      if ((current >= 0 || seq.param_count > 0) && seq.param_count < seq.params.size())
        seq.params[seq.param_count++] = current;
      seq.final = c;
      seq.end = i + 1;
      seq.state = Sequence::State::Complete;
      return seq;
    } else if (IsIntermediateByte(c)) {
      seq.irregular = true;
    } else {
      seq.end = i;
      seq.state = Sequence::State::Cut;
      return seq;
    }
  }
  seq.end = in.size();
  return seq;
}

}  // namespace

const std::vector<ExtendedKeyName>& ExtendedKeyNames() {
  static const std::vector<ExtendedKeyName> names = [] {
    struct Base {
      const char* name;
      NamedKey key;
    };
    constexpr Base kBases[] = {
        {"kUP", NamedKey::Up},    {"kDN", NamedKey::Down}, {"kRIT", NamedKey::Right},
        {"kLFT", NamedKey::Left}, {"kHOM", NamedKey::Home}, {"kEND", NamedKey::End},
        {"kPRV", NamedKey::PgUp}, {"kNXT", NamedKey::PgDn}, {"kIC", NamedKey::Ins},
        {"kDC", NamedKey::Del},
    };
    std::vector<ExtendedKeyName> list;
    // kUP and kDN are Shift+Up and Shift+Down (the others with Shift are
    // standard capabilities); the digits 3 to 8 are xterm's parameter.
    list.push_back({"kUP", NamedKey::Up, kShift});
    list.push_back({"kDN", NamedKey::Down, kShift});
    for (const Base& base : kBases)
      for (int parameter = 3; parameter <= 8; ++parameter)
        list.push_back({base.name + std::to_string(parameter), base.key,
                        ModifiersOfParameter(parameter)});
    return list;
  }();
  return names;
}

void KeyDecoder::MapCode(int code, NamedKey key, unsigned modifiers) {
  extra_codes_.push_back({code, key, modifiers});
}

namespace {

Decoded Step(Decoded::Status status, std::uint16_t keystroke, std::size_t consumed) {
  Decoded decoded;
  decoded.status = status;
  decoded.keystroke = keystroke;
  decoded.consumed = consumed;
  return decoded;
}

Decoded IgnoredStep(std::size_t consumed) { return Step(Decoded::Status::Ignored, 0, consumed); }

Decoded KeyStep(std::uint16_t keystroke, std::size_t consumed) {
  if (keystroke == 0) return IgnoredStep(consumed);
  return Step(Decoded::Status::Key, keystroke, consumed);
}

Decoded NamedStep(NamedKey key, unsigned modifiers, std::size_t consumed) {
  return KeyStep(KeystrokeOf(key, modifiers), consumed);
}

Decoded NeedMoreStep(std::size_t droppable = 0) {
  Decoded decoded = Step(Decoded::Status::NeedMore, 0, 0);
  decoded.droppable = droppable;
  return decoded;
}

// ESC on its own: the key Esc, and what follows is decoded afresh.
Decoded EscStep() { return KeyStep(key::Esc, 1); }

Decoded MouseStep(const std::optional<MouseReport>& report, std::size_t consumed) {
  if (!report) return IgnoredStep(consumed);
  Decoded decoded = Step(Decoded::Status::Mouse, key::Mouse, consumed);
  decoded.mouse = *report;
  return decoded;
}

}  // namespace

// One call of Decode: the decoder's tables and whether more input may come.
class KeyDecoderRun {
 public:
  KeyDecoderRun(const KeyDecoder& decoder, InputWait wait) : decoder_(decoder), wait_(wait) {}

  Decoded From(std::span<const int> in) const {
    const int c = in[0];
    if (c == kEsc) return Escape(in);
    if (!IsByte(c)) return Code(c);
    if (c >= 0x80) return decoder_.utf8_ ? Utf8(in) : IgnoredStep(1);
    return KeyStep(KeystrokeOfChar(static_cast<std::uint8_t>(c)), 1);
  }

  // The keystroke of a curses code, nothing when the code is not known.
  static std::optional<Decoded> CodeStep(const KeyDecoder& decoder, int code) {
    for (const KeystrokeCode& entry : kKeystrokeCodes)
      if (entry.code == code) return KeyStep(entry.keystroke, 1);
    for (const CodeEntry& entry : CursesCodes())
      if (entry.code == code) return NamedStep(entry.key, entry.modifiers, 1);
    for (const KeyDecoder::MappedCode& entry : decoder.extra_codes_)
      if (entry.code == code) return NamedStep(entry.key, entry.modifiers, 1);
    return std::nullopt;
  }

 private:
  Decoded Code(int code) const {
    if (const std::optional<Decoded> step = CodeStep(decoder_, code)) return *step;
    return IgnoredStep(1);
  }

  Decoded Escape(std::span<const int> in) const {
    if (in.size() == 1) return wait_.for_rest ? NeedMoreStep() : EscStep();
    const int next = in[1];
    if (next == '[') return Csi(in);
    if (next == 'O') return Ss3(in);
    if (IsStringIntroducer(next)) return ControlString(in);
    // Anything else starts no sequence. No program takes an Alt key, so
    // ESC is Esc and the next input a key of its own: Esc and Enter, or Esc
    // and an arrow, pasted or joined by a slow link, are both kept.
    return EscStep();
  }

  // A sequence that has not come whole waits while more may come. Then the
  // introducer alone was typed: Esc and that character; with more of the
  // sequence it is dropped, through the input that cut it short.
  std::optional<Decoded> Unfinished(std::span<const int> in, const Sequence& seq,
                                    std::size_t start) const {
    if (seq.state == Sequence::State::Complete) return std::nullopt;
    if (seq.state == Sequence::State::Incomplete && wait_.for_rest) {
      const std::size_t kept = start + kMaxSequence + 1;  // enough to stay too long
      return NeedMoreStep(seq.too_long && in.size() > kept ? in.size() - kept : 0);
    }
    if (seq.end == start) return EscStep();
    return IgnoredStep(seq.end);
  }

  Decoded Csi(std::span<const int> in) const {
    if (in.size() >= 3 && in[2] == 'M') return X10Mouse(in);
    if (in.size() >= 3 && in[2] == '[') return LinuxFunctionKey(in);
    const Sequence seq = ParseSequence(in, 2);
    if (const std::optional<Decoded> unfinished = Unfinished(in, seq, 2)) return *unfinished;
    if (seq.too_long) return IgnoredStep(seq.end);
    if (seq.marker == '<') return SgrMouse(seq);
    if (seq.marker != 0 || seq.irregular) return IgnoredStep(seq.end);

    if (seq.final == '~' || seq.final == '^' || seq.final == '$' || seq.final == '@') {
      for (const TildeKey& entry : kTildeKeys) {
        if (entry.number != seq.params[0]) continue;
        unsigned modifiers = entry.modifiers;
        if (seq.final == '~') modifiers |= ModifiersOfParameter(seq.params[1]);
        if (seq.final == '^') modifiers |= kCtrl;
        if (seq.final == '$') modifiers |= kShift;
        if (seq.final == '@') modifiers |= kCtrl | kShift;
        return NamedStep(entry.key, modifiers, seq.end);
      }
      return IgnoredStep(seq.end);
    }
    const FinalKey* entry = FindFinal(kLetterKeys, seq.final);
    if (entry == nullptr) entry = FindFinal(kRxvtCsiKeys, seq.final);
    if (entry == nullptr) return IgnoredStep(seq.end);
    return NamedStep(entry->key, entry->modifiers | LastModifier(seq), seq.end);
  }

  Decoded Ss3(std::span<const int> in) const {
    const Sequence seq = ParseSequence(in, 2);
    if (const std::optional<Decoded> unfinished = Unfinished(in, seq, 2)) return *unfinished;
    if (seq.too_long || seq.marker != 0 || seq.irregular) return IgnoredStep(seq.end);
    if (const KeypadKey* pad = FindFinal(kKeypadKeys, seq.final))
      return KeyStep(pad->keystroke, seq.end);
    const FinalKey* entry = FindFinal(kRxvtSs3Keys, seq.final);
    if (entry == nullptr) entry = FindFinal(kLetterKeys, seq.final);
    if (entry == nullptr) return IgnoredStep(seq.end);
    return NamedStep(entry->key, entry->modifiers | LastModifier(seq), seq.end);
  }

  // The Linux console's F1 to F5: "ESC [ [" and a letter. ("ESC [ [" has
  // the shape of a whole sequence itself, with "[" as its final byte.)
  Decoded LinuxFunctionKey(std::span<const int> in) const {
    if (in.size() < 4) return wait_.for_rest ? NeedMoreStep() : IgnoredStep(3);
    const int final = in[3];
    if (!IsFinalByte(final)) return IgnoredStep(3);
    if (final >= 'A' && final <= 'E') return NamedStep(FunctionKey(final - 'A' + 1), 0, 4);
    return IgnoredStep(4);
  }

  // The mouse as DEC modes 1000 and 1006 report it: "ESC [ < b ; x ; y M"
  // for a press, with "m" for its release, in decimal, so any column.
  static Decoded SgrMouse(const Sequence& seq) {
    const bool well_formed = !seq.irregular && seq.param_count == 3 && seq.params[0] >= 0 &&
                             (seq.final == 'M' || seq.final == 'm');
    if (!well_formed) return IgnoredStep(seq.end);
    return MouseStep(MouseReportOf(seq.params[0], seq.params[1], seq.params[2], seq.final == 'm'),
                     seq.end);
  }

  // The older form of mode 1000 alone, "ESC [ M" and three bytes of 32 +
  // the button code, the column and the row: the Linux console's, and any
  // terminal's that does not know mode 1006. The three bytes are the
  // report's whatever they are (a far column gives a control byte); one
  // that is no byte, a key curses read, cuts the report short.
  Decoded X10Mouse(std::span<const int> in) const {
    constexpr std::size_t kLength = 6;
    constexpr int kOffset = 32;
    for (std::size_t i = 3; i < kLength; ++i) {
      if (i >= in.size()) return wait_.for_rest ? NeedMoreStep() : IgnoredStep(in.size());
      if (!IsByte(in[i])) return IgnoredStep(i);
    }
    return MouseStep(MouseReportOf(in[3] - kOffset, in[4] - kOffset, in[5] - kOffset), kLength);
  }

  // A control string (OSC, DCS, SOS, PM or APC) runs up to BEL or to ST,
  // ESC and a backslash, and is dropped whole. Without its end within
  // kMaxControlString inputs, or before the wait for it is over, or with
  // another ESC or a key curses read inside, it is no string: ESC is Esc,
  // and what follows is read as typed. So an ESC and a capital typed fast
  // swallow nothing.
  Decoded ControlString(std::span<const int> in) const {
    const std::size_t limit = std::min(in.size(), kMaxControlString);
    for (std::size_t i = 2; i < limit; ++i) {
      const int c = in[i];
      if (c == kBel) return IgnoredStep(i + 1);
      if (c == kEsc) {
        if (i + 1 == limit) break;  // perhaps the start of ST
        return in[i + 1] == '\\' ? IgnoredStep(i + 2) : EscStep();
      }
      if (!IsByte(c)) return EscStep();
    }
    if (in.size() < kMaxControlString && wait_.for_string_end) return NeedMoreStep();
    return EscStep();
  }

  // "ESC [ 1 ; 5 D" carries the modifier second; older forms ("ESC [ 5 D",
  // "ESC O 5 D") carry it alone.
  static unsigned LastModifier(const Sequence& seq) {
    if (seq.param_count == 0) return 0;
    return ModifiersOfParameter(seq.params[seq.param_count - 1]);
  }

  Decoded Utf8(std::span<const int> in) const {
    const int lead = in[0];
    std::size_t continuation;
    char32_t code_point;
    int lowest = 0x80, highest = 0xBF;  // for the first continuation byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      continuation = 1;
      code_point = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      continuation = 2;
      code_point = lead & 0x0F;
      if (lead == 0xE0) lowest = 0xA0;   // no overlong forms
      if (lead == 0xED) highest = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      continuation = 3;
      code_point = lead & 0x07;
      if (lead == 0xF0) lowest = 0x90;
      if (lead == 0xF4) highest = 0x8F;
    } else {
      return IgnoredStep(1);  // a stray continuation byte or an invalid lead
    }
    for (std::size_t i = 1; i <= continuation; ++i) {
      if (i >= in.size()) return wait_.for_rest ? NeedMoreStep() : IgnoredStep(i);
      const int byte = in[i];
      const int low = i == 1 ? lowest : 0x80, high = i == 1 ? highest : 0xBF;
      if (!IsByte(byte) || byte < low || byte > high) return IgnoredStep(i);
      code_point = (code_point << 6) | (byte & 0x3F);
    }
    const std::optional<std::uint8_t> cp437 = UnicodeToCp437(code_point);
    if (!cp437) return IgnoredStep(continuation + 1);
    return KeyStep(KeystrokeOfChar(*cp437), continuation + 1);
  }

  const KeyDecoder& decoder_;
  InputWait wait_;
};

bool KeyDecoder::KnowsCode(int code) const {
  return KeyDecoderRun::CodeStep(*this, code).has_value();
}

Decoded KeyDecoder::Decode(std::span<const int> input, InputWait wait) const {
  if (input.empty()) return {};
  return KeyDecoderRun(*this, wait).From(input);
}

std::vector<std::uint16_t> DecodeAll(const KeyDecoder& decoder, std::span<const int> input) {
  std::vector<std::uint16_t> keys;
  while (!input.empty()) {
    const Decoded decoded = decoder.Decode(input, false);
    if (decoded.consumed == 0) break;
    if (decoded.status != Decoded::Status::Ignored) keys.push_back(decoded.keystroke);
    input = input.subspan(decoded.consumed);
  }
  return keys;
}

}  // namespace platform
