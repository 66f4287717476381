/*
 * Appends a text to JSON under construction, byte by byte, escaping what would end the string,
 * open HTML markup or break a script line, and copying the other bytes unchanged.
 */
#include "web/json_string.h"

#include <cstdint>
#include <cstdio>

namespace quillbrook {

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
      out += static_cast<uint8_t>(utf8[at + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
      at += 2;
    } else {
      out += utf8[at];
    }
  }
  out += '"';
}

}  // namespace quillbrook
