/*
 * Walks a text one character at a time and stops at the first offender. ASCII is judged by the
 * byte itself; longer characters are decoded first, so that a C1 control is found by its code
 * point. Offender words each report.
 */
#include "support/control_free.h"

#include <cstdint>
#include <cstdio>

namespace quillbrook::testing {

namespace {

std::string Offender(std::string_view text, size_t at, const char* what) {
  char byte[8];
  // Without the cast a signed char above 7Fh would sign-extend and print more than two digits.
  snprintf(byte, sizeof byte, "%02Xh", static_cast<uint8_t>(text[at]));
  return std::string(what) + " at byte " + std::to_string(at) + " (" + byte + ") of: " + std::string(text);
}

}  // namespace

std::string ControlsIn(std::string_view text, std::string_view allowed) {
  for (size_t at = 0; at < text.size();) {
    const auto lead = static_cast<uint8_t>(text[at]);
    if (lead < 0x80) {
      if ((lead < 0x20 || lead == 0x7F) && allowed.find(static_cast<char>(lead)) == std::string_view::npos) {
        return Offender(text, at, "a control");
      }
      ++at;
      continue;
    }
    // The count of continuation bytes by the lead's leading ones, and the
    // smallest code point that needs this many (so overlong forms fail).
    const size_t more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (more == 0 || lead >= 0xF5) return Offender(text, at, "not UTF-8");
    // Keeps the loop below inside the text: E2h at byte 3 of 5 would need byte 5.
    if (at + more >= text.size()) return Offender(text, at, "a character cut short");
    uint32_t code = lead & (0x3F >> more);
    for (size_t i = 1; i <= more; ++i) {
      const auto next = static_cast<uint8_t>(text[at + i]);
      if ((next & 0xC0) != 0x80) return Offender(text, at, "not UTF-8");
      code = code << 6 | (next & 0x3F);
    }
    const uint32_t smallest = more == 1 ? 0x80 : more == 2 ? 0x800 : 0x10000;
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) {
      return Offender(text, at, "not UTF-8");
    }
    // ASCII never gets here, so this is 80h-9Fh: C2h 9Bh decodes to 2 << 6 | 1Bh = 9Bh.
    if (code < 0xA0) return Offender(text, at, "a C1 control");
    at += more + 1;
  }
  return {};
}

}  // namespace quillbrook::testing
