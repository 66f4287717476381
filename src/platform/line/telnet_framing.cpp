#include "platform/line/telnet_framing.h"

namespace quillbrook {

namespace {

using namespace telnet;

// A door sends binary and echoes itself, without go-aheads.
bool WeAgreeToDo(uint8_t option) {
  return option == kBinary || option == kEcho || option == kSuppressGoAhead;
}

// The caller's side may send binary and leave out go-aheads; its own echo
// would double every key.
bool PeerMayDo(uint8_t option) { return option == kBinary || option == kSuppressGoAhead; }

TelnetStep Reply(uint8_t verb, uint8_t option) {
  TelnetStep step;
  step.hasReply = true;
  step.reply = {kIac, verb, option};
  return step;
}

TelnetStep DataByte(uint8_t byte) {
  TelnetStep step;
  step.hasData = true;
  step.data = byte;
  return step;
}

}  // namespace

TelnetStep TelnetInput::Feed(uint8_t byte) {
  switch (state_) {
    case State::kData:
      return Data(byte);
    case State::kCommand:
      return Command(byte);
    case State::kOption:
      state_ = State::kData;
      return Negotiate(verb_, byte);
    case State::kSub:
      if (byte == kIac) state_ = State::kSubIac;
      return {};
    case State::kSubIac:
      if (byte == kSe) {
        state_ = State::kData;
      } else if (byte == kIac) {
        state_ = State::kSub;  // FFh inside the subnegotiation
      } else {
        // A peer that never closes its subnegotiation: take this as the
        // command it looks like, so that the line does not go deaf.
        return Command(byte);
      }
      return {};
  }
  return {};
}

TelnetStep TelnetInput::Data(uint8_t byte) {
  if (byte == kIac) {
    state_ = State::kCommand;
    return {};
  }
  return DataByte(byte);
}

TelnetStep TelnetInput::Command(uint8_t byte) {
  state_ = State::kData;
  switch (byte) {
    case kIac:
      return DataByte(kIac);
    case kDo:
    case kDont:
    case kWill:
    case kWont:
      verb_ = byte;
      state_ = State::kOption;
      return {};
    case kSb:
      state_ = State::kSub;
      return {};
    default:
      return {};  // NOP, go-ahead, break, are-you-there and the like
  }
}

// Answers only what changes an option's state, so that two sides that
// each confirm the other never loop.
TelnetStep TelnetInput::Negotiate(uint8_t verb, uint8_t option) {
  switch (verb) {
    case kDo:
      if (!WeAgreeToDo(option)) return Reply(kWont, option);
      if (weWill_[option]) return {};
      weWill_[option] = true;
      return Reply(kWill, option);
    case kDont:
      if (!weWill_[option]) return {};
      weWill_[option] = false;
      return Reply(kWont, option);
    case kWill:
      if (!PeerMayDo(option)) return Reply(kDont, option);
      if (peerWill_[option]) return {};
      peerWill_[option] = true;
      return Reply(kDo, option);
    case kWont:
      if (!peerWill_[option]) return {};
      peerWill_[option] = false;
      return Reply(kDont, option);
  }
  return {};
}

int TelnetEncode(uint8_t byte, std::array<uint8_t, 2>& out) {
  out[0] = byte;
  if (byte != kIac) return 1;
  out[1] = kIac;
  return 2;
}

}  // namespace quillbrook
