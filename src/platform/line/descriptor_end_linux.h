#pragma once
// Plain descriptors as the caller's line (a pipe pair, a file opened both
// ways), and what every other kind builds on: the descriptors, their flags
// while the door holds them, the write, and the carrier as the other end
// being open.
#include "platform/line/line_end.h"

namespace quillbrook {

// A line's descriptors with the file status flags the door found on them;
// the flags go back with the line.
struct FoundDescriptors {
  LineDescriptors fds;
  int inFlags = 0;
  int outFlags = 0;
};

class LinuxDescriptorEnd : public LineEnd {
 public:
  explicit LinuxDescriptorEnd(const FoundDescriptors& found);

  int InFd() const override { return found_.fds.inFd; }
  int OutFd() const override { return found_.fds.outFd; }
  void Take() final;
  void GiveBack() final;
  bool Taken() const final { return taken_; }
  void Close() override;

  ssize_t Write(const iovec* pieces, int count) override;
  void Push() override {}
  bool DeviceEmpty() override { return true; }
  void FlushInput() override {}
  void FlushOutput() override {}

  // Present while the other end is open: no hang-up on either descriptor,
  // no end of file.
  CarrierAnswer Carrier(bool peerSeenOpen) override;
  void JoinWait(WaitSet&) override {}

  // No modem lines: a hang-up is nothing a door can do on a pipe.
  bool SwitchDtr(bool) override { return false; }
  bool HasModemLines() const override { return false; }
  void SetRts(bool) override {}
  void EnableHardwareFlow(uint16_t, uint16_t, uint8_t) override {}
  void InputHeld(size_t) override {}
  void Resumed() override {}
  bool DropsLinesOnClose() const override { return false; }
  void SetDropLinesOnClose(bool) override {}
  bool HangUp() override { return false; }

  void SaveState(std::span<uint8_t>) const override {}
  void RestoreState(std::span<const uint8_t>) override {}

  bool SharesStandardIo() const override { return sharesStandardIo_; }

 protected:
  // What a kind adds to taking the line (after the descriptors are made
  // non-blocking) and to giving it back (before their flags go back).
  virtual void Took() {}
  virtual void GivingBack() {}

 private:
  FoundDescriptors found_;
  bool taken_ = false;
  // Asked at the start, of the descriptors themselves: standard input,
  // output or error is this line (or cannot be told apart from it).
  bool sharesStandardIo_;
};

}  // namespace quillbrook
