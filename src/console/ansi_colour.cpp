/*
 * Applies one value of an "m" sequence: the screen's attribute is brought back to its unreversed
 * form, changed, and written with the reverse, bold and blink switches laid over it.
 */
#include "console/ansi_colour.h"

namespace quillbrook {
namespace {

uint8_t SwapHalves(uint8_t attribute) {
  return static_cast<uint8_t>((attribute << 4) | (attribute >> 4));
}

}  // namespace

void SetAttributeForParameter(AnsiConsoleState& state, TextScreen& screen, int value) {
  uint8_t attribute = screen.Attribute();
  // Colours are applied to the unreversed attribute and reversed again after.
  if (state.reverse) attribute = SwapHalves(attribute);
  const uint8_t foreground = attribute & 0x0F;
  const uint8_t background = attribute & 0xF0;
  if (value == 0) {
    attribute = 0x07;
    state.bold = state.blink = state.reverse = false;
  } else if (value == 1 || value == 4) {
    state.bold = true;
  } else if (value == 5 || value == 6) {
    state.blink = true;
  } else if (value == 7) {
    // A repeated 7 does not swap back, since the byte was unreversed on entry.
    state.reverse = true;
  } else if (value == 8) {
    attribute = 0x00;
  } else if (value == 27) {
    state.reverse = false;
  } else if (value >= 30 && value <= 37) {
    // Red, 31, on 0x17 gives 0x10 + 4 = 0x14; the bold bit lost here returns below.
    attribute = static_cast<uint8_t>(background + AnsiColourToPc(value - 30));
  } else if (value >= 40 && value <= 47) {
    attribute = static_cast<uint8_t>(foreground + 16 * AnsiColourToPc(value - 40));
  }
  // Bold follows the swap to brighten the foreground actually shown: 0x17 becomes 0x71, then 0x79.
  if (state.reverse) attribute = SwapHalves(attribute);
  if (state.bold) attribute |= 0x08;
  if (state.blink) attribute |= 0x80;
  screen.SetAttribute(attribute);
}

}  // namespace quillbrook
