/*
 * Stands in for a caller where there is none: input is always empty, output vanishes, and nothing
 * ever waits. The option word is the only state that it keeps. Bulk and print calls use the base
 * class versions, which run on the answers given here.
 */
#pragma once
// The null driver's line: always connected, never a byte in, every byte out
// thrown away.
#include "platform/line/serial_line.h"

namespace quillbrook {

class NullSerialLine : public SerialLine {
 public:
  bool CarrierPresent() override { return true; }
  bool ByteWaiting() override { return false; }
  uint8_t ReceiveByte() override { return 0; }
  // Being always true lets the inherited SendText and SendBytes loops run to the end and report
  // the full length as sent.
  bool CanSend() override { return true; }
  void SendByte(uint8_t) override {}
  void SendPending() override {}
  void FlushInput() override {}
  void FlushOutput() override {}
  uint16_t PortStatus() const override { return port_status::kOk; }
  void DrainOutput(uint32_t) override {}
  bool TransmitterEmpty() override { return true; }
  size_t OutputHeld() const override { return 0; }
  void SetDtr(bool) override {}
  bool HasModemLines() const override { return false; }
  void SetRts(bool) override {}
  void EnableHardwareFlow(uint16_t, uint16_t, uint8_t) override {}
  void SetPortOptions(uint16_t bits) override { options_ |= bits; }
  void ClearPortOptions(uint16_t bits) override { options_ &= ~bits; }
  // True only when all the bits asked for are set: with 0x0020 set, asking for 0x2020 gives false.
  bool PortOptionsSet(uint16_t bits) const override { return (options_ & bits) == bits; }
  // Marks the state as saved but leaves its bytes alone, since restoring reads nothing from it.
  void SavePortState(PortState& state) override { state.saved = true; }
  void SuspendPort(Suspend) override {}
  void RestorePortState(const PortState&) override {}
  void ResumePort(Resume) override {}
  // No descriptor: a wait blocks on the others alone.
  void AddToWait(WaitSet&) override {}
  void TakeReady(const WaitSet&) override {}
  int HangUpDescriptor() const override { return -1; }
  bool SharesStandardIo() const override { return false; }

 private:
  uint16_t options_ = 0;
};

}  // namespace quillbrook
