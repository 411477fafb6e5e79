/*
 * Turns what was typed into an address field into a zone:net/node[.point] text, and tells what
 * keeps a text from being one. NormalisedAddress runs FilterAddressChars first and CompleteAddress
 * on its result, which counts on foreign characters being gone. FaultOf stands apart: it changes
 * nothing and completes nothing, so it judges a text exactly as given.
 */
#include "config/address.h"

namespace config {
namespace {

// The part of text before its first c (all of it when c is absent), or up
// to and including it.
std::string_view Before(std::string_view text, char c) { return text.substr(0, text.find(c)); }
std::string_view UpToAndIncluding(std::string_view text, char c) {
  const std::size_t at = text.find(c);
  return at == std::string_view::npos ? text : text.substr(0, at + 1);
}

bool EndsWith(std::string_view text, std::string_view tail) {
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

}  // namespace

std::string FilterAddressChars(std::string_view typed) {
  std::string kept;
  for (char c : typed)
    if (c >= '.' && c <= ':') kept.push_back(c);
  return kept;
}

std::string CompleteAddress(std::string_view filtered, std::string_view reference) {
  std::string t;
  bool colon = false, slash = false, point = false;
  for (char c : filtered) {
    bool* seen = c == ':' ? &colon : c == '/' ? &slash : c == '.' ? &point : nullptr;
    if (seen) {
      // Only the first separator of a kind stays: "1:2:3/4" becomes "1:23/4".
      if (*seen) continue;
      *seen = true;
    }
    t.push_back(c);
  }

  std::string_view ref = reference;
  if (ref.find('/') == std::string_view::npos || ref.find(':') == std::string_view::npos)
    ref = "1:1/1";

  // A leading "." means a point of the reference's node: with "2:250/100.1", ".5" becomes
  // "2:250/100.5". This comes first because it also brings in the "/" and ":" tested below.
  if (!t.empty() && t.front() == '.') t.insert(0, Before(ref, '.'));
  if (EndsWith(t, ".0")) t.resize(t.size() - 2);
  if (EndsWith(t, ".")) t.pop_back();

  // With the reference "2:250/100", "7" becomes "2:250/7" and "5020/7" becomes "2:5020/7".
  if (t.find('/') == std::string::npos)
    t.insert(0, UpToAndIncluding(ref, '/'));
  else if (t.find(':') == std::string::npos)
    t.insert(0, UpToAndIncluding(ref, ':'));
  return t;
}

std::string NormalisedAddress(std::string_view text, std::string_view reference, std::size_t capacity) {
  const std::string filtered = FilterAddressChars(text);
  // An emptied field stays empty instead of being filled from the reference.
  if (filtered.empty()) return filtered;
  return CompleteAddress(filtered, reference).substr(0, capacity);
}

AddressFault FaultOf(std::string_view address) {
  if (FilterAddressChars(address).size() != address.size()) return AddressFault::OtherCharacter;
  for (const char separator : {':', '/', '.'})
    if (address.find(separator) != address.rfind(separator)) return AddressFault::Repeated;
  const std::size_t colon = address.find(':'), slash = address.find('/'), point = address.find('.');
  if (colon == std::string_view::npos || colon == 0) return AddressFault::NoZone;
  if (slash == std::string_view::npos) return AddressFault::NoNode;
  // An absent point is npos, the largest value, and so passes the order test.
  if (slash < colon || point < slash) return AddressFault::OutOfOrder;
  if (slash == colon + 1) return AddressFault::NoNet;
  const std::size_t node_end = point == std::string_view::npos ? address.size() : point;
  if (node_end == slash + 1) return AddressFault::NoNode;
  if (point != std::string_view::npos && point + 1 == address.size()) return AddressFault::NoPoint;
  return AddressFault::None;
}

}  // namespace config
