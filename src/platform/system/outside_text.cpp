#include "platform/system/outside_text.h"

namespace quillbrook {

namespace {

// U+FFFD, the replacement character.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The control picture of a C0 control (U+2400 + the code) or of DEL (U+2421).
void AppendPicture(std::string& out, uint8_t control) {
  out += "\xE2\x90";
  out += static_cast<char>(control == 0x7F ? 0xA1 : 0x80 + control);
}

// The length of the well-formed UTF-8 character at the start of `bytes`
// with its code point, or 0 when the first byte starts none.
size_t DecodeOne(std::string_view bytes, char32_t& codePoint) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  const uint8_t lead = byte(0);
  size_t length;
  char32_t lowest;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if (lead >= 0xC2 && lead < 0xE0) {
    length = 2, lowest = 0x80, codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead < 0xF0) {
    length = 3, lowest = 0x800, codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead < 0xF5) {
    length = 4, lowest = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;  // a continuation byte, an overlong two-byte lead, or beyond U+10FFFF
  }
  if (bytes.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    codePoint = codePoint << 6 | (byte(i) & 0x3F);
  }
  const bool surrogate = codePoint >= 0xD800 && codePoint < 0xE000;
  if (codePoint < lowest || codePoint > 0x10FFFF || surrogate) return 0;
  return length;
}

void AppendSafe(std::string& out, std::string_view utf8) {
  while (!utf8.empty()) {
    char32_t codePoint = 0;
    const size_t length = DecodeOne(utf8, codePoint);
    if (length == 0 || (codePoint >= 0x80 && codePoint < 0xA0)) {
      out += kReplacement;
    } else if (codePoint < 0x20 || codePoint == 0x7F) {
      AppendPicture(out, static_cast<uint8_t>(codePoint));
    } else {
      out += utf8.substr(0, length);
    }
    // A byte that starts no character stands for itself alone: what follows
    // it may still be whole.
    utf8.remove_prefix(length == 0 ? 1 : length);
  }
}

}  // namespace

std::string SafeText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  AppendSafe(out, utf8);
  return out;
}

std::string SafeTextFrom8Bit(std::string_view bytes, std::string_view (*toUtf8)(uint8_t)) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (byte < 0x20 || byte == 0x7F) {
      AppendPicture(out, byte);
    } else {
      AppendSafe(out, toUtf8(byte));
    }
  }
  return out;
}

}  // namespace quillbrook
