#pragma once
// A tty as the caller's line (a pty has no more than this): the door runs it
// without the line discipline's processing at the speed and framing it
// finds, and gives it back as found. Hardware flow is CRTSCTS; port option
// 0020h is HUPCL.
#include <termios.h>

#include "platform/line/descriptor_end_linux.h"

namespace quillbrook {

class LinuxTtyEnd : public LinuxDescriptorEnd {
 public:
  // fossil: the FOSSIL driver's line, whose flow control is the driver's.
  LinuxTtyEnd(const FoundDescriptors& found, const termios& settings, bool fossil);

  bool DeviceEmpty() override;
  void FlushInput() override;
  void FlushOutput() override;
  void EnableHardwareFlow(uint16_t stopLevel, uint16_t startLevel, uint8_t options) override;
  bool DropsLinesOnClose() const override { return (found_.c_cflag & HUPCL) != 0; }
  void SetDropLinesOnClose(bool on) override;
  void SaveState(std::span<uint8_t> into) const override;
  void RestoreState(std::span<const uint8_t> from) override;

 protected:
  void Took() override { ApplyDoorSettings(); }
  void GivingBack() override;
  bool Fossil() const { return fossil_; }
  // The bytes of the state that SaveState fills.
  static constexpr size_t kStateSize = sizeof(termios);
  static_assert(kStateSize <= kStateBytes);

 private:
  void ApplyDoorSettings();

  termios found_;  // as the BBS left the tty
  termios door_;   // as the door runs it
  const bool fossil_;
};

}  // namespace quillbrook
