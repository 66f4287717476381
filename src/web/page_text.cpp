/*
 * Makes texts fit for the page in two steps: the PageTextFrom functions turn CP437 or host bytes
 * into UTF-8 with "?" for what may not pass, and AppendJsonString quotes the result.
 */
#include "web/page_text.h"

#include <cstdint>
#include <cstdio>

#include "platform/screen/cp437.h"

namespace quillbrook {

namespace {

bool IsControl(uint8_t byte) { return byte < 0x20 || byte == 0x7F; }

// The length of the UTF-8 character that starts at text[at], 0 when none
// does (a stray continuation byte, an overlong or cut-off form, a C1
// control, a surrogate).
size_t Utf8Length(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t first = byte(at);
  // Bytes from F5h up fall into the three-byte case here and are refused on the next line; 80h to
  // C1h get 0.
  size_t length = first >= 0xF0 && first <= 0xF4 ? 4 : first >= 0xE0 ? 3 : first >= 0xC2 ? 2 : 0;
  if (first >= 0xF5 || length == 0 || at + length > text.size()) return 0;
  // For E2 82 AC the mask is 7Fh >> 3 = 0Fh, which leaves 2; the loop then makes 82h and 20ACh.
  char32_t code = first & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3F);
  }
  // The least code that needs each length, indexed by length. E0 80 AF decodes to 2Fh, below 800h,
  // and is refused as overlong.
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code >= 0x80 && code <= 0x9F) return 0;  // C1 controls
  return length;
}

}  // namespace

std::string PageTextFromCp437(std::string_view text) {
  std::string out;
  for (char c : text) {
    const auto byte = static_cast<uint8_t>(c);
    if (IsControl(byte)) {
      out += '?';
    } else if (byte < 0x80) {
      out += c;
    } else {
      out.append(Cp437ToUtf8(byte));
    }
  }
  return out;
}

std::string PageTextFromHost(std::string_view text) {
  std::string out;
  for (size_t at = 0; at < text.size();) {
    const auto byte = static_cast<uint8_t>(text[at]);
    if (byte < 0x80) {
      out += IsControl(byte) ? '?' : text[at];
      ++at;
      continue;
    }
    const size_t length = Utf8Length(text, at);
    if (length == 0) {
      out += '?';
      ++at;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

void AppendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  for (size_t at = 0; at < utf8.size(); ++at) {
    const auto byte = static_cast<uint8_t>(utf8[at]);
    switch (byte) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      default: break;
    }
    // U+2028 and U+2029 end a line in a script.
    const bool lineSeparator = byte == 0xE2 && at + 2 < utf8.size() &&
                               static_cast<uint8_t>(utf8[at + 1]) == 0x80 &&
                               (static_cast<uint8_t>(utf8[at + 2]) & 0xFE) == 0xA8;
    if (byte < 0x20 || byte == '<' || byte == '>' || byte == '&' || byte == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else if (lineSeparator) {
      // The two separators are E2 80 A8 and E2 80 A9, so the last byte tells which; the two bytes
      // after the first are then skipped.
      out += static_cast<uint8_t>(utf8[at + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      at += 2;
    } else {
      out += utf8[at];
    }
  }
  out += '"';
}

}  // namespace quillbrook
