#pragma once
// The caller's line on Linux: a tty, a socket or a pair of descriptors,
// with fixed input and output buffers in front of non-blocking reads and
// writes. Input is read into the buffer only when the door asks (a byte
// waiting, a wait, the carrier), so its memory stays bounded whatever the
// caller sends.
#include <termios.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/line/carrier_question.h"
#include "platform/line/line_buffer.h"
#include "platform/line/serial_line.h"
#include "platform/line/telnet_framing.h"
#include "platform/system/clock.h"

namespace quillbrook {

struct LineDescriptors {
  int inFd = -1;
  int outFd = -1;
  bool opened = false;      // opened by path, so closed with the line
  bool standardIo = false;  // the door's own standard input and output
  bool telnet = false;
};

// What dropping DTR does on this line.
enum class HangUpStyle {
  kModemLines,      // a tty with DTR: the modem drops the call
  kShutdownSocket,  // shut down, so that the BBS's copy of it ends too
  kReleaseStdio,    // the BBS owns it: the door lets its copies go
  kNone,            // a pty or a pipe: nothing a door can do
};

class LinuxSerialLine : public SerialLine {
 public:
  // Takes the descriptors over; empty when they are no usable line (an
  // opened descriptor is closed then). fossil: RTS belongs to the driver,
  // the flow levels are not used.
  static std::unique_ptr<LinuxSerialLine> Open(const LineDescriptors& fds, size_t inputSize,
                                               size_t outputSize, bool fossil, Clock& clock);
  ~LinuxSerialLine() override;
  LinuxSerialLine(const LinuxSerialLine&) = delete;
  LinuxSerialLine& operator=(const LinuxSerialLine&) = delete;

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
  void SetRts(bool on) override;
  void EnableHardwareFlow(uint16_t stopLevel, uint16_t startLevel, uint8_t options) override;
  void SetPortOptions(uint16_t bits) override;
  void ClearPortOptions(uint16_t bits) override;
  bool PortOptionsSet(uint16_t bits) const override { return (options_ & bits) == bits; }
  void SavePortState(PortState& state) override;
  void SuspendPort(bool giveBack) override;
  void RestorePortState(const PortState& state) override;
  void ResumePort(bool takeAgain) override;
  void AddToWait(WaitSet& set) override;
  void TakeReady(const WaitSet& set) override;
  size_t SendBytes(std::span<const uint8_t> bytes) override;
  size_t ReceiveBytes(std::span<uint8_t> into) override;
  // The caller's side: the input descriptor ends when the caller goes.
  int HangUpDescriptor() const override { return fds_.inFd; }
  bool SharesStandardIo() const override { return sharesStandardIo_; }

  size_t InputHeld() const { return input_.Size(); }
  size_t OutputHeld() const { return output_.Size(); }
  HangUpStyle HangUpMethod() const { return hangUp_; }

 private:
  LinuxSerialLine(const LineDescriptors& fds, size_t inputSize, size_t outputSize, bool fossil,
                  Clock& clock);

  // Life cycle (serial_line_linux.cpp).
  void TakeLine();
  void GiveLineBack();
  void ApplyDoorSettings();
  void HangUpNow();
  void UpdateReceiveFlow();

  // Moving bytes (serial_line_linux_io.cpp).
  void ReadInput();
  void StoreInput(const uint8_t* bytes, size_t count);
  bool DropEnterTail();
  void WriteOutput();
  // A wait on this line alone for at most timeoutMs (a drain's slice).
  void WaitOnLine(int timeoutMs);
  void PushCorked();
  void SetCork(bool on);
  void SetNoDelay(bool taking);
  void NoteWritten(const uint8_t* bytes, size_t count);
  bool PeerGone();
  bool AskCarrierDetect();
  size_t SendRoom() const { return telnet_ ? 2 : 1; }
  bool Active() const { return !broken_ && !suspended_; }

  LineDescriptors fds_;
  Clock& clock_;
  bool fossil_;
  LineBuffer input_;
  LineBuffer output_;
  bool telnet_;
  TelnetInput telnetInput_;
  TelnetEnterKey enterKey_;
  bool wireAfterIac_ = false;  // the last byte written was a lone IAC

  // What the last wait found, good for one question each: no input came
  // (ByteWaiting needs no read) and no hang-up came (CarrierPresent needs no
  // poll). Any other question asks the descriptor.
  bool waitSawNoInput_ = false;
  bool waitSawNoHangUp_ = false;
  int inSlot_ = -1;   // the line's slots in the wait set it was added to
  int outSlot_ = -1;
  // DCD on a tty with modem lines is asked at most once a second.
  CarrierQuestion carrierDetect_;

  bool socket_ = false;
  // A TCP connection is corked while the door holds it: partial segments
  // wait for the next print; every wait, drain and SendPending pushes them.
  bool corkable_ = false;
  bool corkedBytes_ = false;  // written since the last push
  int foundNoDelay_ = 0;      // the BBS's TCP_NODELAY, given back with the line
  bool tty_ = false;
  bool modemLines_ = false;
  bool sharesStandardIo_ = false;
  HangUpStyle hangUp_ = HangUpStyle::kNone;
  termios found_{};  // as the BBS left the tty
  termios door_{};   // as the door runs it
  int foundInFlags_ = 0;
  int foundOutFlags_ = 0;

  bool taken_ = false;      // descriptor flags and tty settings are the door's
  bool suspended_ = false;  // another program has the line
  bool broken_ = false;     // the other end is gone, or the line was hung up
  bool hangUpWoken_ = false;  // a wait has ended for the hang-up
  uint16_t options_ = 0;
  uint16_t status_ = port_status::kOk;

  uint16_t stopLevel_ = 0;
  uint16_t startLevel_ = 0;
  uint8_t flowOptions_ = 0;
  bool receiveStopped_ = false;
  bool rtsOn_ = true;
};

}  // namespace quillbrook
