#pragma once
// Telnet option negotiation by the Q method of RFC 1143. Each side of each
// option is off, on, or asked for and not answered yet; only a change of
// state is answered, and nothing is asked for that is in force or asked
// for already, so the two ends never loop and nothing agreed is sent again.
// The door only ever asks to turn options on, so the method's states of a
// pending switch-off (and its queue) never arise. A pure state machine: it
// says what to send and sends nothing.
#include <array>
#include <cstdint>
#include <optional>

namespace quillbrook {

namespace telnet {
constexpr uint8_t kIac = 255;
constexpr uint8_t kDont = 254;
constexpr uint8_t kDo = 253;
constexpr uint8_t kWont = 252;
constexpr uint8_t kWill = 251;
constexpr uint8_t kSb = 250;
constexpr uint8_t kSe = 240;
constexpr uint8_t kBinary = 0;
constexpr uint8_t kEcho = 1;
constexpr uint8_t kSuppressGoAhead = 3;
}  // namespace telnet

// The three bytes IAC, verb, option on the wire: WILL, WONT, DO or DONT.
struct TelnetCommand {
  uint8_t verb = 0;
  uint8_t option = 0;
  bool operator==(const TelnetCommand&) const = default;
};

// Who performs an option: the door (it says WILL and WONT, the client DO
// and DONT) or the caller's client (the other way round).
enum class TelnetSide { kDoor, kClient };

class TelnetOptions {
 public:
  // The request that the option be on at that side; nothing when it is on,
  // or asked for and not answered yet.
  std::optional<TelnetCommand> AskOn(TelnetSide side, uint8_t option);
  // A WILL, WONT, DO or DONT from the client, and the answer it needs.
  std::optional<TelnetCommand> Received(uint8_t verb, uint8_t option);

  bool IsOn(TelnetSide side, uint8_t option) const { return States(side)[option] == State::kOn; }
  // Some request of the door's has no answer yet.
  bool Asking() const { return asking_ > 0; }

 private:
  enum class State : uint8_t { kOff, kOn, kAsked };
  using Table = std::array<State, 256>;

  Table& States(TelnetSide side) { return side == TelnetSide::kDoor ? door_ : client_; }
  const Table& States(TelnetSide side) const { return side == TelnetSide::kDoor ? door_ : client_; }
  std::optional<TelnetCommand> On(TelnetSide side, uint8_t option);
  std::optional<TelnetCommand> Off(TelnetSide side, uint8_t option);

  Table door_{};
  Table client_{};
  int asking_ = 0;
};

}  // namespace quillbrook
