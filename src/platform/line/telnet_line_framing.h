#pragma once
// Telnet framing on the caller's line (telnet:N): the commands are taken
// out of the input and answered, FFh is doubled on output, and the NUL or
// LF of a telnet client's Enter key is no key of its own.
#include "platform/line/line_framing.h"
#include "platform/line/telnet_framing.h"

namespace quillbrook {

class TelnetLineFraming : public LineFraming {
 public:
  size_t MostPerByte() const override { return 2; }
  size_t Frame(std::span<const uint8_t> data, LineBuffer& output) override;
  void Received(std::span<const uint8_t> wire, LineBuffer& input, LineBuffer& output) override;
  void Wrote(std::span<const uint8_t> wire) override;
  void OutputFlushed(LineBuffer& output) override;
  // The offers of a BBS's telnet server: the door will echo and suppress
  // go-ahead, and binary both ways, for character mode with 8-bit text.
  void Opened(LineBuffer& output) override;
  bool AwaitsAnswers() const override { return input_.Options().Asking(); }

  bool EndsKeyBefore(uint8_t byte) const override { return enterKey_.IsEnterTail(byte); }
  void TookKey(uint8_t byte) override { enterKey_.Took(byte); }
  void Relayed() override { enterKey_.Forget(); }

 private:
  TelnetInput input_;
  TelnetEnterKey enterKey_;
  bool wireAfterIac_ = false;  // the last byte written was a lone IAC
};

}  // namespace quillbrook
