#pragma once
// A caller's line for a terminal that speaks UTF-8 instead of CP437: every
// byte from 80h up goes out as the UTF-8 form of its CP437 character, and a
// typed UTF-8 character with a CP437 form from 80h up arrives as that byte.
// Bytes below 80h (text, control codes, escape sequences) pass unchanged
// both ways; typed characters without such a form, and broken sequences,
// are dropped. Everything else is the wrapped line's.
#include <cstdint>
#include <deque>
#include <memory>

#include "platform/line/serial_line.h"

namespace quillbrook {

// Feeds the caller's bytes one at a time; a complete character comes out as
// its CP437 byte.
class Utf8KeyDecoder {
 public:
  struct Step {
    bool hasByte = false;
    uint8_t byte = 0;
  };
  Step Feed(uint8_t byte);
  void Reset() { remaining_ = 0; }

 private:
  char32_t codePoint_ = 0;
  int remaining_ = 0;  // continuation bytes still to come
  int length_ = 0;     // bytes of the character in hand
};

class Utf8SerialLine : public SerialLine {
 public:
  explicit Utf8SerialLine(std::unique_ptr<SerialLine> line) : line_(std::move(line)) {}

  bool CarrierPresent() override { return line_->CarrierPresent(); }
  bool ByteWaiting() override;
  uint8_t ReceiveByte() override;
  bool CanSend() override;
  void SendByte(uint8_t byte) override;
  void FlushInput() override;
  void FlushOutput() override;
  uint16_t PortStatus() const override { return line_->PortStatus(); }
  void DrainOutput(uint32_t maxTicks) override;
  bool TransmitterEmpty() override;
  size_t OutputHeld() const override { return pendingOut_.size() + line_->OutputHeld(); }
  void SetDtr(bool on) override { line_->SetDtr(on); }
  bool HasModemLines() const override { return line_->HasModemLines(); }
  void SetRts(bool on) override { line_->SetRts(on); }
  void EnableHardwareFlow(uint16_t stopLevel, uint16_t startLevel, uint8_t options) override {
    line_->EnableHardwareFlow(stopLevel, startLevel, options);
  }
  void SetPortOptions(uint16_t bits) override { line_->SetPortOptions(bits); }
  void ClearPortOptions(uint16_t bits) override { line_->ClearPortOptions(bits); }
  bool PortOptionsSet(uint16_t bits) const override { return line_->PortOptionsSet(bits); }
  void SavePortState(PortState& state) override { line_->SavePortState(state); }
  void SuspendPort(Suspend how) override { line_->SuspendPort(how); }
  void RestorePortState(const PortState& state) override { line_->RestorePortState(state); }
  void ResumePort(Resume how) override { line_->ResumePort(how); }
  void SendPending() override;
  void SendPrinted() override;
  // A decoded byte in hand makes the wait end at once.
  void AddToWait(WaitSet& set) override;
  void TakeReady(const WaitSet& set) override;
  // A file transfer's bytes are no text: they pass untranslated.
  size_t SendBytes(std::span<const uint8_t> bytes) override;
  size_t ReceiveBytes(std::span<uint8_t> into) override;
  int HangUpDescriptor() const override { return line_->HangUpDescriptor(); }
  bool SharesStandardIo() const override { return line_->SharesStandardIo(); }

 private:
  // Hands the wrapped line what it has room for of a character's bytes.
  void MoveOut();
  // Decodes waiting input until a byte is ready or the line has no more.
  void DecodeWaiting();

  std::unique_ptr<SerialLine> line_;
  Utf8KeyDecoder decoder_;
  std::deque<uint8_t> pendingOut_;
  std::deque<uint8_t> readyIn_;
};

}  // namespace quillbrook
