/*
 * Works a serial port's modem lines on top of the tty end. RTS is decided by two things together:
 * what the door asked for, kept in rts_, and whether the input buffer has stopped the flow, kept
 * in receiveStopped_. The wire is raised only when both allow it. Under FOSSIL only HangUp touches
 * RTS.
 */
#include "platform/line/modem_end_linux.h"

#include <sys/ioctl.h>

#include <cstring>

#include "platform/line/line_flow.h"
#include "platform/line/serial_line.h"
#include "platform/line/serial_tty.h"

namespace quillbrook {

CarrierAnswer LinuxModemEnd::Carrier(bool) {
  bool present = carrierDetect_.Present(clock_.Ticks(), [this] { return CarrierDetect(InFd()); });
  return present ? CarrierAnswer::kPresent : CarrierAnswer::kAbsent;
}

bool LinuxModemEnd::SwitchDtr(bool on) {
  SetModemLine(InFd(), TIOCM_DTR, on);
  return true;
}

// Under a FOSSIL driver RTS is the driver's.
void LinuxModemEnd::SetRts(bool on) {
  if (Fossil()) return;
  rts_.on = on;
  if (!receiveStopped_) SetRtsLine(on);
}

void LinuxModemEnd::EnableHardwareFlow(uint16_t stopLevel, uint16_t startLevel,
                                       uint8_t options) {
  rts_.flowOptions = options;
  if (!Fossil()) {
    rts_.stopLevel = stopLevel;
    rts_.startLevel = startLevel;
  }
  LinuxTtyEnd::EnableHardwareFlow(stopLevel, startLevel, options);
}

// RTS follows the input buffer between the two levels, and only while the
// door itself wants RTS up.
void LinuxModemEnd::InputHeld(size_t held) {
  if (Fossil() || !(rts_.flowOptions & flow_option::kRtsReceiveFlow)) return;
  // With levels 800 and 200, RTS drops at 800 bytes held, stays down at 500 and rises at 199.
  bool stopped = ReceiveFlowStopped(held, rts_.stopLevel, rts_.startLevel, receiveStopped_);
  if (stopped == receiveStopped_) return;
  receiveStopped_ = stopped;
  // While the door holds RTS down only the flag changes; a later SetRts(true) or Resumed takes it
  // into account.
  if (rts_.on) SetRtsLine(!stopped);
}

void LinuxModemEnd::Resumed() {
  if (!Fossil()) SetRtsLine(rts_.on && !receiveStopped_);
}

bool LinuxModemEnd::HangUp() {
  SetModemLine(InFd(), TIOCM_DTR, false);
  SetRtsLine(false);
  return false;
}

void LinuxModemEnd::SaveState(std::span<uint8_t> into) const {
  LinuxTtyEnd::SaveState(into);
  // The base class fills the first kStateSize bytes, so rts_ goes right behind them; RestoreState
  // must use the same offset.
  std::memcpy(into.data() + kStateSize, &rts_, sizeof rts_);
}

void LinuxModemEnd::RestoreState(std::span<const uint8_t> from) {
  std::memcpy(&rts_, from.data() + kStateSize, sizeof rts_);
  LinuxTtyEnd::RestoreState(from);
}

void LinuxModemEnd::SetRtsLine(bool on) { SetModemLine(InFd(), TIOCM_RTS, on); }

}  // namespace quillbrook
