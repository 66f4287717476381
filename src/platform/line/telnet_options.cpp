#include "platform/line/telnet_options.h"

namespace quillbrook {

namespace {

using namespace telnet;

// What the door lets each side do: it sends binary and echoes itself,
// without go-aheads; the client may send binary and leave out go-aheads,
// but its own echo would double every key.
bool Agrees(TelnetSide side, uint8_t option) {
  if (option == kBinary || option == kSuppressGoAhead) return true;
  return side == TelnetSide::kDoor && option == kEcho;
}

// The door speaks of its own side with WILL and WONT, of the client's with
// DO and DONT.
enum class OptionState : uint8_t { kOff, kOn };

TelnetCommand Say(TelnetSide side, OptionState state, uint8_t option) {
  const bool on = state == OptionState::kOn;
  if (side == TelnetSide::kDoor) return {on ? kWill : kWont, option};
  return {on ? kDo : kDont, option};
}

}  // namespace

std::optional<TelnetCommand> TelnetOptions::AskOn(TelnetSide side, uint8_t option) {
  State& state = States(side)[option];
  if (state != State::kOff) return std::nullopt;
  state = State::kAsked;
  ++asking_;
  return Say(side, OptionState::kOn, option);
}

std::optional<TelnetCommand> TelnetOptions::Received(uint8_t verb, uint8_t option) {
  switch (verb) {
    case kWill: return On(TelnetSide::kClient, option);
    case kWont: return Off(TelnetSide::kClient, option);
    case kDo: return On(TelnetSide::kDoor, option);
    case kDont: return Off(TelnetSide::kDoor, option);
  }
  return std::nullopt;
}

// The client offers an option (WILL) or asks for one (DO), or answers the
// door's request with yes.
std::optional<TelnetCommand> TelnetOptions::On(TelnetSide side, uint8_t option) {
  State& state = States(side)[option];
  switch (state) {
    case State::kOn:
      return std::nullopt;  // in force: an answer would start a loop
    case State::kAsked:
      state = State::kOn;
      --asking_;
      return std::nullopt;  // the answer to the door's own request
    case State::kOff:
      if (!Agrees(side, option)) return Say(side, OptionState::kOff, option);
      state = State::kOn;
      return Say(side, OptionState::kOn, option);
  }
  return std::nullopt;
}

// The client turns an option off, refuses it, or answers the door's
// request with no; the door does not ask again.
std::optional<TelnetCommand> TelnetOptions::Off(TelnetSide side, uint8_t option) {
  State& state = States(side)[option];
  switch (state) {
    case State::kOff:
      return std::nullopt;
    case State::kAsked:
      state = State::kOff;
      --asking_;
      return std::nullopt;
    case State::kOn:
      state = State::kOff;
      return Say(side, OptionState::kOff, option);
  }
  return std::nullopt;
}

}  // namespace quillbrook
