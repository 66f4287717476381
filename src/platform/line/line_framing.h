#pragma once
// How the caller's bytes are framed on the wire, between the descriptors
// and the line's buffers. This one is 8-bit clean: every byte stands for
// itself both ways. Telnet framing (telnet_line_framing.h) is a layer of
// this kind on a socket or descriptor.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/line/line_buffer.h"

namespace quillbrook {

class LineFraming {
 public:
  virtual ~LineFraming() = default;

  // The most bytes one data byte takes on the wire.
  virtual size_t MostPerByte() const { return 1; }
  // Puts the wire bytes of as many data bytes as fit whole into output;
  // the count of data bytes taken.
  virtual size_t Frame(std::span<const uint8_t> data, LineBuffer& output) { return output.PushAll(data); }
  // Bytes read from the wire, no more than input has room for: the data
  // goes to input, an answer the wire asks for to output.
  virtual void Received(std::span<const uint8_t> wire, LineBuffer& input, LineBuffer&) {
    for (uint8_t byte : wire) input.Push(byte);
  }
  // Bytes that went out on the wire.
  virtual void Wrote(std::span<const uint8_t>) {}
  // What the wire still needs once the output buffer was thrown away.
  virtual void OutputFlushed(LineBuffer&) {}
  // What opens a call on the wire (telnet's offers), into the empty output,
  // and whether answers to it are still to come.
  virtual void Opened(LineBuffer&) {}
  virtual bool AwaitsAnswers() const { return false; }

  // Keys: a byte that only ends the key before it (is no key of its own),
  // a byte taken as a key or dropped as such an end, and bytes that went
  // to a relay rather than to the keys.
  virtual bool EndsKeyBefore(uint8_t) const { return false; }
  virtual void TookKey(uint8_t) {}
  virtual void Relayed() {}
};

}  // namespace quillbrook
