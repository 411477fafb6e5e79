// Any stream of terminal input through the key decoder, mouse reports among
// it: bytes, and curses key codes (a 0xFE byte makes the next byte one, from
// 0400 on). The first byte chooses UTF-8 or not. Nothing may crash; every decode must consume
// what it says, and decoding the stream as it arrives, piece by piece, must
// give the same keystrokes as decoding it whole. The one exception is noise:
// a sequence longer than any key is dropped through the part of it that has
// arrived, so a tail that comes later is read as typing.
#include <cstdint>
#include <span>
#include <vector>

#include "fuzz_support.h"
#include "platform/key_decoder.h"

namespace {

constexpr std::uint8_t kCodeMarker = 0xFE;
constexpr int kFirstCursesCode = 0400;
// The decoder drops a sequence as noise once it is this long.
constexpr std::size_t kNoise = 32;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const platform::KeyDecoder decoder(data[0] & 1);
  std::vector<int> input;
  for (std::size_t i = 1; i < size; ++i) {
    if (data[i] == kCodeMarker && i + 1 < size)
      input.push_back(kFirstCursesCode + data[++i]);
    else
      input.push_back(data[i]);
  }
  const std::vector<std::uint16_t> whole = platform::DecodeAll(decoder, input);

  // As the terminal delivers it: one input at a time, a sequence left
  // waiting while more may follow, decoded as it stands at the end.
  std::vector<std::uint16_t> pieces;
  std::vector<int> pending;
  bool noise = false;
  auto drain = [&](bool more_may_follow) {
    while (!pending.empty()) {
      const platform::Decoded d = decoder.Decode(pending, more_may_follow);
      if (d.status == platform::Decoded::Status::NeedMore) {
        fuzz::Check(more_may_follow && d.consumed == 0, "more is needed only while more may come");
        return;
      }
      fuzz::Check(d.consumed >= 1 && d.consumed <= pending.size(), "a decode consumes its inputs");
      if (d.status == platform::Decoded::Status::Key || d.status == platform::Decoded::Status::Mouse)
        pieces.push_back(d.keystroke);
      if (d.status == platform::Decoded::Status::Ignored && d.consumed >= kNoise) noise = true;
      pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(d.consumed));
    }
  };
  for (int code : input) {
    pending.push_back(code);
    drain(true);
  }
  drain(false);
  fuzz::Check(noise || pieces == whole, "piece by piece as whole");
  return 0;
}
