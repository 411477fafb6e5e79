#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace platform {
namespace {

constexpr int ESC = 0x1B;

// The bytes of a text, as curses reads them one by one.
std::vector<int> Bytes(std::string_view text) {
  std::vector<int> input;
  // Going through unsigned char keeps high bytes positive: \xC3 becomes 195, where a signed char
  // would give -61. Curses key codes lie above 255, so bytes and codes can share one vector.
  for (unsigned char c : text) input.push_back(c);
  return input;
}

// ESC followed by the text, so "[A" gives {0x1B, '[', 'A'}. With ESC outside the literal, a text
// may begin with a hex digit: a \x escape takes in every hex digit after it, so "\x1b1" would not
// be ESC and '1'.
std::vector<int> Esc(std::string_view rest) {
  std::vector<int> input = {ESC};
  for (unsigned char c : rest) input.push_back(c);
  return input;
}

std::string Hex(std::uint16_t keystroke) {
  char text[8];
  // Scan code in the first two digits, character in the last two: 0x1E61 gives "1E61". A 16-bit
  // value needs at most four digits, so with the terminator it fits the buffer.
  std::snprintf(text, sizeof text, "%04X", keystroke);
  return text;
}

// Lists are compared as texts, so that a failure shows keystrokes in hex and not as decimal
// numbers.
std::vector<std::string> Keys(const std::vector<std::uint16_t>& keystrokes) {
  std::vector<std::string> texts;
  for (std::uint16_t keystroke : keystrokes) texts.push_back(Hex(keystroke));
  return texts;
}

// ---- Sequences terminals send, as bytes (terminfo does not know them all) ----

struct SequenceCase {
  // A label for failure messages. The decoder is never told which terminal it reads.
  const char* terminal;
  const char* key;
  // Exactly one whole key: the tests require that Decode consumes all of it.
  std::vector<int> input;
  std::uint16_t keystroke;
};

// Each row must be a single key whose every proper prefix is still incomplete, because the prefix
// test cuts it at each length. The same bytes may stand under several terminals, as ESC [1~ does,
// but must then have the same keystroke.
const std::vector<SequenceCase>& RealSequences() {
  // The number after ";" is 1 plus the sum of Shift 1, Alt 2 and Ctrl 4. So ESC [1;5D is Ctrl+Left
  // (1 + 4) and ESC [1;7D is Ctrl+Alt+Left (1 + 2 + 4), which gives the Ctrl keystroke too. Shift
  // leaves an arrow as it is, while Shift+F1 has a code of its own, 0x5400.
  static const std::vector<SequenceCase> cases = {
      // xterm, normal cursor mode.
      {"xterm", "Up", Esc("[A"), key::Up},
      {"xterm", "Down", Esc("[B"), key::Down},
      {"xterm", "Right", Esc("[C"), key::Right},
      {"xterm", "Left", Esc("[D"), key::Left},
      {"xterm", "Home", Esc("[H"), key::Home},
      {"xterm", "End", Esc("[F"), key::End},
      // xterm in application mode (what keypad on asks for), tmux, screen.
      {"xterm app", "Up", Esc("OA"), key::Up},
      {"xterm app", "Down", Esc("OB"), key::Down},
      {"xterm app", "Right", Esc("OC"), key::Right},
      {"xterm app", "Left", Esc("OD"), key::Left},
      {"xterm app", "Home", Esc("OH"), key::Home},
      {"xterm app", "End", Esc("OF"), key::End},
      {"xterm app", "Keypad Enter", Esc("OM"), key::KeypadEnter},
      // xterm's editing and function keys, with modifiers as ";m".
      {"xterm", "Ins", Esc("[2~"), key::Ins},
      {"xterm", "Del", Esc("[3~"), key::Del},
      {"xterm", "PgUp", Esc("[5~"), key::PgUp},
      {"xterm", "PgDn", Esc("[6~"), key::PgDn},
      {"xterm", "F1", Esc("OP"), key::F1},
      {"xterm", "F2", Esc("OQ"), 0x3C00},
      {"xterm", "F3", Esc("OR"), 0x3D00},
      {"xterm", "F4", Esc("OS"), 0x3E00},
      {"xterm", "F5", Esc("[15~"), 0x3F00},
      {"xterm", "F6", Esc("[17~"), 0x4000},
      {"xterm", "F10", Esc("[21~"), 0x4400},
      {"xterm", "F11", Esc("[23~"), 0x8500},
      {"xterm", "F12", Esc("[24~"), 0x8600},
      {"xterm", "Ctrl+Left", Esc("[1;5D"), key::CtrlLeft},
      {"xterm", "Ctrl+Right", Esc("[1;5C"), key::CtrlRight},
      {"xterm", "Ctrl+Up", Esc("[1;5A"), 0x8DE0},
      {"xterm", "Ctrl+Home", Esc("[1;5H"), 0x77E0},
      {"xterm", "Ctrl+End", Esc("[1;5F"), 0x75E0},
      {"xterm", "Ctrl+PgUp", Esc("[5;5~"), 0x84E0},
      {"xterm", "Ctrl+Del", Esc("[3;5~"), 0x93E0},
      {"xterm", "Alt+Left", Esc("[1;3D"), 0x9B00},
      {"xterm", "Shift+Left", Esc("[1;2D"), key::Left},
      {"xterm", "Ctrl+Alt+Left", Esc("[1;7D"), key::CtrlLeft},
      {"xterm", "Shift+F1", Esc("[1;2P"), 0x5400},
      {"xterm", "Ctrl+F1", Esc("[1;5P"), 0x5E00},
      {"xterm", "Alt+F1", Esc("[1;3P"), 0x6800},
      {"xterm", "Shift+Tab", Esc("[Z"), 0x0F00},
      // xterm's keypad in application mode with Num Lock on.
      {"xterm keypad", "7", Esc("Ow"), 0x4737},
      {"xterm keypad", "0", Esc("Op"), 0x5230},
      {"xterm keypad", "+", Esc("Ok"), 0x4E2B},
      {"xterm keypad", "-", Esc("Om"), 0x4A2D},
      {"xterm keypad", "*", Esc("Oj"), 0x372A},
      {"xterm keypad", "/", Esc("Oo"), 0xE02F},
      {"xterm keypad", ".", Esc("On"), 0x532E},
      // Older xterm and Konsole forms of modified keys.
      {"old xterm", "Ctrl+Left", Esc("[5D"), key::CtrlLeft},
      {"old xterm", "Ctrl+Right", Esc("O5C"), key::CtrlRight},
      // tmux and screen (and PuTTY, and the Linux console): VT220 Home and End.
      {"tmux", "Home", Esc("[1~"), key::Home},
      {"tmux", "End", Esc("[4~"), key::End},
      {"tmux", "Ctrl+Left", Esc("[1;5D"), key::CtrlLeft},
      {"tmux", "Ctrl+Home", Esc("[1;5H"), 0x77E0},
      {"screen", "Home", Esc("[1~"), key::Home},
      {"screen", "End", Esc("[4~"), key::End},
      // rxvt.
      {"rxvt", "Home", Esc("[7~"), key::Home},
      {"rxvt", "End", Esc("[8~"), key::End},
      {"rxvt", "F1", Esc("[11~"), key::F1},
      {"rxvt", "F2", Esc("[12~"), 0x3C00},
      {"rxvt", "F3", Esc("[13~"), 0x3D00},
      {"rxvt", "F4", Esc("[14~"), 0x3E00},
      {"rxvt", "Ctrl+Left", Esc("Od"), key::CtrlLeft},
      {"rxvt", "Ctrl+Right", Esc("Oc"), key::CtrlRight},
      {"rxvt", "Ctrl+Up", Esc("Oa"), 0x8DE0},
      {"rxvt", "Ctrl+Down", Esc("Ob"), 0x91E0},
      {"rxvt", "Shift+Left", Esc("[d"), key::Left},
      {"rxvt", "Shift+Right", Esc("[c"), key::Right},
      {"rxvt", "Ctrl+Home", Esc("[7^"), 0x77E0},
      {"rxvt", "Ctrl+End", Esc("[8^"), 0x75E0},
      {"rxvt", "Ctrl+Ins", Esc("[2^"), 0x92E0},
      {"rxvt", "Shift+Del", Esc("[3$"), key::Del},
      {"rxvt", "Ctrl+Shift+PgUp", Esc("[5@"), 0x84E0},
      {"rxvt", "Shift+F3", Esc("[25~"), 0x5600},
      {"rxvt", "Shift+F11", Esc("[23$"), 0x8700},
      // The Linux console.
      {"linux", "F1", Esc("[[A"), key::F1},
      {"linux", "F2", Esc("[[B"), 0x3C00},
      {"linux", "F5", Esc("[[E"), 0x3F00},
      {"linux", "F6", Esc("[17~"), 0x4000},
      {"linux", "Home", Esc("[1~"), key::Home},
      {"linux", "End", Esc("[4~"), key::End},
      {"linux", "Up", Esc("[A"), key::Up},
      {"linux", "Keypad 5", Esc("[G"), 0x4C00},
      // PuTTY.
      {"putty", "F1", Esc("[11~"), key::F1},
      {"putty", "Home", Esc("[1~"), key::Home},
      {"putty", "End", Esc("[4~"), key::End},
  };
  return cases;
}

TEST(KeyDecoder, RealSequencesOfEachTerminalGiveTheirKeystroke) {
  const KeyDecoder decoder;
  for (const SequenceCase& c : RealSequences()) {
    SCOPED_TRACE(std::string(c.terminal) + " " + c.key);
    // True means more input may follow. A complete sequence must be recognised all the same, or
    // the key would be held back until the next one.
    const Decoded decoded = decoder.Decode(c.input, true);
    EXPECT_EQ(decoded.status, Decoded::Status::Key);
    EXPECT_EQ(Hex(decoded.keystroke), Hex(c.keystroke));
    // Anything left over would be read again as typed text: taking five of the six inputs of ESC
    // [1;5D would leave a 'D' behind.
    EXPECT_EQ(decoded.consumed, c.input.size());
  }
}

// ESC [1;5D has six inputs, so it is tried with its first 1 to 5. The first two, ESC and [, would
// be Alt+[ if the input ended there, so the flag alone makes the decoder wait.
TEST(KeyDecoder, EveryPrefixOfASequenceWaitsForMore) {
  const KeyDecoder decoder;
  for (const SequenceCase& c : RealSequences()) {
    for (std::size_t length = 1; length < c.input.size(); ++length) {
      SCOPED_TRACE(std::string(c.terminal) + " " + c.key + ", first " + std::to_string(length));
      const std::vector<int> prefix(c.input.begin(), c.input.begin() + length);
      const Decoded decoded = decoder.Decode(prefix, true);
      EXPECT_EQ(decoded.status, Decoded::Status::NeedMore);
      // Nothing is consumed while waiting: the caller keeps the prefix and passes it again
      // together with what arrives next.
      EXPECT_EQ(decoded.consumed, 0u);
    }
  }
}

TEST(KeyDecoder, SequencesBackToBackDecodeOneByOne) {
  const KeyDecoder decoder;
  std::vector<int> input;
  for (const std::vector<int>& part :
       {Esc("[A"), Esc("OB"), Bytes("x"), Esc("[1;5D"), Esc("[[A"), Esc("[4~"), Bytes("\r")})
    input.insert(input.end(), part.begin(), part.end());
  // The x must come out as the plain letter 0x2D78 and not as Alt+x, 0x2D00: the ESC before it was
  // used up by the sequence ESC O B.
  EXPECT_EQ(Keys(DecodeAll(decoder, input)),
            Keys({key::Up, key::Down, 0x2D78, key::CtrlLeft, key::F1, key::End, key::Enter}));
}

// ---- Curses key codes ---------------------------------------------------------

TEST(KeyDecoder, CursesCodesOfTerminfoKeys) {
  struct Case {
    const char* name;
    int code;
    std::uint16_t keystroke;
  };
  using namespace curses_key;
  // Unqualified names are curses codes, those with key:: are keystrokes. Function keys past 12 are
  // modified ones in groups of twelve: 13 is Shift+F1, 25 is Ctrl+F1 and 49 is Alt+F1, so 60 = 49
  // + 11 is Alt+F12.
  const Case cases[] = {
      {"KEY_UP", Up, key::Up},           {"KEY_DOWN", Down, key::Down},
      {"KEY_LEFT", Left, key::Left},     {"KEY_RIGHT", Right, key::Right},
      {"KEY_HOME", Home, key::Home},     {"KEY_END", End, key::End},
      {"KEY_PPAGE", PreviousPage, key::PgUp}, {"KEY_NPAGE", NextPage, key::PgDn},
      {"KEY_IC", Ic, key::Ins},          {"KEY_DC", Dc, key::Del},
      {"KEY_BACKSPACE", Backspace, key::Backspace},
      {"KEY_ENTER", Enter, key::KeypadEnter},
      {"KEY_BTAB", BackTab, 0x0F00},
      {"KEY_F(1)", F(1), key::F1},       {"KEY_F(10)", F(10), 0x4400},
      {"KEY_F(12)", F(12), 0x8600},
      {"KEY_F(13) Shift+F1", F(13), 0x5400}, {"KEY_F(25) Ctrl+F1", F(25), 0x5E00},
      {"KEY_F(49) Alt+F1", F(49), 0x6800},   {"KEY_F(60) Alt+F12", F(60), 0x8C00},
      {"KEY_SLEFT", ShiftLeft, key::Left},  {"KEY_SRIGHT", ShiftRight, key::Right},
      {"KEY_SHOME", ShiftHome, key::Home},  {"KEY_SDC", ShiftDc, key::Del},
      {"KEY_SR Shift+Up", ScrollBackward, key::Up},
      {"KEY_FIND (rxvt Home)", Find, key::Home},
      {"KEY_SELECT (rxvt End)", Select, key::End},
      {"KEY_EOL (rxvt Ctrl+End)", ClearToEol, 0x75E0},
      {"KEY_A1 (keypad 7)", A1, 0x4737}, {"KEY_C3 (keypad 3)", C3, 0x5133},
      {"KEY_B2 (keypad 5)", B2, 0x4C00},
  };
  const KeyDecoder decoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(decoder.KnowsCode(c.code));
    const Decoded decoded = decoder.Decode(std::vector<int>{c.code}, true);
    EXPECT_EQ(decoded.status, Decoded::Status::Key);
    EXPECT_EQ(Hex(decoded.keystroke), Hex(c.keystroke));
    // A code stands for the whole key, so it counts as one input however many bytes the terminal
    // sent for it.
    EXPECT_EQ(decoded.consumed, 1u);
  }
}

TEST(KeyDecoder, UnknownCursesCodesAreDroppedAndReportedUnknown) {
  const KeyDecoder decoder;
  // The leading 0 makes these octal. 0777 is 511, so the last code tried below is 512.
  constexpr int kMouse = 0631, kSuspend = 0627;
  for (int code : {kMouse, kSuspend, 0777 + 1}) {
    EXPECT_FALSE(decoder.KnowsCode(code)) << code;
    const std::vector<int> input = {code, 'a'};
    const Decoded decoded = decoder.Decode(input, true);
    EXPECT_EQ(decoded.status, Decoded::Status::Ignored) << code;
    // An ignored code must still be consumed. With 0 the caller would meet the same code again and
    // never reach the 'a' behind it.
    EXPECT_EQ(decoded.consumed, 1u) << code;
    EXPECT_EQ(Keys(DecodeAll(decoder, input)), Keys({0x1E61})) << code;
  }
}

TEST(KeyDecoder, RunTimeCodesOfExtendedKeyNamesAreMappedOnRequest) {
  KeyDecoder decoder;
  // These are 551 and 552, neighbours, so that a mapping which spilled over to the next code would
  // show.
  constexpr int kCtrlLeftCode = 0777 + 40, kOtherCode = 0777 + 41;
  // Checked before the mapping, so that the later success can only come from MapCode.
  EXPECT_FALSE(decoder.KnowsCode(kCtrlLeftCode));
  decoder.MapCode(kCtrlLeftCode, NamedKey::Left, kCtrl);
  EXPECT_TRUE(decoder.KnowsCode(kCtrlLeftCode));
  EXPECT_FALSE(decoder.KnowsCode(kOtherCode));
  // The mapped code gives its key; the unmapped one is dropped without a keystroke.
  EXPECT_EQ(Keys(DecodeAll(decoder, std::vector<int>{kCtrlLeftCode, kOtherCode})), Keys({key::CtrlLeft}));
}

TEST(KeyDecoder, ExtendedKeyNamesFollowXtermsModifierDigits) {
  struct Case {
    const char* name;
    std::uint16_t keystroke;
  };
  // The closing digit counts as in xterm's sequences, 1 plus Shift 1, Alt 2, Ctrl 4: kLFT5 is
  // Ctrl+Left and kLFT3 is Alt+Left, 0x9B00. kUP has no digit and must give the same keystroke as
  // plain Up.
  const Case cases[] = {
      {"kLFT5", key::CtrlLeft}, {"kRIT5", key::CtrlRight}, {"kHOM5", 0x77E0},
      {"kEND5", 0x75E0},        {"kLFT3", 0x9B00},         {"kUP", key::Up},
      {"kDN5", 0x91E0},         {"kDC5", 0x93E0},          {"kNXT5", 0x76E0},
  };
  const std::vector<ExtendedKeyName>& names = ExtendedKeyNames();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int found = 0;
    for (const ExtendedKeyName& name : names) {
      if (name.name != c.name) continue;
      ++found;
      EXPECT_EQ(Hex(KeystrokeOf(name.key, name.modifiers)), Hex(c.keystroke));
    }
    // Without this count a name absent from the list would pass, since the comparison in the loop
    // would not run. It also rules out a name listed twice.
    EXPECT_EQ(found, 1);
  }
}

// ---- Typed characters ---------------------------------------------------------

TEST(KeyDecoder, TypedBytesGetTheirBiosKeystrokes) {
  struct Case {
    int byte;
    std::uint16_t keystroke;
  };
  // Characters on one key share the scan code in the high byte: '1' is 0x0231 and '!' is 0x0221. A
  // Ctrl+letter keeps the letter's scan code with the control byte below it, so 0x01 is 0x1E01
  // beside 0x1E61 for 'a'. Byte 0x0D is Enter, but 0x0A is Ctrl+J, 0x240A.
  const Case cases[] = {
      {'a', 0x1E61}, {'A', 0x1E41}, {'z', 0x2C7A}, {'q', 0x1071}, {'m', 0x326D},
      {'1', 0x0231}, {'0', 0x0B30}, {'!', 0x0221}, {'@', 0x0340}, {')', 0x0B29},
      {'-', 0x0C2D}, {'_', 0x0C5F}, {'=', 0x0D3D}, {'[', 0x1A5B}, {'}', 0x1B7D},
      {';', 0x273B}, {'"', 0x2822}, {'`', 0x2960}, {'~', 0x297E}, {'\\', 0x2B5C},
      {'|', 0x2B7C}, {',', 0x332C}, {'.', 0x342E}, {'/', 0x352F}, {'?', 0x353F},
      {' ', 0x3920},
      // Control bytes: Enter, Tab, both Backspaces, Ctrl+letters.
      {0x0D, key::Enter}, {0x09, key::Tab}, {0x7F, key::Backspace}, {0x08, key::Backspace},
      {0x01, 0x1E01}, {0x03, 0x2E03}, {0x1A, 0x2C1A}, {0x0A, 0x240A}, {0x00, 0x0300},
      {0x1C, 0x2B1C}, {0x1D, 0x1B1D},
  };
  const KeyDecoder decoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.byte);
    EXPECT_EQ(Keys(DecodeAll(decoder, std::vector<int>{c.byte})), Keys({c.keystroke}));
    // The direct conversion must agree with the way through the decoder for the same byte.
    EXPECT_EQ(Hex(KeystrokeOfChar(static_cast<std::uint8_t>(c.byte))), Hex(c.keystroke));
  }
}

TEST(KeyDecoder, EveryPrintableAsciiCharacterHasAScanCode) {
  // Stops at 0x7E, as 0x7F is no printable character but one of the two Backspace bytes.
  for (int c = 0x20; c < 0x7F; ++c) {
    const std::uint16_t keystroke = KeystrokeOfChar(static_cast<std::uint8_t>(c));
    EXPECT_EQ(key::CharOf(keystroke), c) << char(c);
    // A scan code of 0 is what characters from the upper half of code page 437 get, so no ASCII
    // character may have it.
    EXPECT_NE(key::ScanOf(keystroke), 0) << char(c);
  }
}

// Goes from the byte to its UTF-8 form and back through the decoder: 0x82 is é, sent as C3 A9, and
// returns as 0x0082. This can only hold while no two of the 128 upper bytes share a glyph.
TEST(KeyDecoder, Utf8OfEveryCodePage437GlyphRoundTripsToItsByte) {
  const KeyDecoder decoder;
  // An int counter, because a std::uint8_t would wrap from 0xFF to 0 and the loop would not end.
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const Utf8Glyph& glyph = Cp437Utf8(static_cast<std::uint8_t>(byte));
    const std::vector<int> input = Bytes(std::string_view(glyph.bytes, glyph.size));
    const Decoded decoded = decoder.Decode(input, true);
    ASSERT_EQ(decoded.status, Decoded::Status::Key) << byte;
    EXPECT_EQ(decoded.keystroke, byte) << byte;  // scan code 0, the byte
    EXPECT_EQ(decoded.consumed, input.size()) << byte;
  }
}

TEST(KeyDecoder, Utf8WithoutACodePage437FormOrMalformedIsDropped) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::uint16_t> keystrokes;
  };
  // Bad bytes vanish, but the byte that breaks a character off is kept: C3 followed by 'a' still
  // gives 'a'. The overlong forms C0 AF and E0 80 AF both spell '/', 0x2F, in too many bytes and
  // must not come out as a slash. Literals such as "\x80" "a" are split so that the hex escape
  // does not swallow the letter.
  const Case cases[] = {
      {"euro sign", "\xE2\x82\xAC", {}},
      {"emoji", "\xF0\x9F\x98\x80", {}},
      {"stray continuation", "\x80" "a", {0x1E61}},
      {"overlong slash", "\xC0\xAF", {}},
      {"overlong three-byte", "\xE0\x80\xAF", {}},
      {"surrogate", "\xED\xA0\x80", {}},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", {}},
      {"lead cut short by ASCII", "\xC3" "a", {0x1E61}},
      {"lead cut short by ESC", "\xC3\x1B[A", {key::Up}},
      {"e acute among ASCII", "a\xC3\xA9z", {0x1E61, 0x0082, 0x2C7A}},
  };
  const KeyDecoder decoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Keys(DecodeAll(decoder, Bytes(c.bytes))), Keys(c.keystrokes));
  }
}

TEST(KeyDecoder, Utf8LeadWaitsForItsContinuation) {
  const KeyDecoder decoder;
  EXPECT_EQ(decoder.Decode(Bytes("\xC3"), true).status, Decoded::Status::NeedMore);
  EXPECT_EQ(decoder.Decode(Bytes("\xE2\x96"), true).status, Decoded::Status::NeedMore);
  // The same two bytes of a three-byte character, now with nothing to follow. Both go in one step
  // and neither becomes a keystroke.
  const Decoded cut = decoder.Decode(Bytes("\xE2\x96"), false);
  EXPECT_EQ(cut.status, Decoded::Status::Ignored);
  EXPECT_EQ(cut.consumed, 2u);
}

TEST(KeyDecoder, WithoutUtf8HighBytesAreNotCharacters) {
  // False turns UTF-8 off: C3 and A9 are dropped while the letters around them stay. Escape
  // sequences are plain ASCII and work as before.
  const KeyDecoder decoder(false);
  EXPECT_EQ(Keys(DecodeAll(decoder, Bytes("a\xC3\xA9" "b"))), Keys({0x1E61, 0x3062}));
  EXPECT_EQ(Keys(DecodeAll(decoder, Esc("[1;5D"))), Keys({key::CtrlLeft}));
}

// ---- Esc and Alt ------------------------------------------------------------

TEST(KeyDecoder, LoneEscWaitsThenIsEsc) {
  const KeyDecoder decoder;
  const std::vector<int> input = {ESC};
  // A lone ESC is either the key or the start of a sequence, and the bytes cannot tell which. The
  // flag decides: wait while more may come, Esc once nothing does.
  EXPECT_EQ(decoder.Decode(input, true).status, Decoded::Status::NeedMore);
  const Decoded decoded = decoder.Decode(input, false);
  EXPECT_EQ(decoded.status, Decoded::Status::Key);
  EXPECT_EQ(Hex(decoded.keystroke), Hex(key::Esc));
  EXPECT_EQ(decoded.consumed, 1u);
}

// Esc and the next key come in one read when they are pasted, sent by a
// script or joined by a slow link. No program takes an Alt key, so ESC
// before a byte that starts no sequence is Esc, then that key.
TEST(KeyDecoder, EscBeforeAByteThatStartsNoSequenceIsEscThenThatKey) {
  struct Case {
    const char* what;
    std::vector<int> input;
    std::vector<std::uint16_t> keystrokes;
  };
  const Case cases[] = {
      {"Esc Enter", {ESC, 0x0D}, {key::Esc, key::Enter}},
      {"Esc Tab", {ESC, 0x09}, {key::Esc, key::Tab}},
      {"Esc Backspace", {ESC, 0x7F}, {key::Esc, key::Backspace}},
      {"Esc Ctrl+H", {ESC, 0x08}, {key::Esc, key::Backspace}},
      {"Esc space", Esc(" "), {key::Esc, 0x3920}},
      {"Esc x", Esc("x"), {key::Esc, 0x2D78}},
      {"Esc Z", Esc("Z"), {key::Esc, 0x2C5A}},
      {"Esc 1", Esc("1"), {key::Esc, 0x0231}},
      {"Esc =", Esc("="), {key::Esc, 0x0D3D}},
      {"Esc .", Esc("."), {key::Esc, 0x342E}},
      {"Esc backslash", Esc("\\"), {key::Esc, 0x2B5C}},
      {"Esc Esc", {ESC, ESC}, {key::Esc, key::Esc}},
      {"Esc Ctrl+A", {ESC, 0x01}, {key::Esc, 0x1E01}},
      {"Esc é", Esc("\xC3\xA9"), {key::Esc, 0x0082}},
      {"Esc x y z", Esc("xyz"), {key::Esc, 0x2D78, 0x1579, 0x2C7A}},
  };
  const KeyDecoder decoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Keys(DecodeAll(decoder, c.input)), Keys(c.keystrokes));
    // In one read, while more may follow: the Esc comes at once.
    const Decoded first = decoder.Decode(c.input, true);
    EXPECT_EQ(first.status, Decoded::Status::Key);
    EXPECT_EQ(Hex(first.keystroke), Hex(key::Esc));
    EXPECT_EQ(first.consumed, 1u);
  }
}

TEST(KeyDecoder, EveryByteButAnIntroducerAfterEscLeavesTheEscOnItsOwn) {
  const KeyDecoder decoder;
  const std::string introducers = "[O]PX^_";
  for (int byte = 0; byte <= 0xFF; ++byte) {
    if (introducers.find(static_cast<char>(byte)) != std::string::npos) continue;
    const std::vector<int> input = {ESC, byte};
    const Decoded decoded = decoder.Decode(input, true);
    EXPECT_EQ(decoded.status, Decoded::Status::Key) << byte;
    EXPECT_EQ(Hex(decoded.keystroke), Hex(key::Esc)) << byte;
    EXPECT_EQ(decoded.consumed, 1u) << byte;
  }
}

// Once the wait is over, what has not come whole is decoded as it stands.
// An introducer with nothing of its sequence after it was typed: Esc and
// that character. A control sequence with more of itself is no typing (a
// person does not type ESC [ 1 ; within the escape delay): dropped, and the
// input that cut it short is a key of its own. A control string without its
// end is no string: Esc, and its bytes as typed.
TEST(KeyDecoder, WhatHasNotComeWholeOnceTheWaitIsOver) {
  struct Case {
    const char* what;
    std::vector<int> input;
    bool waits;  // while more may come
    std::vector<std::uint16_t> keystrokes;
  };
  const Case cases[] = {
      {"lone Esc", {ESC}, true, {key::Esc}},
      {"Esc [", Esc("["), true, {key::Esc, 0x1A5B}},
      {"Esc O", Esc("O"), true, {key::Esc, 0x184F}},
      {"Esc ]", Esc("]"), true, {key::Esc, 0x1B5D}},
      {"Esc P", Esc("P"), true, {key::Esc, 0x1950}},
      {"Esc X", Esc("X"), true, {key::Esc, 0x2D58}},
      {"Esc ^", Esc("^"), true, {key::Esc, 0x075E}},
      {"Esc _", Esc("_"), true, {key::Esc, 0x0C5F}},
      {"Esc [ Enter", Esc("[\r"), false, {key::Esc, 0x1A5B, key::Enter}},
      {"Esc O then Up", {ESC, 'O', ESC, '[', 'A'}, false, {key::Esc, 0x184F, key::Up}},
      {"Esc [ then a curses key", {ESC, '[', curses_key::Down}, false,
       {key::Esc, 0x1A5B, key::Down}},
      {"CSI cut short at the end", Esc("[1;"), true, {}},
      {"SS3 cut short at the end", Esc("O5"), true, {}},
      {"CSI cut short by Ctrl+A", {ESC, '[', '1', 0x01}, false, {0x1E01}},
      {"CSI cut short by Enter", Esc("[2;3\r"), false, {key::Enter}},
      {"CSI cut short by a curses key", {ESC, '[', '1', curses_key::Up}, false, {key::Up}},
      {"SGR report cut short", Esc("[<0;1"), true, {}},
      {"X10 report cut short", Esc("[M !"), true, {}},
      {"Linux F-key cut short", Esc("[["), true, {}},
      {"DCS without its end", Esc("Pab"), true, {key::Esc, 0x1950, 0x1E61, 0x3062}},
      {"OSC ending in ESC", Esc("]0;t\x1b"), true,
       {key::Esc, 0x1B5D, 0x0B30, 0x273B, 0x1474, key::Esc}},
  };
  const KeyDecoder decoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Keys(DecodeAll(decoder, c.input)), Keys(c.keystrokes));
    const Decoded meanwhile = decoder.Decode(c.input, true);
    EXPECT_EQ(meanwhile.status == Decoded::Status::NeedMore, c.waits);
  }
}

// Esc typed or pasted together with an arrow (or sent so by tmux) comes in
// one read: ESC, then the arrow's own sequence, or its curses code when
// curses has matched the rest. Both keys count, in order; so rxvt's Alt with
// an arrow (ESC before the arrow's sequence) is Esc and the arrow too.
TEST(KeyDecoder, EscBeforeAnotherKeysSequenceIsEscOfItsOwn) {
  struct Case {
    const char* what;
    std::vector<int> input;
    std::vector<std::uint16_t> keystrokes;
  };
  const Case cases[] = {
      {"Esc Down, CSI", {ESC, ESC, '[', 'B'}, {key::Esc, key::Down}},
      {"Esc Down, SS3", {ESC, ESC, 'O', 'B'}, {key::Esc, key::Down}},
      {"Esc Down, curses code", {ESC, curses_key::Down}, {key::Esc, key::Down}},
      {"Esc Ctrl+Left, xterm", {ESC, ESC, '[', '1', ';', '5', 'D'}, {key::Esc, key::CtrlLeft}},
      {"Esc Esc Up", {ESC, ESC, ESC, '[', 'A'}, {key::Esc, key::Esc, key::Up}},
      {"Down Esc Up", {ESC, '[', 'B', ESC, ESC, 'O', 'A'}, {key::Down, key::Esc, key::Up}},
      {"Esc Esc x", {ESC, ESC, 'x'}, {key::Esc, key::Esc, 0x2D78}},
  };
  const KeyDecoder decoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Keys(DecodeAll(decoder, c.input)), Keys(c.keystrokes));
    // All of it at once while more may follow, as the terminal has it: no
    // key waits for input that is not there.
    std::vector<std::uint16_t> keys;
    std::span<const int> rest(c.input);
    while (!rest.empty()) {
      const Decoded decoded = decoder.Decode(rest, true);
      ASSERT_EQ(decoded.status, Decoded::Status::Key) << rest.size() << " inputs left";
      keys.push_back(decoded.keystroke);
      rest = rest.subspan(decoded.consumed);
    }
    EXPECT_EQ(Keys(keys), Keys(c.keystrokes));
  }
}

// Input as a terminal delivers it, one read at a time: each decoded while
// more may follow (with what the decoder lets go dropped), the rest once
// the wait is over.
struct Delivered {
  std::vector<std::uint16_t> keystrokes;
  std::size_t most_held = 0;  // the most inputs waiting at once
};

Delivered DecodeAsDelivered(const KeyDecoder& decoder, const std::vector<int>& input) {
  Delivered delivered;
  std::vector<int> held;
  const auto drain = [&](bool more_may_follow) {
    while (!held.empty()) {
      const Decoded decoded = decoder.Decode(held, more_may_follow);
      if (decoded.status == Decoded::Status::NeedMore) {
        held.resize(held.size() - decoded.droppable);
        return;
      }
      if (decoded.status != Decoded::Status::Ignored)
        delivered.keystrokes.push_back(decoded.keystroke);
      held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(decoded.consumed));
    }
  };
  for (int code : input) {
    held.push_back(code);
    delivered.most_held = std::max(delivered.most_held, held.size());
    drain(true);
  }
  drain(false);
  return delivered;
}

// Sequences that are no key: those terminals send that the programs do
// not know, and control sequences by the standard's shapes (ESC [,
// parameter bytes, intermediate bytes, one final byte, of any length),
// control strings up to BEL or ST, and X10 mouse reports of any three
// bytes. Each is dropped whole, read at once or as it arrives.
TEST(KeyDecoder, SequencesOfEveryShapeAreDroppedWhole) {
  std::string sgr_of_20 = "[<";
  for (int i = 0; i < 19; ++i) sgr_of_20 += "0;";
  sgr_of_20 += "0M";
  std::string huge_csi = "[";
  for (int i = 0; i < 50000; ++i) huge_csi += "1;";
  huge_csi += "m";
  struct Case {
    const char* what;
    std::vector<int> input;
  };
  const Case cases[] = {
      {"unknown number", Esc("[99~")},
      {"device attributes reply", Esc("[?1;2c")},
      {"focus in", Esc("[I")},
      {"bracketed paste start", Esc("[200~")},
      {"intermediate byte", Esc("[1 q")},
      {"unknown SS3 final", Esc("Oz")},
      {"Linux console unknown", Esc("[[Z")},
      {"overlong parameters", Esc("[" + std::string(60, '1') + "~")},
      {"SGR report of 20 parameters", Esc(sgr_of_20)},
      {"report of 1000 digits", Esc("[" + std::string(1000, '7') + "R")},
      {"CSI of 100000 parameter bytes", Esc(huge_csi)},
      {"X10 report of three control bytes", {ESC, '[', 'M', 0x01, 0x02, 0x03}},
      {"X10 report of ESC and DEL", {ESC, '[', 'M', ESC, 0x7F, ESC}},
      {"OSC title up to BEL", Esc("]0;title\a")},
      {"OSC colour reply up to ST", Esc("]11;rgb:0000/0000/0000\x1b\\")},
      {"DCS reply up to ST", Esc("P1$r0m\x1b\\")},
      {"SOS up to ST", Esc("Xany text\x1b\\")},
      {"PM up to BEL", Esc("^pm\a")},
      {"APC up to ST", Esc("_G;OK\x1b\\")},
      {"OSC with tab, UTF-8 and [ inside", Esc("]2;a\tb\xC3\xA9[A\a")},
      {"string of 4096 with its BEL", Esc("]" + std::string(4093, 'a') + "\a")},
      {"string of 4096 with its ST", Esc("P" + std::string(4092, 'a') + "\x1b\\")},
      {"intermediate and final", Esc("[2 q")},
      {"DEC mode reply", Esc("[?1;2$y")},
      {"ANSI mode reply", Esc("[4;2$y")},
      {"final @", Esc("[@")},
      {"final ~ without a number", Esc("[~")},
      {"final `", Esc("[;;;`")},
      {"parameter bytes after an intermediate", Esc("[1 2;3z")},
      {"$ after a number longer than a key", Esc("[" + std::string(40, '1') + "$0M")},
      {"$ after a number and more, longer than a key",
       Esc("[" + std::string(40, '1') + ";0;$0;0M")},
      {"SS3 with a parameter", Esc("O5z")},
  };
  const KeyDecoder decoder;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<int> input = c.input;
    input.push_back('k');  // the next key must survive
    EXPECT_EQ(Keys(DecodeAll(decoder, input)), Keys({0x256B}));
    EXPECT_EQ(Keys(DecodeAsDelivered(decoder, input).keystrokes), Keys({0x256B}));
  }
}

// However long a control sequence, the part of it waiting for its final
// byte stays a few inputs: the decoder lets go of its inside.
TEST(KeyDecoder, ALongControlSequenceIsHeldInAFewInputs) {
  const KeyDecoder decoder;
  for (const std::string& sequence :
       {"[" + std::string(100000, '9') + "R", "[<" + std::string(5000, ';') + "M",
        "O" + std::string(100, '1') + "P"}) {
    std::vector<int> input = Esc(sequence);
    input.push_back('k');
    const Delivered delivered = DecodeAsDelivered(decoder, input);
    EXPECT_EQ(Keys(delivered.keystrokes), Keys({0x256B})) << sequence.substr(0, 2);
    EXPECT_LE(delivered.most_held, 40u) << sequence.substr(0, 2);
  }
  // Cut short once the wait is over, it is dropped all the same.
  const std::vector<int> cut = Esc("[" + std::string(500, '1'));
  EXPECT_EQ(Keys(DecodeAsDelivered(decoder, cut).keystrokes), Keys({}));
}

// A control string must end within 4096 inputs (from its ESC through its
// end) and within the escape delay of its start; otherwise, or with
// another sequence inside, it is no string: Esc and its bytes as typed, so
// that nothing typed after an ESC and a capital is lost.
TEST(KeyDecoder, AControlStringWithoutItsEndInTimeOrRoomIsNoString) {
  const KeyDecoder decoder;
  const auto keys_of = [](std::initializer_list<std::vector<std::uint16_t>> parts) {
    std::vector<std::uint16_t> all;
    for (const std::vector<std::uint16_t>& part : parts)
      all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const std::vector<std::uint16_t> typed_a(4094, 0x1E61);
  struct Case {
    const char* what;
    std::vector<int> input;
    std::vector<std::uint16_t> keystrokes;
  };
  const Case cases[] = {
      {"BEL as input 4097", Esc("]" + std::string(4094, 'a') + "\a"),
       keys_of({{key::Esc, 0x1B5D}, typed_a, {0x2207}})},
      {"ST ending at input 4097", Esc("]" + std::string(4094, 'a') + "\x1b\\"),
       keys_of({{key::Esc, 0x1B5D}, typed_a, {key::Esc, 0x2B5C}})},
      {"ESC of another key inside", Esc("Pab\x1b[Ac\a"),
       {key::Esc, 0x1950, 0x1E61, 0x3062, key::Up, 0x2E63, 0x2207}},
      {"a curses key inside", {ESC, 'X', 'a', curses_key::Up, 'b', 0x07},
       {key::Esc, 0x2D58, 0x1E61, key::Up, 0x3062, 0x2207}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Keys(DecodeAll(decoder, c.input)), Keys(c.keystrokes));
    const Delivered delivered = DecodeAsDelivered(decoder, c.input);
    EXPECT_EQ(Keys(delivered.keystrokes), Keys(c.keystrokes));
    EXPECT_LE(delivered.most_held, kMaxControlString);
  }
  // At 4096 inputs without its end it is no string at once, more to come or not.
  const Decoded full = decoder.Decode(Esc("]" + std::string(4094, 'a')), true);
  EXPECT_EQ(full.status, Decoded::Status::Key);
  EXPECT_EQ(Hex(full.keystroke), Hex(key::Esc));
  EXPECT_EQ(decoder.Decode(Esc("]" + std::string(4093, 'a')), true).status,
            Decoded::Status::NeedMore);

  // The escape delay since its start is what a string waits for, and it
  // alone: the time since the last input does not keep it waiting.
  const std::vector<int> osc = Esc("]0;tit");
  EXPECT_EQ(decoder.Decode(osc, InputWait{.for_rest = true, .for_string_end = true}).status,
            Decoded::Status::NeedMore);
  const Decoded late = decoder.Decode(osc, InputWait{.for_rest = true, .for_string_end = false});
  EXPECT_EQ(late.status, Decoded::Status::Key);
  EXPECT_EQ(Hex(late.keystroke), Hex(key::Esc));
  EXPECT_EQ(late.consumed, 1u);
  // A control sequence waits for its rest by the time since the last input.
  const std::vector<int> csi = Esc("[1;5");
  EXPECT_EQ(decoder.Decode(csi, InputWait{.for_rest = true, .for_string_end = false}).status,
            Decoded::Status::NeedMore);
  EXPECT_EQ(decoder.Decode(csi, InputWait{.for_rest = false, .for_string_end = true}).status,
            Decoded::Status::Ignored);
}

TEST(KeyDecoder, ControlByteInsideASequenceEndsItAndCounts) {
  const KeyDecoder decoder;
  const std::vector<int> input = {ESC, '[', '1', 0x01};
  const Decoded first = decoder.Decode(input, true);
  EXPECT_EQ(first.status, Decoded::Status::Ignored);
  // ESC, [ and 1 go, the control byte stays. It can be no part of a sequence, so the decoder gives
  // up at once although more may follow, and the next step reads 0x01 as Ctrl+A.
  EXPECT_EQ(first.consumed, 3u);
  EXPECT_EQ(Keys(DecodeAll(decoder, input)), Keys({0x1E01}));
}

TEST(KeyDecoder, ModifiersMapToTheBiosCodeOfTheStrongest) {
  struct Case {
    NamedKey key;
    unsigned modifiers;
    std::uint16_t keystroke;
  };
  // Ctrl goes before Alt and Alt before Shift: Ctrl+Alt+Left is CtrlLeft, and Alt+Shift+Right is
  // 0x9D00, the Alt code. Shift by itself changes F1 but not Left.
  const Case cases[] = {
      {NamedKey::Left, 0, key::Left},           {NamedKey::Left, kShift, key::Left},
      {NamedKey::Left, kCtrl, key::CtrlLeft},   {NamedKey::Left, kAlt, 0x9B00},
      {NamedKey::Left, kCtrl | kAlt, key::CtrlLeft},
      {NamedKey::Right, kAlt | kShift, 0x9D00}, {NamedKey::F1, kShift, 0x5400},
      {NamedKey::F12, kCtrl, 0x8A00},           {NamedKey::PgDn, kCtrl, 0x76E0},
      {NamedKey::Ins, kCtrl, 0x92E0},           {NamedKey::BackTab, 0, 0x0F00},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Hex(KeystrokeOf(c.key, c.modifiers)), Hex(c.keystroke))
        << static_cast<int>(c.key) << " " << c.modifiers;
}

}  // namespace
}  // namespace platform
