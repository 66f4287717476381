/*
 * Sounds two falling tones through the screen, then silences its speaker.
 */
#include "console/console_bell.h"

namespace quillbrook {

void ConsoleBell(TextScreen& screen) {
  screen.SoundOn(400);
  screen.DelayMs(150);
  screen.SoundOn(300);
  screen.DelayMs(100);
  screen.SoundOff();
}

}  // namespace quillbrook
