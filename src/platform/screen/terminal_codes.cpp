/*
 * Turns PC attribute bytes, cursor positions and scan lines into terminal sequences or shape
 * numbers, appending to the caller's string and keeping no state.
 */
#include "platform/screen/terminal_codes.h"

namespace quillbrook {
namespace {

// ANSI colour number of each PC colour 0..7.
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

void AppendNumber(std::string& out, int value) { out += std::to_string(value); }

}  // namespace

void AppendAttributeSgr(std::string& out, uint8_t attribute) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  out += "\x1b[0;";
  // Attribute 0x1E has foreground 14, so 90 + 3 = 93, and background 1, so 40 + 4 = 44:
  // ESC[0;93;44m.
  AppendNumber(out, (foreground & 8 ? 90 : 30) + kAnsiColour[foreground & 7]);
  out += ';';
  AppendNumber(out, 40 + kAnsiColour[background]);
  if (attribute & 0x80) out += ";5";
  out += 'm';
}

void AppendCursorPosition(std::string& out, int column, int row) {
  out += "\x1b[";
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, column);
  out += 'H';
}

bool CursorHidden(uint8_t start) { return (start & 0x20) != 0; }

int CursorStyleFor(uint8_t start, uint8_t end) {
  if (CursorHidden(start)) return 0;
  // Both ends count: 6 to 7 is two lines, an underline; 0 to 7 is eight, a block.
  const int lines = (end & 0x1F) - (start & 0x1F) + 1;
  constexpr int kBlinkingBlock = 1;
  constexpr int kBlinkingUnderline = 3;
  return lines >= 4 ? kBlinkingBlock : kBlinkingUnderline;
}

}  // namespace quillbrook
