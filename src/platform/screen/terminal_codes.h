#pragma once
// The control sequences the terminal presenter sends: colours for a PC
// attribute byte, cursor position and shape.
#include <cstdint>
#include <string>

namespace quillbrook {

// "\e[0;<fg>;<bg>[;5]m": bright foregrounds as 90-97, so that colour 8-15 is
// a colour and not a bold font; bit 7 blinks.
void AppendAttributeSgr(std::string& out, uint8_t attribute);
void AppendCursorPosition(std::string& out, int column, int row);

// The DECSCUSR shape for video BIOS scan lines 0-7: a cursor of four lines
// or more is a block, a thinner one an underline (both blinking, as on a
// PC). 0 when the start line hides the cursor.
int CursorStyleFor(uint8_t start, uint8_t end);
bool CursorHidden(uint8_t start);

}  // namespace quillbrook
