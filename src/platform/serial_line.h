#pragma once
// The caller's line: the operation slots that the door uses on an open port.
#include <cstdint>

namespace quillbrook {

class SerialLine {
 public:
  virtual ~SerialLine() = default;
  virtual bool CarrierPresent() = 0;
  virtual bool ByteWaiting() = 0;
  virtual uint8_t ReceiveByte() = 0;
  virtual bool CanSend() = 0;
  virtual void SendByte(uint8_t byte) = 0;
  virtual void FlushInput() = 0;
  virtual void FlushOutput() = 0;
  virtual uint16_t PortStatus() const = 0;
};

}  // namespace quillbrook
