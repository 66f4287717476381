#include "platform/keyboard/keyboard_linux.h"

#include <poll.h>
#include <unistd.h>

namespace quillbrook {

TerminalKeyboard::TerminalKeyboard(int fd) : fd_(fd) { EnterRawMode(); }

void TerminalKeyboard::EnterRawMode() {
  if (raw_ || !isatty(fd_) || tcgetattr(fd_, &saved_) != 0) return;
  termios raw = saved_;
  // Every key reaches the door as a PC keyboard gives it: no echo, no line
  // editing, no signal keys, no CR/LF or flow-control handling. Output
  // processing stays, for anything else written to the terminal.
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  raw_ = tcsetattr(fd_, TCSANOW, &raw) == 0;
}

void TerminalKeyboard::Restore() {
  if (!raw_) return;
  tcsetattr(fd_, TCSANOW, &saved_);
  raw_ = false;
}

void TerminalKeyboard::Resume() {
  reads_.clear();
  decoder_.Reset();
  EnterRawMode();
}

bool TerminalKeyboard::ReadAvailable(int timeoutMs) {
  pollfd ready{fd_, POLLIN, 0};
  if (poll(&ready, 1, timeoutMs) <= 0 || !(ready.revents & POLLIN)) return false;
  uint8_t bytes[64];
  const ssize_t count = read(fd_, bytes, sizeof bytes);
  if (count <= 0) return false;
  decoded_.clear();
  for (ssize_t i = 0; i < count; ++i) decoder_.Feed(bytes[i], decoded_);
  reads_.insert(reads_.end(), decoded_.begin(), decoded_.end());
  return true;
}

bool TerminalKeyboard::KeyWaiting() {
  while (reads_.empty() && ReadAvailable(0)) {
  }
  // A sequence begun but not finished: its rest is on the way, or it was
  // the Esc key alone.
  while (reads_.empty() && decoder_.Pending()) {
    if (!ReadAvailable(kEscapePauseMs)) {
      decoded_.clear();
      decoder_.Expire(decoded_);
      reads_.insert(reads_.end(), decoded_.begin(), decoded_.end());
    }
  }
  return !reads_.empty();
}

uint8_t TerminalKeyboard::ReadKey() {
  while (!KeyWaiting()) {
    pollfd ready{fd_, POLLIN, 0};
    // A terminal that has gone away sends nothing more.
    if (poll(&ready, 1, -1) < 0 || (ready.revents & (POLLHUP | POLLERR | POLLNVAL))) return 0;
  }
  const uint8_t read = reads_.front();
  reads_.pop_front();
  return read;
}

void TerminalKeyboard::AddToWait(WaitSet& set) {
  slot_ = gone_ ? -1 : set.Add(fd_, POLLIN);
  // A sequence begun: its rest, or the Esc key alone, within the pause.
  if (decoder_.Pending()) set.WakeWithin(kEscapePauseMs);
}

void TerminalKeyboard::TakeReady(const WaitSet& set) {
  if (set.Ready(slot_) & (POLLHUP | POLLERR | POLLNVAL)) gone_ = true;
  slot_ = -1;
}

void TerminalKeyboard::Flush() {
  reads_.clear();
  decoder_.Reset();
  if (isatty(fd_)) tcflush(fd_, TCIFLUSH);
}

}  // namespace quillbrook
