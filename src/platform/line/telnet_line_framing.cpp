#include "platform/line/telnet_line_framing.h"

#include <array>
#include <optional>
#include <utility>

namespace quillbrook {

size_t TelnetLineFraming::Frame(std::span<const uint8_t> data, LineBuffer& output) {
  size_t taken = 0;
  for (; taken < data.size(); ++taken) {
    std::array<uint8_t, 2> wire{};
    int count = TelnetEncode(data[taken], wire);
    if (output.Free() < static_cast<size_t>(count)) break;
    for (int i = 0; i < count; ++i) output.Push(wire[i]);
  }
  return taken;
}

// An answer that finds no room is dropped rather than let grow the output;
// the caller's client asks again or does without.
void TelnetLineFraming::Received(std::span<const uint8_t> wire, LineBuffer& input,
                                 LineBuffer& output) {
  for (uint8_t byte : wire) {
    TelnetStep step = input_.Feed(byte);
    if (step.hasReply && output.Free() >= step.reply.size()) {
      for (uint8_t reply : step.reply) output.Push(reply);
    }
    if (step.hasData) input.Push(step.data);
  }
}

// Tracks whether the wire stands after a lone IAC, so that a flush of the
// output never leaves the caller's client waiting for a command byte.
void TelnetLineFraming::Wrote(std::span<const uint8_t> wire) {
  for (uint8_t byte : wire) wireAfterIac_ = byte == telnet::kIac && !wireAfterIac_;
}

// The IAC on the wire gets its partner: the caller sees one FFh, and the
// next command is read as a command.
void TelnetLineFraming::OutputFlushed(LineBuffer& output) {
  if (wireAfterIac_) output.Push(telnet::kIac);
}

void TelnetLineFraming::Opened(LineBuffer& output) {
  using namespace telnet;
  const std::pair<TelnetSide, uint8_t> offers[] = {{TelnetSide::kDoor, kEcho},
                                                   {TelnetSide::kDoor, kSuppressGoAhead},
                                                   {TelnetSide::kDoor, kBinary},
                                                   {TelnetSide::kClient, kBinary}};
  for (auto [side, option] : offers) {
    if (output.Free() < 3) return;
    std::optional<TelnetCommand> request = input_.Options().AskOn(side, option);
    if (!request) continue;
    for (uint8_t byte : {kIac, request->verb, request->option}) output.Push(byte);
  }
}

}  // namespace quillbrook
