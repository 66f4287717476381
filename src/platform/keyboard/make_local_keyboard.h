#pragma once
// The sysop's keyboard: standard input when it is a terminal, else none.
#include <memory>

#include "platform/keyboard/keyboard.h"

namespace quillbrook {

class NoLocalKeyboard : public Keyboard {
 public:
  bool KeyWaiting() override { return false; }
  uint8_t ReadKey() override { return 0; }
  void Flush() override {}
};

std::unique_ptr<Keyboard> MakeLocalKeyboard();

}  // namespace quillbrook
