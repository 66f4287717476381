#include "output/colour_codes.h"

#include <algorithm>


namespace quillbrook {
namespace {

constexpr std::string_view kCsi = "\x1b[";

// A code found at a marker: how many characters it covers and what replaces
// it (empty when nothing is inserted).
struct CodeMatch {
  size_t length;
  std::string replacement;
};

bool IsDecimal(char c) { return c >= '0' && c <= '9'; }

bool IsHex(char c) { return IsDecimal(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// "@", "X" or "x", a decimal digit, a hexadecimal digit in either case.
bool StartsAtCode(std::string_view text) {
  return text.size() >= 4 && text[0] == '@' && (text[1] == 'X' || text[1] == 'x') &&
         IsDecimal(text[2]) && IsHex(text[3]);
}

// Upper-case hexadecimal only: the table's keys are written that way.
std::optional<int> TableHexValue(char c) {
  if (IsDecimal(c)) return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// Builds the output in one pass. The line at any moment is `out` followed by
// the unscanned input [next, end); `end` is pulled in whenever a replacement
// would push the whole past the WorkLine limit, so the cut input is lost and
// never scanned, as it would be had the line been cut in place.
template <typename FindCode>
void ExpandCodes(std::string& line, char marker, FindCode findCode) {
  CutToWorkLine(line);
  std::string out;
  out.reserve(kWorkLineLimit);
  size_t end = line.size();
  size_t next = 0;
  while (next < end) {
    size_t found = line.find(marker, next);
    if (found == std::string::npos || found >= end) found = end;
    out.append(line, next, found - next);
    next = found;
    if (next == end) break;
    std::optional<CodeMatch> code = findCode(std::string_view(line).substr(next, end - next));
    if (!code) {
      out.push_back(marker);
      ++next;
      continue;
    }
    next += code->length;
    out.append(code->replacement);
    if (out.size() >= kWorkLineLimit) {
      out.resize(kWorkLineLimit);
      end = next;
    } else {
      end = std::min(end, next + (kWorkLineLimit - out.size()));
    }
  }
  line = std::move(out);
}

std::string PipeReplacement(int n, const std::array<std::string, 4>& themeColours) {
  if (n <= 15) return AnsiForeground(static_cast<uint8_t>(n)) + "m";
  if (n >= 20 && n <= 35) return AnsiForeground(static_cast<uint8_t>(128 + n - 20)) + "m";
  if (n >= 40 && n <= 47) return AnsiBackground(static_cast<uint8_t>(n - 40)) + "m";
  if (n >= 51 && n <= 54) return themeColours[n - 51];
  return {};
}

}  // namespace

std::string AnsiForeground(uint8_t attribute) {
  std::string text(kCsi);
  unsigned value = attribute & 0x8F;
  if (value >= 128) {
    text += "5;";
    value -= 128;
  } else {
    text += "0;";
  }
  if (value > 7) {
    text += "1;";
    value -= 8;
  }
  text += '3';
  text += kAnsiDigits[value];
  return text;
}

std::string AnsiBackground(uint8_t colour) {
  std::string text(kCsi);
  text += '4';
  text += kAnsiDigits[colour & 7];
  return text;
}

std::optional<std::string> AtColourValue(char high, char low) {
  if (high < '0' || high > '8') return std::nullopt;
  std::optional<int> lowValue = TableHexValue(low);
  if (!lowValue) return std::nullopt;
  const int h = high - '0';
  const int l = *lowValue;
  const char foreground = kAnsiDigits[l % 8];
  const char intensity = l >= 8 ? '1' : '0';
  std::string text;
  if (h == 0) {
    text = "\x1b[0m\x1b[";
    text += intensity;
    text += ";3";
    text += foreground;
    text += 'm';
  } else if (h == 8) {
    // Blinking rows carry no background and are never bright, "88" (bright
    // black) alone excepted; "89".."8F" repeat "81".."87".
    text = l == 8 ? "\x1b[1;30" : std::string("\x1b[0;3") + foreground;
    text += "m\x1b[5m";
  } else if (l == 15) {
    // Bright on the background with the terminal's own foreground.
    text = "\x1b[0;1;4";
    text += kAnsiDigits[h];
    text += 'm';
  } else {
    text = kCsi;
    text += intensity;
    text += ";3";
    text += foreground;
    text += ";4";
    text += kAnsiDigits[h];
    text += 'm';
  }
  return text;
}

void ExpandAtCodes(std::string& line, bool ansiOn) {
  ExpandCodes(line, '@', [ansiOn](std::string_view rest) -> std::optional<CodeMatch> {
    if (!StartsAtCode(rest)) return std::nullopt;
    CodeMatch code{4, {}};
    if (ansiOn) code.replacement = AtColourValue(rest[2], rest[3]).value_or(std::string());
    return code;
  });
}

void ExpandPipeCodes(std::string& line, bool ansiOn, const std::array<std::string, 4>& themeColours) {
  ExpandCodes(line, '|', [&](std::string_view rest) -> std::optional<CodeMatch> {
    if (rest.size() < 3 || rest[1] < '0' || rest[1] > '5' || !IsDecimal(rest[2])) return std::nullopt;
    CodeMatch code{3, {}};
    if (ansiOn) code.replacement = PipeReplacement((rest[1] - '0') * 10 + (rest[2] - '0'), themeColours);
    return code;
  });
}

size_t VisibleLength(std::string_view text) {
  size_t length = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '@' && StartsAtCode(text.substr(i))) {
      i += 4;
    } else {
      ++length;
      ++i;
    }
  }
  return length;
}

}  // namespace quillbrook
