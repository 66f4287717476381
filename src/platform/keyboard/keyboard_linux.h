#pragma once
// The sysop's keyboard on the terminal at standard input: the terminal in
// raw mode for as long as the door runs, its key sequences decoded into PC
// key reads.
#include <termios.h>

#include <deque>

#include "platform/keyboard/key_decoder.h"
#include "platform/keyboard/keyboard.h"

namespace quillbrook {

class TerminalKeyboard : public Keyboard {
 public:
  // How long a lone ESC waits for the rest of a sequence before it counts
  // as the Esc key.
  static constexpr int kEscapePauseMs = 40;

  explicit TerminalKeyboard(int fd);
  ~TerminalKeyboard() override { Restore(); }
  TerminalKeyboard(const TerminalKeyboard&) = delete;
  TerminalKeyboard& operator=(const TerminalKeyboard&) = delete;

  bool KeyWaiting() override;
  uint8_t ReadKey() override;
  void Flush() override;
  void Restore() override;
  void Resume() override;
  void AddToWait(WaitSet& set) override;
  void TakeReady(const WaitSet& set) override;

 private:
  // Feeds what the terminal has sent within the timeout; false when nothing came.
  bool ReadAvailable(int timeoutMs);

  void EnterRawMode();

  int fd_;
  int slot_ = -1;       // in the wait set it was added to
  bool gone_ = false;   // the terminal hung up: no longer waited on
  termios saved_{};
  bool raw_ = false;
  KeyDecoder decoder_;
  KeyReads decoded_;
  std::deque<uint8_t> reads_;
};

}  // namespace quillbrook
