#pragma once
// Turns what a terminal sends for its keys into the reads of a PC keyboard:
// a character is itself, an extended key is 0 followed by its BIOS scan code.
// Knows the xterm, VT220 and Linux console forms of the function, cursor and
// editing keys, xterm's Shift, Ctrl and Alt forms of them, Alt with a letter
// or digit as ESC before it, and UTF-8 characters that CP437 has.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillbrook {

using KeyReads = std::vector<uint8_t>;

class KeyDecoder {
 public:
  // One byte from the terminal; the reads of any key it completes are added.
  void Feed(uint8_t byte, KeyReads& out);
  // Nothing followed within the pause: a lone ESC is the Esc key.
  void Expire(KeyReads& out);
  // An ESC sequence or a UTF-8 character is begun but not finished.
  bool Pending() const { return length_ > 0 || utf8Remaining_ > 0; }
  void Reset();

 private:
  static constexpr size_t kMaxSequence = 16;

  void FeedPlain(uint8_t byte, KeyReads& out);
  void FeedUtf8(uint8_t byte, KeyReads& out);
  void FeedEscape(uint8_t byte, KeyReads& out);
  // The sequence in pending_ ends with its final byte.
  void FinishCsi(KeyReads& out);
  void FinishSs3(uint8_t final, KeyReads& out);

  std::array<uint8_t, kMaxSequence> pending_{};  // from the ESC on
  size_t length_ = 0;
  char32_t utf8Code_ = 0;
  int utf8Remaining_ = 0;
};

}  // namespace quillbrook
