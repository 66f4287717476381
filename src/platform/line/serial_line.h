#pragma once
// The caller's line: the operation slots that the door uses on an open port.
// A port is opened by the serial line layer (serial_line_layer.h); the
// line the layer gives back is the door's port (door.port).
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/system/wait_set.h"

namespace quillbrook {

// Bits of a port's option word.
namespace port_option {
// When the port is closed, drop DTR and RTS (a tty's HUPCL).
constexpr uint16_t kDropLinesOnClose = 0x0020;
// Kept for a FOSSIL driver's line; the door sets both when it uses one.
constexpr uint16_t kFossilOption2000 = 0x2000;
// Count an output buffer that a FOSSIL driver reports one byte short of
// empty as empty.
constexpr uint16_t kFossilAlmostEmptyIsEmpty = 0x8000;
}  // namespace port_option

// Option bits of EnableHardwareFlow.
namespace flow_option {
constexpr uint8_t kRtsReceiveFlow = 0x02;  // RTS carries the receive flow
constexpr uint8_t kCtsHoldsSending = 0x08; // sending waits while CTS is low
}  // namespace flow_option

// The layer's 16-bit status word: 0 after an operation that succeeded.
namespace port_status {
constexpr uint16_t kOk = 0;
constexpr uint16_t kNotEnoughMemory = 8;
constexpr uint16_t kFossilNotLoaded = 2950;  // the FOSSIL driver's line cannot be opened
constexpr uint16_t kNoUart = 8906;           // the UART driver's line cannot be opened
// Refusals of this layer; their low bytes (206, 207) are the door's exit
// codes for them.
constexpr uint16_t kNoSuchPort = 8910;       // port index outside 0..7
constexpr uint16_t kBadIrq = 8911;           // IRQ outside 2..15 given for the port
// Results of single operations on an open line.
constexpr uint16_t kNothingReceived = 0x0100;  // ReceiveByte with no byte waiting
constexpr uint16_t kOutputFull = 0x0200;       // SendByte found no room; the byte is lost
}  // namespace port_status

// What SavePortState keeps for RestorePortState: a fixed buffer whose
// layout only the line that filled it knows.
struct PortState {
  bool saved = false;
  std::array<uint8_t, 256> bytes{};
};

class SerialLine {
 public:
  virtual ~SerialLine() = default;

  // True while the caller is connected: DCD on a tty with modem lines,
  // otherwise while the other end is still open.
  virtual bool CarrierPresent() = 0;
  virtual bool ByteWaiting() = 0;
  virtual uint8_t ReceiveByte() = 0;
  // True while the transmit buffer can take one more byte. A line whose
  // caller is gone always answers true and drops what it is given, so that
  // no sender waits for ever.
  virtual bool CanSend() = 0;
  // Appends to the transmit buffer; a full buffer goes to the line in one
  // write.
  virtual void SendByte(uint8_t byte) = 0;
  // Writes what the transmit buffer holds, as far as the line takes it
  // now; the rest goes out as the line drains during the next waits.
  virtual void SendPending() = 0;
  // The end of a print: as SendPending, except that what is printed within
  // the coarse clock's step (a few milliseconds) of the line's last write
  // waits for the next print, so that a burst of prints goes out in a write
  // a step (or a full buffer) rather than one each; and that a TCP
  // connection may hold a partial segment back for the next print (at most
  // 200 ms), so that a screen of lines reaches the caller in full segments.
  // What is held goes out at the next SendPending, wait, drain, hang-up or
  // close.
  virtual void SendPrinted() { SendPending(); }
  virtual void FlushInput() = 0;
  virtual void FlushOutput() = 0;
  virtual uint16_t PortStatus() const = 0;

  // Waits until the output buffer and the device have sent everything, for
  // at most maxTicks clock ticks; what is left then stays queued.
  virtual void DrainOutput(uint32_t maxTicks) = 0;
  virtual bool TransmitterEmpty() = 0;
  // The bytes queued in the transmit buffer that the device has not taken
  // yet; what the device itself holds is not counted.
  virtual size_t OutputHeld() const = 0;
  // DTR off hangs the line up where it has no DTR: a socket is shut down,
  // standard input and output are let go.
  virtual void SetDtr(bool on) = 0;
  // True where the line has modem lines of its own (a serial port): DTR
  // and RTS are wires there, not a way to hang up.
  virtual bool HasModemLines() const = 0;
  virtual void SetRts(bool on) = 0;
  // Receive flow is stopped at stopLevel bytes held and started again below
  // startLevel; options are flow_option bits.
  virtual void EnableHardwareFlow(uint16_t stopLevel, uint16_t startLevel, uint8_t options) = 0;
  virtual void SetPortOptions(uint16_t bits) = 0;
  virtual void ClearPortOptions(uint16_t bits) = 0;
  virtual bool PortOptionsSet(uint16_t bits) const = 0;

  // Around another program: SavePortState, SuspendPort(kGiveBack) give the
  // line back as it was found; RestorePortState, ResumePort(kTakeAgain)
  // take it again. Without them the line only stops and goes on.
  enum class Suspend : uint8_t { kStopOnly, kGiveBack };
  enum class Resume : uint8_t { kGoOnOnly, kTakeAgain };
  virtual void SavePortState(PortState& state) = 0;
  virtual void SuspendPort(Suspend how) = 0;
  virtual void RestorePortState(const PortState& state) = 0;
  virtual void ResumePort(Resume how) = 0;

  // Taking part in a wait (Clock::Wait): AddToWait puts the line's
  // descriptors in the set (input while the input buffer has room, output
  // while bytes are queued, a hang-up always) and may lower its deadline;
  // TakeReady then moves what the wait found ready.
  virtual void AddToWait(WaitSet& set) = 0;
  virtual void TakeReady(const WaitSet& set) = 0;

  // SendByte of each byte of a print's text while CanSend says there is
  // room: the count taken. A line may take them in one move; what it does
  // to text (telnet's doubled FFh, UTF-8) it does to these.
  virtual size_t SendText(std::span<const uint8_t> text) {
    size_t sent = 0;
    while (sent < text.size() && CanSend()) SendByte(text[sent++]);
    return sent;
  }

  // Bulk moves for a relay (a file transfer): as many bytes as the output
  // buffer takes now, respectively as many as are waiting, up to the
  // span's size. Each gives the count moved; a line may do it in one write
  // or read. The bytes are no keys: they come as the caller sent them,
  // without what key input makes of them (a telnet Enter's CR LF stays two
  // bytes).
  virtual size_t SendBytes(std::span<const uint8_t> bytes) {
    size_t sent = 0;
    while (sent < bytes.size() && CanSend()) SendByte(bytes[sent++]);
    return sent;
  }
  virtual size_t ReceiveBytes(std::span<uint8_t> into) {
    size_t got = 0;
    while (got < into.size() && ByteWaiting()) into[got++] = ReceiveByte();
    return got;
  }

  // The descriptor on which poll() reports the caller hanging up (POLLHUP)
  // while another program has the line; -1 when there is none.
  virtual int HangUpDescriptor() const = 0;

  // True when the door's standard input, output or error is this line (a
  // stdio line, or a descriptor or terminal that is also one of them, however
  // it was named), or cannot be told apart from it: a program started on the
  // local terminal would run on the caller's connection.
  virtual bool SharesStandardIo() const = 0;
};

}  // namespace quillbrook
