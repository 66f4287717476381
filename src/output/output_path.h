#pragma once
// Every text that either side sees goes through here: carrier check, macros,
// pipe codes, "@X" codes, then the local console and the caller's line.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "output/text_with_values.h"

namespace quillbrook {

struct Door;

void PrintLine(Door& door, std::string_view text);  // the text, then CR LF
void PrintText(Door& door, std::string_view text);  // the text alone
// The same with values from the caller or the records in the text: no macro
// is found in them.
void PrintLine(Door& door, const TextWithValues& text);
void PrintText(Door& door, const TextWithValues& text);
void PrintNewLine(Door& door);
void ClearScreen(Door& door);
void SetColour(Door& door, int foreground, int background);

// Writes a processed line to the local console; with QuietLocal the line
// loses its bells first, for the caller too: what is left is returned.
std::string_view WriteLocal(Door& door, std::span<char> line);
void SendRemoteByte(Door& door, uint8_t byte);

}  // namespace quillbrook
