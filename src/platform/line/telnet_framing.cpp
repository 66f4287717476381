#include "platform/line/telnet_framing.h"

namespace quillbrook {

namespace {

using namespace telnet;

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

TelnetStep TelnetInput::Negotiate(uint8_t verb, uint8_t option) {
  std::optional<TelnetCommand> answer = options_.Received(verb, option);
  if (!answer) return {};
  return Reply(answer->verb, answer->option);
}

int TelnetEncode(uint8_t byte, std::array<uint8_t, 2>& out) {
  out[0] = byte;
  if (byte != kIac) return 1;
  out[1] = kIac;
  return 2;
}

}  // namespace quillbrook
