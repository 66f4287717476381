#pragma once
// The ASCII codes the door acts on, and upper-casing as DOS and the BBS
// files know it: the letters a to z only, no locale; every other byte, those
// above 127 among them, stays as it is.
#include <cstdint>
#include <string>
#include <string_view>

namespace quillbrook {

// ESC: the Esc key's code, and the byte that starts a terminal's sequences.
constexpr uint8_t kEscape = 0x1B;

constexpr char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

constexpr uint8_t AsciiUpper(uint8_t c) {
  return c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c;
}

// Equal once upper-cased as above: a DOS name's comparison.
constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

inline std::string UpperText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

}  // namespace quillbrook
