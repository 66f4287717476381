#pragma once
// The two ends of an ANSI sequence: carried out on its final byte, or
// abandoned and shown as the text it was.
#include <cstdint>

#include "console/ansi_console_state.h"
#include "platform/screen/text_screen.h"

namespace quillbrook {

// The parameter's value as a signed 16-bit number: empty gives 1, and five
// digits above 32767 stay at 32767.
int AnsiParameterValue(const AnsiParameterText& text);

void ExecuteAnsiSequence(AnsiConsoleState& state, TextScreen& screen, uint8_t finalByte);

// Writes the kept bytes through the screen's own teletype handling.
void AbandonAnsiSequence(AnsiConsoleState& state, TextScreen& screen);

}  // namespace quillbrook
