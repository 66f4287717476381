#pragma once
// Every text that either side sees goes through here: carrier check, macros,
// pipe codes, "@X" codes, then the local console and the caller's line.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "output/printer.h"
#include "output/text_with_values.h"

namespace quillbrook {

void PrintLine(const Printer& print, std::string_view text);  // the text, then CR LF
void PrintText(const Printer& print, std::string_view text);  // the text alone
// The same with values from the caller or the records in the text: no macro
// is found in them.
void PrintLine(const Printer& print, const TextWithValues& text);
void PrintText(const Printer& print, const TextWithValues& text);
void PrintNewLine(const Printer& print);
void ClearScreen(const Printer& print);
void SetColour(const Printer& print, int foreground, int background);

// Writes a processed line to the local console; with QuietLocal the line
// loses its bells first, for the caller too: what is left is returned.
std::string_view WriteLocal(const Printer& print, std::span<char> line);
void SendRemoteByte(const Printer& print, uint8_t byte);

}  // namespace quillbrook
