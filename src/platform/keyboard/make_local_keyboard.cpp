/*
 * Asks isatty at each call; the caller owns the result, either a raw-mode terminal keyboard or one
 * without keys.
 */
#include "platform/keyboard/make_local_keyboard.h"

#include <unistd.h>

#include "platform/keyboard/keyboard_linux.h"

namespace quillbrook {

std::unique_ptr<Keyboard> MakeLocalKeyboard() {
  if (!isatty(STDIN_FILENO)) return std::make_unique<NoLocalKeyboard>();
  return std::make_unique<TerminalKeyboard>(STDIN_FILENO);
}

}  // namespace quillbrook
