/*
 * Pairs a console that holds its output until Flush or Restore with a keyboard on which no key is
 * ever waiting.
 */
#pragma once
// A stand-in local screen: every byte goes to standard output as it is.
#include <string>

#include "platform/keyboard.h"
#include "platform/local_console.h"

namespace quillbrook {

class PlainStreamConsole : public LocalConsole {
 public:
  void WriteChar(uint8_t byte) override;
  void WritePlain(std::string_view text) override;
  int CursorColumn() override { return column_; }
  int CursorRow() override { return row_; }
  void MoveCursor(int column, int row) override;
  void SetCursorType(uint8_t, uint8_t) override {}
  // Direct mode changes nothing here: bytes still wait for a flush.
  void SetDirectScreen(bool) override {}
  void Flush() override;
  void Restore() override { Flush(); }

 private:
  std::string pending_;
  // 1-based, and moved by WriteChar and MoveCursor alone.
  int column_ = 1;
  int row_ = 1;
};

class NoKeyboard : public Keyboard {
 public:
  bool KeyWaiting() override { return false; }
  uint8_t ReadKey() override { return 0; }
  void Flush() override {}
};

}  // namespace quillbrook
