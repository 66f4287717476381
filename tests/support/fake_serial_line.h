#pragma once
// A caller's line for the door's tests: it records every byte sent and
// every other operation asked of it, takes incoming bytes from the test,
// and can lose its carrier or refuse to send for a while.
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/line/serial_line.h"

namespace quillbrook::testing {

inline std::string CallText(const char* format, unsigned a = 0, unsigned b = 0, unsigned c = 0,
                            unsigned d = 0) {
  char text[80];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

class FakeSerialLine : public SerialLine {
 public:
  void QueueIncoming(std::string_view bytes) { incoming.insert(incoming.end(), bytes.begin(), bytes.end()); }
  void DropCarrier() { carrier = false; }
  // CanSend answers false this many times before it answers true again.
  void RefuseSendFor(int times) { refuseSend = times; }

  bool CarrierPresent() override {
    ++carrierChecks;
    return carrier;
  }
  bool ByteWaiting() override { return !incoming.empty(); }
  uint8_t ReceiveByte() override {
    if (incoming.empty()) {
      status = port_status::kNothingReceived;
      return 0;
    }
    status = receiveStatus;
    auto byte = static_cast<uint8_t>(incoming.front());
    incoming.pop_front();
    return byte;
  }
  bool CanSend() override {
    if (refuseSend <= 0) return true;
    --refuseSend;
    return false;
  }
  void SendByte(uint8_t byte) override {
    sent.push_back(static_cast<char>(byte));
    if (onSend) onSend();
  }
  void SendPending() override { pushed = sent; }
  void FlushInput() override {
    incoming.clear();
    calls.push_back("FlushInput");
  }
  void FlushOutput() override { calls.push_back("FlushOutput"); }
  uint16_t PortStatus() const override { return status; }

  void DrainOutput(uint32_t maxTicks) override {
    pushed = sent;
    calls.push_back(CallText("DrainOutput(%u)", maxTicks));
  }
  bool TransmitterEmpty() override { return transmitterEmpty; }
  size_t OutputHeld() const override { return outputHeld; }
  void SetDtr(bool on) override {
    dtr = on;
    calls.push_back(CallText("SetDtr(%u)", on));
  }
  bool HasModemLines() const override { return modemLines; }
  void SetRts(bool on) override {
    rts = on;
    calls.push_back(CallText("SetRts(%u)", on));
  }
  void EnableHardwareFlow(uint16_t stopLevel, uint16_t startLevel, uint8_t flowOptions) override {
    calls.push_back(CallText("EnableHardwareFlow(%u,%u,%02X)", stopLevel, startLevel, flowOptions));
  }
  void SetPortOptions(uint16_t bits) override {
    options |= bits;
    calls.push_back(CallText("SetPortOptions(%04X)", bits));
  }
  void ClearPortOptions(uint16_t bits) override {
    options &= ~bits;
    calls.push_back(CallText("ClearPortOptions(%04X)", bits));
  }
  bool PortOptionsSet(uint16_t bits) const override { return (options & bits) == bits; }
  void SavePortState(PortState& state) override {
    state.saved = true;
    calls.push_back("SavePortState");
  }
  void SuspendPort(Suspend how) override {
    calls.push_back(CallText("SuspendPort(%u)", how == Suspend::kGiveBack));
  }
  void RestorePortState(const PortState& state) override {
    calls.push_back(CallText("RestorePortState(%u)", state.saved));
  }
  void ResumePort(Resume how) override {
    calls.push_back(CallText("ResumePort(%u)", how == Resume::kTakeAgain));
  }
  // No descriptor of its own: a test lets bytes arrive in the clock's onWait.
  void AddToWait(WaitSet&) override { ++waits; }
  void TakeReady(const WaitSet&) override {}

  int HangUpDescriptor() const override { return hangUpFd; }
  bool SharesStandardIo() const override { return sharesStandardIo; }

  std::string sent;            // every byte given to SendByte, in order
  std::string pushed;          // what of it had been sent on (SendPending) last
  std::deque<char> incoming;   // what ReceiveByte hands out next
  std::vector<std::string> calls;  // the other operations, as "SetDtr(1)"
  bool carrier = true;
  int refuseSend = 0;
  bool transmitterEmpty = true;
  size_t outputHeld = 0;  // what OutputHeld answers
  uint16_t status = port_status::kOk;
  uint16_t receiveStatus = port_status::kOk;  // PortStatus after a byte is received
  // A fresh line of the layer has option 0020h set, as a tty with HUPCL.
  uint16_t options = port_option::kDropLinesOnClose;
  bool modemLines = true;  // a serial port's: DTR is a wire
  bool dtr = false;
  bool rts = false;
  int carrierChecks = 0;
  int waits = 0;  // waits the line took part in
  int hangUpFd = -1;
  bool sharesStandardIo = false;
  std::function<void()> onSend;  // runs after every SendByte
};

}  // namespace quillbrook::testing
