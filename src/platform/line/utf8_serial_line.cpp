#include "platform/line/utf8_serial_line.h"

#include <string_view>

#include "platform/screen/cp437.h"

namespace quillbrook {

namespace {

constexpr uint8_t kFirstNonAscii = 0x80;

// The continuation bytes after a lead byte, or -1 for a byte that cannot
// start a character.
int ContinuationCount(uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 1;
  if (lead >= 0xE0 && lead <= 0xEF) return 2;
  if (lead >= 0xF0 && lead <= 0xF4) return 3;
  return -1;
}

}  // namespace

Utf8KeyDecoder::Step Utf8KeyDecoder::Feed(uint8_t byte) {
  if (remaining_ > 0 && (byte & 0xC0) == 0x80) {
    codePoint_ = (codePoint_ << 6) | (byte & 0x3F);
    ++length_;
    if (--remaining_ > 0) return {};
    // An overlong form (more bytes than the code point needs) is no
    // character; surrogates and code points past the BMP have no CP437 form.
    constexpr char32_t kLeastForLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint_ < kLeastForLength[length_]) return {};
    int cp437 = UnicodeToCp437(codePoint_);
    if (cp437 >= kFirstNonAscii) return {true, static_cast<uint8_t>(cp437)};
    return {};
  }
  // Whatever was in hand is broken off by this byte.
  remaining_ = 0;
  if (byte < kFirstNonAscii) return {true, byte};
  int count = ContinuationCount(byte);
  if (count < 0) return {};
  remaining_ = count;
  length_ = 1;
  codePoint_ = byte & (0x3F >> count);
  return {};
}

void Utf8SerialLine::DecodeWaiting() {
  while (readyIn_.empty() && line_->ByteWaiting()) {
    Utf8KeyDecoder::Step step = decoder_.Feed(line_->ReceiveByte());
    if (step.hasByte) readyIn_.push_back(step.byte);
  }
}

bool Utf8SerialLine::ByteWaiting() {
  DecodeWaiting();
  return !readyIn_.empty();
}

uint8_t Utf8SerialLine::ReceiveByte() {
  DecodeWaiting();
  // Nothing decoded: the wrapped line answers with its own status.
  if (readyIn_.empty()) return line_->ReceiveByte();
  uint8_t byte = readyIn_.front();
  readyIn_.pop_front();
  return byte;
}

void Utf8SerialLine::MoveOut() {
  while (!pendingOut_.empty() && line_->CanSend()) {
    line_->SendByte(pendingOut_.front());
    pendingOut_.pop_front();
  }
}

bool Utf8SerialLine::CanSend() {
  MoveOut();
  return pendingOut_.empty() && line_->CanSend();
}

void Utf8SerialLine::SendByte(uint8_t byte) {
  if (byte < kFirstNonAscii) {
    pendingOut_.push_back(byte);
  } else {
    std::string_view utf8 = Cp437ToUtf8(byte);
    pendingOut_.insert(pendingOut_.end(), utf8.begin(), utf8.end());
  }
  MoveOut();
}

void Utf8SerialLine::FlushInput() {
  decoder_.Reset();
  readyIn_.clear();
  line_->FlushInput();
}

void Utf8SerialLine::FlushOutput() {
  pendingOut_.clear();
  line_->FlushOutput();
}

void Utf8SerialLine::DrainOutput(uint32_t maxTicks) {
  MoveOut();
  // The rest of a character goes once the line has made room for it.
  if (!pendingOut_.empty()) {
    line_->DrainOutput(maxTicks);
    MoveOut();
  }
  line_->DrainOutput(maxTicks);
}

bool Utf8SerialLine::TransmitterEmpty() {
  MoveOut();
  return pendingOut_.empty() && line_->TransmitterEmpty();
}

void Utf8SerialLine::SendPending() {
  MoveOut();
  line_->SendPending();
}

void Utf8SerialLine::SendPrinted() {
  MoveOut();
  line_->SendPrinted();
}

void Utf8SerialLine::AddToWait(WaitSet& set) {
  MoveOut();
  if (!readyIn_.empty()) set.WakeWithin(0);
  line_->AddToWait(set);
}

void Utf8SerialLine::TakeReady(const WaitSet& set) {
  line_->TakeReady(set);
  MoveOut();
}

// What a character left half sent goes first; what was decoded before the
// transfer is handed out before the raw bytes behind it.
size_t Utf8SerialLine::SendBytes(std::span<const uint8_t> bytes) {
  MoveOut();
  if (!pendingOut_.empty()) return 0;
  return line_->SendBytes(bytes);
}

size_t Utf8SerialLine::ReceiveBytes(std::span<uint8_t> into) {
  size_t got = 0;
  while (got < into.size() && !readyIn_.empty()) {
    into[got++] = readyIn_.front();
    readyIn_.pop_front();
  }
  if (got > 0) return got;
  return line_->ReceiveBytes(into);
}

}  // namespace quillbrook
