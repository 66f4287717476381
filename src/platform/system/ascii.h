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

inline std::string UpperText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = AsciiUpper(c);
  return upper;
}

}  // namespace quillbrook
