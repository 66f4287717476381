#pragma once
// The two colour notations of sysop texts: "@X" codes ("@X1F") and pipe
// codes ("|07"). With ANSI on they become attribute sequences, with ANSI off
// they vanish.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quillbrook {

// The working text of one print: macros, pipe codes and "@X" codes are all
// expanded in it, and it never grows past its limit.
// A WorkLine holds at most 1024 characters.
constexpr size_t kWorkLineLimit = 1024;

// Whatever lies behind the limit is lost.
inline void CutToWorkLine(std::string& line) {
  if (line.size() > kWorkLineLimit) line.resize(kWorkLineLimit);
}

// The ANSI colour digit for each PC colour 0..7 (black, blue, green, cyan,
// red, magenta, brown, light grey).
inline constexpr std::string_view kAnsiDigits = "04261537";

// "\e[" with blink ("5;") or reset ("0;"), bright ("1;") and "3" + colour,
// without the final "m". Meaningful for 0..15 and 128..143; the background
// bits 4..6 of a PC attribute byte are ignored.
std::string AnsiForeground(uint8_t attribute);

// "\e[4" + colour, without the final "m". Only the low three bits are used.
std::string AnsiBackground(uint8_t colour);

// The "@X" table value for the two characters after "@X", exactly as written:
// a digit "0".."8" and an upper-case hexadecimal digit. Any other pair,
// "@X90".."@X9F" and lower-case letters among them, has no row.
std::optional<std::string> AtColourValue(char high, char low);

// Both passes scan the WorkLine once from the left. Every valid code is
// removed; its replacement, when it has one and ansiOn is set, takes its
// place and is not scanned again. A line that would grow past the WorkLine
// limit is cut there.
void ExpandPipeCodes(std::string& line, bool ansiOn, const std::array<std::string, 4>& themeColours);
void ExpandAtCodes(std::string& line, bool ansiOn);

// The length of a text once its "@X" codes are gone; every "@X" code by its
// syntax alone counts nothing, every other character one.
size_t VisibleLength(std::string_view text);

}  // namespace quillbrook
