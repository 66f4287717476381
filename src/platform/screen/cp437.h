#pragma once
// Code page 437, the PC's character set, and its Unicode equivalents. The
// control range 00h-1Fh and 7Fh map to the glyphs the PC shows for them.
#include <cstdint>
#include <string_view>

namespace quillbrook {

char32_t Cp437ToUnicode(uint8_t character);
// The UTF-8 bytes of the character's glyph (1 to 3 bytes).
std::string_view Cp437ToUtf8(uint8_t character);
// The CP437 byte showing this code point, or -1 when the PC has no glyph for it.
int UnicodeToCp437(char32_t codePoint);

}  // namespace quillbrook
