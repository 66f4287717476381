#pragma once
// Colour changes of the "m" sequence on the PC attribute byte.
#include <cstdint>

#include "console/ansi_console_state.h"
#include "platform/screen/text_screen.h"

namespace quillbrook {

// The PC colour of ANSI colour 0..7 (the two orders differ in red and blue,
// yellow and cyan).
constexpr uint8_t AnsiColourToPc(int ansiColour) {
  constexpr uint8_t kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return kPcColour[ansiColour & 7];
}

// One parameter value of "m" applied to the screen's attribute, with the
// bold, blink and reverse switches kept in the state.
void SetAttributeForParameter(AnsiConsoleState& state, TextScreen& screen, int value);

}  // namespace quillbrook
