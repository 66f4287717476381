#pragma once
// A tty with modem lines (a serial port): DTR hangs the caller up, DCD is
// the carrier, and under the UART driver RTS carries the receive flow. With
// CLOCAL set no hang-up reaches the door by itself, so DCD is asked at most
// once a second, and a wait on the line wakes within a second to ask it.
#include "platform/line/carrier_detect_answer.h"
#include "platform/line/tty_end_linux.h"
#include "platform/system/clock.h"

namespace quillbrook {

class LinuxModemEnd : public LinuxTtyEnd {
 public:
  LinuxModemEnd(const FoundDescriptors& found, const termios& settings, bool fossil, Clock& clock)
      : LinuxTtyEnd(found, settings, fossil), clock_(clock) {}

  CarrierAnswer Carrier(bool peerSeenOpen) override;
  void JoinWait(WaitSet& set) override { set.WakeWithin(1000); }
  bool SwitchDtr(bool on) override;
  bool HasModemLines() const override { return true; }
  void SetRts(bool on) override;
  void EnableHardwareFlow(uint16_t stopLevel, uint16_t startLevel, uint8_t options) override;
  void InputHeld(size_t held) override;
  void Resumed() override;
  bool HangUp() override;
  void SaveState(std::span<uint8_t> into) const override;
  void RestoreState(std::span<const uint8_t> from) override;

 private:
  // The door's side of RTS, kept in a PortState.
  struct Rts {
    bool on = true;  // as the door set it
    uint16_t stopLevel = 0;
    uint16_t startLevel = 0;
    uint8_t flowOptions = 0;
  };
  static_assert(kStateSize + sizeof(Rts) <= kStateBytes);

  void SetRtsLine(bool on);

  Clock& clock_;
  CarrierDetectAnswer carrierDetect_;
  Rts rts_;
  bool receiveStopped_ = false;  // RTS is down for a full input buffer
};

}  // namespace quillbrook
