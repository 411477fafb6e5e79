// Any stream of terminal input through the key decoder, mouse reports among
// it: bytes, curses key codes (a 0xFE byte makes the next byte one, from
// 0400 on) and the passing of time (0xFE 0xFF: nothing comes for the escape
// delay; 0xFE 0xFE: the escape delay has passed since the first input held,
// while input still comes). The first byte chooses UTF-8 or not.
//
// Nothing may crash, and every decode must consume what it says. Decoding
// the stream as it arrives, piece by piece, must give the keys of decoding
// it whole (where no time passes), whether the inputs the decoder lets go of
// are dropped or kept. And no key comes out of the middle of a sequence: of
// a control sequence, a control string or an X10 mouse report that came
// whole, found by the standard's shapes by a scanner of this file's own.
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_support.h"
#include "platform/key_decoder.h"

namespace {

constexpr std::uint8_t kCodeMarker = 0xFE;
constexpr std::uint8_t kPause = 0xFF, kLate = 0xFE;  // after kCodeMarker
constexpr int kFirstCursesCode = 0400;
constexpr int kEsc = 0x1B, kBel = 0x07;
// The most bytes between a control sequence's introducer and its final byte
// that the decoder reads as a key.
constexpr std::size_t kLongestKey = 32;

enum class Time : std::uint8_t { Flowing, Late, Pause };

struct Stream {
  std::vector<int> inputs;
  std::vector<Time> before;  // what time did before each input came
  bool timed = false;        // any Late or Pause
};

Stream Parse(const std::uint8_t* data, std::size_t size) {
  Stream stream;
  Time pending = Time::Flowing;
  for (std::size_t i = 1; i < size; ++i) {
    int input = data[i];
    if (data[i] == kCodeMarker && i + 1 < size) {
      const std::uint8_t next = data[++i];
      if (next == kPause || next == kLate) {
        // A pause outweighs lateness.
        if (pending != Time::Pause) pending = next == kPause ? Time::Pause : Time::Late;
        stream.timed = true;
        continue;
      }
      input = kFirstCursesCode + next;
    }
    stream.inputs.push_back(input);
    stream.before.push_back(pending);
    pending = Time::Flowing;
  }
  return stream;
}

bool IsByte(int c) { return c >= 0 && c <= 0xFF; }

// Whether time broke what runs from input first to input last: a pause
// anywhere inside, or (strings) the escape delay passing since the start.
bool Broken(const Stream& stream, bool honour_time, std::size_t first, std::size_t last,
            bool string) {
  if (!honour_time) return false;
  for (std::size_t j = first + 1; j <= last; ++j) {
    if (stream.before[j] == Time::Pause) return true;
    if (string && stream.before[j] == Time::Late) return true;
  }
  return false;
}

// The end (one past) of the whole sequence that starts at p, or 0.
std::size_t WholeSequenceAt(const Stream& stream, std::size_t p, bool honour_time) {
  const std::vector<int>& in = stream.inputs;
  if (in[p] != kEsc || p + 1 >= in.size()) return 0;
  const auto whole = [&](std::size_t end, bool string) {
    return Broken(stream, honour_time, p, end - 1, string) ? 0 : end;
  };
  const int introducer = in[p + 1];
  if (introducer == ']' || introducer == 'P' || introducer == 'X' || introducer == '^' ||
      introducer == '_') {
    for (std::size_t i = p + 2; i < in.size() && i - p < platform::kMaxControlString; ++i) {
      if (in[i] == kBel) return whole(i + 1, true);
      if (!IsByte(in[i])) return 0;
      if (in[i] != kEsc) continue;
      if (i + 1 < in.size() && i + 1 - p < platform::kMaxControlString && in[i + 1] == '\\')
        return whole(i + 2, true);
      return 0;
    }
    return 0;
  }
  if (introducer != '[' && introducer != 'O') return 0;
  if (introducer == '[' && p + 2 < in.size() && in[p + 2] == 'M') {  // X10: three bytes
    if (p + 6 > in.size()) return 0;
    for (std::size_t i = p + 3; i < p + 6; ++i)
      if (!IsByte(in[i])) return 0;
    return whole(p + 6, false);
  }
  bool digits_only = true;
  for (std::size_t i = p + 2; i < in.size(); ++i) {
    const int c = in[i];
    // rxvt's Shift form of the "n ~" keys ends in $ after one number, in a
    // sequence no longer than a key.
    if (c == '$' && digits_only && i > p + 2 && i - (p + 2) < kLongestKey)
      return whole(i + 1, false);
    if (c >= 0x40 && c <= 0x7E) return whole(i + 1, false);
    if (c < 0x20 || c > 0x3F) return 0;
    digits_only = digits_only && c >= '0' && c <= '9';
  }
  return 0;
}

// For each input, whether it lies inside a whole sequence, after its ESC.
std::vector<bool> InsideSequences(const Stream& stream, bool honour_time) {
  std::vector<bool> inside(stream.inputs.size(), false);
  for (std::size_t p = 0; p < stream.inputs.size();) {
    const std::size_t end = WholeSequenceAt(stream, p, honour_time);
    if (end == 0) {
      ++p;
      continue;
    }
    for (std::size_t i = p + 1; i < end; ++i) inside[i] = true;
    p = end;
  }
  return inside;
}

bool GivesKey(const platform::Decoded& d) {
  return d.status == platform::Decoded::Status::Key || d.status == platform::Decoded::Status::Mouse;
}

// Decoding at once, all input there.
std::vector<std::uint16_t> DecodeWhole(const platform::KeyDecoder& decoder, const Stream& stream) {
  const std::vector<bool> inside = InsideSequences(stream, false);
  std::vector<std::uint16_t> keys;
  std::span<const int> rest(stream.inputs);
  std::size_t at = 0;
  while (!rest.empty()) {
    const platform::Decoded d = decoder.Decode(rest, false);
    fuzz::Check(d.status != platform::Decoded::Status::NeedMore,
                "no waiting once nothing can come");
    fuzz::Check(d.consumed >= 1 && d.consumed <= rest.size(), "a decode consumes its inputs");
    if (GivesKey(d)) {
      fuzz::Check(!inside[at], "no key out of the middle of a sequence, decoded whole");
      keys.push_back(d.keystroke);
    }
    at += d.consumed;
    rest = rest.subspan(d.consumed);
  }
  return keys;
}

// Decoding as the terminal delivers it, one input at a time, with time
// passing where the stream says; the droppable inputs let go or kept.
std::vector<std::uint16_t> DecodePieces(const platform::KeyDecoder& decoder, const Stream& stream,
                                        bool drop) {
  const std::vector<bool> inside = InsideSequences(stream, true);
  std::vector<std::uint16_t> keys;
  std::vector<int> held;
  std::vector<std::size_t> held_at;  // each held input's place in the stream
  bool front_late = false;
  auto drain = [&](platform::InputWait wait) {
    while (!held.empty()) {
      const platform::Decoded d = decoder.Decode(held, wait);
      if (d.status == platform::Decoded::Status::NeedMore) {
        fuzz::Check(wait.for_rest || wait.for_string_end,
                    "more is needed only while more may come");
        fuzz::Check(d.consumed == 0, "waiting consumes nothing");
        fuzz::Check(d.droppable < held.size(), "only the inside of a sequence may be dropped");
        if (drop) {
          held.resize(held.size() - d.droppable);
          held_at.resize(held.size());
          fuzz::Check(held.size() <= platform::kMaxControlString, "what waits is bounded");
        }
        return;
      }
      fuzz::Check(d.consumed >= 1 && d.consumed <= held.size(), "a decode consumes its inputs");
      if (GivesKey(d)) {
        fuzz::Check(!inside[held_at.front()],
                    "no key out of the middle of a sequence, as it arrives");
        keys.push_back(d.keystroke);
      }
      held.erase(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(d.consumed));
      held_at.erase(held_at.begin(), held_at.begin() + static_cast<std::ptrdiff_t>(d.consumed));
      front_late = false;
      wait.for_string_end = true;  // a new first input
    }
  };
  for (std::size_t i = 0; i < stream.inputs.size(); ++i) {
    if (stream.before[i] == Time::Pause) drain({.for_rest = false, .for_string_end = false});
    if (stream.before[i] == Time::Late && !held.empty()) {
      front_late = true;
      drain({.for_rest = true, .for_string_end = false});
    }
    held.push_back(stream.inputs[i]);
    held_at.push_back(i);
    drain({.for_rest = true, .for_string_end = !front_late});
  }
  drain({.for_rest = false, .for_string_end = false});
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const platform::KeyDecoder decoder(data[0] & 1);
  const Stream stream = Parse(data, size);
  const std::vector<std::uint16_t> whole = DecodeWhole(decoder, stream);
  const std::vector<std::uint16_t> pieces = DecodePieces(decoder, stream, true);
  fuzz::Check(pieces == DecodePieces(decoder, stream, false),
              "letting go of what the decoder allows changes nothing");
  fuzz::Check(stream.timed || pieces == whole, "piece by piece as whole");
  return 0;
}
