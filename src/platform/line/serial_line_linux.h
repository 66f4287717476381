#pragma once
// The caller's line on Linux: fixed input and output buffers in front of
// non-blocking reads and writes on the descriptors of a line end (a tty, a
// socket, standard I/O, plain descriptors: line_end.h), through a framing
// (8-bit clean or telnet: line_framing.h). Input is read into the buffer
// only when the door asks (a byte waiting, a wait, the carrier), so its
// memory stays bounded whatever the caller sends.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/line/line_buffer.h"
#include "platform/line/line_end.h"
#include "platform/line/line_framing.h"
#include "platform/line/serial_line.h"
#include "platform/system/clock.h"

namespace quillbrook {

class LinuxSerialLine : public SerialLine {
 public:
  // Takes the end over and takes the line for the door.
  LinuxSerialLine(std::unique_ptr<LineEnd> end, std::unique_ptr<LineFraming> framing,
                  size_t inputSize, size_t outputSize, Clock& clock);
  ~LinuxSerialLine() override;
  LinuxSerialLine(const LinuxSerialLine&) = delete;
  LinuxSerialLine& operator=(const LinuxSerialLine&) = delete;

  // Sends what the framing opens a call with (telnet's offers) and waits up
  // to maxMs for the answers: a client that answers is in character mode
  // before the door's first byte, and one that never answers costs no more
  // than that. The caller's hang-up or an end signal ends the wait at once;
  // keys typed meanwhile stay in the input.
  void Negotiate(uint32_t maxMs);

  bool CarrierPresent() override;
  bool ByteWaiting() override;
  uint8_t ReceiveByte() override;
  bool CanSend() override;
  void SendByte(uint8_t byte) override;
  void SendPending() override;
  void SendPrinted() override;
  void FlushInput() override;
  void FlushOutput() override;
  uint16_t PortStatus() const override { return status_; }
  void DrainOutput(uint32_t maxTicks) override;
  bool TransmitterEmpty() override;
  void SetDtr(bool on) override;
  bool HasModemLines() const override { return end_->HasModemLines(); }
  void SetRts(bool on) override;
  void EnableHardwareFlow(uint16_t stopLevel, uint16_t startLevel, uint8_t options) override;
  void SetPortOptions(uint16_t bits) override;
  void ClearPortOptions(uint16_t bits) override;
  bool PortOptionsSet(uint16_t bits) const override { return (options_ & bits) == bits; }
  void SavePortState(PortState& state) override;
  void SuspendPort(Suspend how) override;
  void RestorePortState(const PortState& state) override;
  void ResumePort(Resume how) override;
  void AddToWait(WaitSet& set) override;
  void TakeReady(const WaitSet& set) override;
  size_t SendText(std::span<const uint8_t> text) override;
  size_t SendBytes(std::span<const uint8_t> bytes) override;
  size_t ReceiveBytes(std::span<uint8_t> into) override;
  // The caller's side: the input descriptor ends when the caller goes.
  int HangUpDescriptor() const override { return end_->InFd(); }
  bool SharesStandardIo() const override { return end_->SharesStandardIo(); }

  size_t InputHeld() const { return input_.Size(); }
  size_t OutputHeld() const override { return output_.Size(); }

 private:
  // Life cycle (serial_line_linux.cpp).
  void HangUpNow();

  // Moving bytes (serial_line_linux_io.cpp).
  void ReadInput();
  void InputChanged() { end_->InputHeld(input_.Size()); }
  bool DropKeyEnd();
  void WriteOutput();
  // A wait on this line alone for at most timeoutMs (a drain's slice).
  void WaitOnLine(int timeoutMs);
  bool Active() const { return !broken_ && !suspended_; }

  std::unique_ptr<LineEnd> end_;
  std::unique_ptr<LineFraming> framing_;
  Clock& clock_;
  LineBuffer input_;
  LineBuffer output_;

  // What the last wait found, good for one question each: no input came
  // (ByteWaiting needs no read) and no hang-up came (CarrierPresent needs no
  // poll). Any other question asks the descriptor.
  uint64_t writtenAtMs_ = ~uint64_t{0};  // Clock::CoarseMilliseconds of the last write that took bytes

  bool waitSawNoInput_ = false;
  bool waitSawNoHangUp_ = false;
  int inSlot_ = -1;   // the line's slots in the wait set it was added to
  int outSlot_ = -1;

  bool suspended_ = false;    // another program has the line
  bool broken_ = false;       // the other end is gone, or the line was hung up
  bool hangUpWoken_ = false;  // a wait has ended for the hang-up
  uint16_t options_ = 0;
  uint16_t status_ = port_status::kOk;
};

}  // namespace quillbrook
