#pragma once
// Telnet framing of an inherited telnet connection. Input: the commands
// (IAC sequences, option negotiation, subnegotiation) are taken out and
// answered (telnet_options.h), and IAC IAC is the data byte FFh; read as keys, the CR NUL or
// CR LF of an Enter key is one CR. Output: FFh is doubled. The input side is
// a pair of state machines fed one byte at a time; they do no I/O.
#include <array>
#include <cstdint>

#include "platform/line/telnet_options.h"

namespace quillbrook {

// What one input byte gives: at most one data byte and at most one
// three-byte answer to send back.
struct TelnetStep {
  bool hasData = false;
  uint8_t data = 0;
  bool hasReply = false;
  std::array<uint8_t, 3> reply{};
};

class TelnetInput {
 public:
  TelnetStep Feed(uint8_t byte);
  // The options as negotiated so far; the door's own requests go through
  // here, so that the answers to them are known for what they are.
  TelnetOptions& Options() { return options_; }
  const TelnetOptions& Options() const { return options_; }

 private:
  enum class State { kData, kCommand, kOption, kSub, kSubIac };

  TelnetStep Data(uint8_t byte);
  TelnetStep Command(uint8_t byte);
  TelnetStep Negotiate(uint8_t verb, uint8_t option);

  State state_ = State::kData;
  uint8_t verb_ = 0;  // the DO, DONT, WILL or WONT waiting for its option
  TelnetOptions options_;
};

// A telnet client sends Enter as CR NUL or CR LF; as a key it is one CR.
// Fed the data bytes that are read as keys; the bytes that a file
// transfer relays are no keys, and pass as sent.
class TelnetEnterKey {
 public:
  // True for the NUL or LF right after a CR taken as a key.
  bool IsEnterTail(uint8_t byte) const { return afterCr_ && (byte == 0 || byte == '\n'); }
  // A byte taken as a key, or dropped as the tail.
  void Took(uint8_t byte) { afterCr_ = byte == '\r'; }
  // Bytes that went elsewhere: the next byte is no tail.
  void Forget() { afterCr_ = false; }

 private:
  bool afterCr_ = false;
};

// Appends the bytes that carry one data byte on the connection; returns
// how many (1, or 2 for FFh).
int TelnetEncode(uint8_t byte, std::array<uint8_t, 2>& out);

}  // namespace quillbrook
