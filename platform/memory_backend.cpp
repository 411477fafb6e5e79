#include "platform/memory_backend.h"

#include "platform/keys.h"

namespace platform {

KeyScriptExhausted::KeyScriptExhausted()
    : std::logic_error("the program waits for a key, but the key script has run out") {}

void MemorySink::Present(const ScreenModel& screen, CursorShape cursor) {
  ++presents_;
  last_ = Shown{screen, cursor};
  if (keep_history_) history_.push_back(last_);
}

void MemoryKeys::Type(std::uint16_t keystroke, int delay_ms) {
  script_.push_back(Scripted{keystroke, delay_ms < 0 ? 0 : delay_ms});
}

void MemoryKeys::Type(std::initializer_list<std::uint16_t> keystrokes) {
  for (std::uint16_t keystroke : keystrokes) Type(keystroke);
}

void MemoryKeys::TypeText(std::string_view text) {
  for (std::uint16_t keystroke : KeysOfText(text)) Type(keystroke);
}

void MemoryKeys::TypeAhead(std::uint16_t keystroke) { ahead_.push_back(keystroke); }

std::optional<std::uint16_t> MemoryKeys::NextKey(int timeout_ms) {
  if (!ahead_.empty()) {
    const std::uint16_t keystroke = ahead_.front();
    ahead_.pop_front();
    return keystroke;
  }
  if (timeout_ms == 0) {
    ++looks_;
    return std::nullopt;
  }
  ++waits_;
  if (script_.empty()) {
    if (timeout_ms < 0) throw KeyScriptExhausted();
    PassTime(timeout_ms);
    return std::nullopt;
  }
  Scripted& next = script_.front();
  if (timeout_ms > 0 && next.delay_ms > timeout_ms) {
    next.delay_ms -= timeout_ms;
    PassTime(timeout_ms);
    return std::nullopt;
  }
  PassTime(next.delay_ms);
  const std::uint16_t keystroke = next.keystroke;
  script_.pop_front();
  return keystroke;
}

void MemoryKeys::Clear() {
  ahead_.clear();
  script_.clear();
  waits_ = 0;
  looks_ = 0;
}

void MemoryKeys::PassTime(int milliseconds) {
  if (milliseconds <= 0) return;
  if (clock_)
    clock_->Advance(milliseconds);
  else
    TheClock().PauseMs(milliseconds);
}

std::vector<std::uint16_t> KeysOfText(std::string_view text) {
  std::vector<std::uint16_t> keystrokes;
  keystrokes.reserve(text.size());
  for (char c : text) {
    switch (static_cast<std::uint8_t>(c)) {
      case 13: keystrokes.push_back(key::Enter); break;
      case 27: keystrokes.push_back(key::Esc); break;
      case 8: keystrokes.push_back(key::Backspace); break;
      case 9: keystrokes.push_back(key::Tab); break;
      default: keystrokes.push_back(key::OfChar(static_cast<std::uint8_t>(c)));
    }
  }
  return keystrokes;
}

}  // namespace platform
