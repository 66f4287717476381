#pragma once
// The door's end of the caller's connection: one or two descriptors of one
// kind (plain descriptors, a tty, a tty with modem lines, a socket, a TCP
// connection; standard I/O around any of them). The line's buffers, waits and
// status word are the same for every kind (serial_line_linux.h); what a kind
// does differently is asked of its end.
#include <sys/types.h>
#include <sys/uio.h>

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/system/wait_set.h"

namespace quillbrook {

// One descriptor both ways, or two (standard input and output).
struct LineDescriptors {
  int inFd = -1;
  int outFd = -1;
};

// What asking for the carrier found.
enum class CarrierAnswer {
  kPresent,
  kAbsent,  // DCD is low; it may come back
  kGone,    // the other end is closed: the line is dead for good
};

class LineEnd {
 public:
  virtual ~LineEnd() = default;

  virtual int InFd() const = 0;
  virtual int OutFd() const = 0;

  // The door's settings go on while it holds the line and come off when it
  // gives the line back; each does nothing a second time.
  virtual void Take() = 0;
  virtual void GiveBack() = 0;
  virtual bool Taken() const = 0;
  // After GiveBack, at the line's close.
  virtual void Close() = 0;

  // One write of the pieces, answered as writev() answers, errno included.
  virtual ssize_t Write(const iovec* pieces, int count) = 0;
  // Sends on what the connection holds back for the next print.
  virtual void Push() = 0;
  // True once the device has sent all that was written to it.
  virtual bool DeviceEmpty() = 0;
  // The device's own queues.
  virtual void FlushInput() = 0;
  virtual void FlushOutput() = 0;

  // peerSeenOpen: the last wait found no hang-up on the descriptors.
  virtual CarrierAnswer Carrier(bool peerSeenOpen) = 0;
  // A wait on the line also wakes for what this kind must be asked again.
  virtual void JoinWait(WaitSet& set) = 0;

  // False where the line has no DTR of the door's: dropping DTR must then
  // hang up.
  virtual bool SwitchDtr(bool on) = 0;
  virtual bool HasModemLines() const = 0;
  virtual void SetRts(bool on) = 0;
  virtual void EnableHardwareFlow(uint16_t stopLevel, uint16_t startLevel, uint8_t options) = 0;
  // The door's input buffer now holds this many bytes (receive flow).
  virtual void InputHeld(size_t held) = 0;
  // The line is the door's again after another program had it.
  virtual void Resumed() = 0;
  // Port option 0020h: DTR and RTS drop when the line is closed.
  virtual bool DropsLinesOnClose() const = 0;
  virtual void SetDropLinesOnClose(bool on) = 0;
  // Hangs the caller up as this kind can; true when that ends the line.
  virtual bool HangUp() = 0;

  // The kind's part of a PortState, at most kStateBytes.
  static constexpr size_t kStateBytes = 200;
  virtual void SaveState(std::span<uint8_t> into) const = 0;
  virtual void RestoreState(std::span<const uint8_t> from) = 0;

  virtual bool SharesStandardIo() const = 0;
};

}  // namespace quillbrook
