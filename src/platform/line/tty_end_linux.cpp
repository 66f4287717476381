#include "platform/line/tty_end_linux.h"

#include <cstring>

#include "platform/line/serial_line.h"
#include "platform/line/serial_tty.h"

namespace quillbrook {

LinuxTtyEnd::LinuxTtyEnd(const FoundDescriptors& found, const termios& settings, bool fossil)
    : LinuxDescriptorEnd(found), found_(settings), door_(DoorTtySettings(settings)), fossil_(fossil) {}

bool LinuxTtyEnd::DeviceEmpty() { return KernelOutputQueue(OutFd()) == 0; }

void LinuxTtyEnd::FlushInput() { tcflush(InFd(), TCIFLUSH); }

void LinuxTtyEnd::FlushOutput() { tcflush(OutFd(), TCOFLUSH); }

// Under the FOSSIL driver any flow option hands both directions to the
// driver's own CTS/RTS flow; under the UART driver the kernel holds the
// sending while CTS is low, and RTS is the door's (LinuxModemEnd).
void LinuxTtyEnd::EnableHardwareFlow(uint16_t, uint16_t, uint8_t options) {
  bool kernelFlow = fossil_ ? options != 0 : (options & flow_option::kCtsHoldsSending) != 0;
  if (!kernelFlow) return;
  door_.c_cflag |= CRTSCTS;
  ApplyDoorSettings();
}

void LinuxTtyEnd::SetDropLinesOnClose(bool on) {
  door_.c_cflag = on ? door_.c_cflag | HUPCL : door_.c_cflag & ~HUPCL;
  ApplyDoorSettings();
}

void LinuxTtyEnd::SaveState(std::span<uint8_t> into) const {
  std::memcpy(into.data(), &door_, sizeof door_);
}

void LinuxTtyEnd::RestoreState(std::span<const uint8_t> from) {
  std::memcpy(&door_, from.data(), sizeof door_);
  ApplyDoorSettings();
}

// The line goes back as found, except that a cleared HUPCL stays cleared:
// that is what keeps DTR up for the BBS.
void LinuxTtyEnd::GivingBack() {
  termios back = found_;
  back.c_cflag = (back.c_cflag & ~HUPCL) | (door_.c_cflag & HUPCL);
  ApplyTtySettings(InFd(), back);
}

void LinuxTtyEnd::ApplyDoorSettings() {
  if (Taken()) ApplyTtySettings(InFd(), door_);
}

}  // namespace quillbrook
