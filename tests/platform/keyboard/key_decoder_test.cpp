#include "platform/keyboard/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbrook {
namespace {

struct KeyCase {
  std::string bytes;
  KeyReads reads;
  bool expire = false;  // the pause ran out after the bytes
};

KeyReads Decode(const KeyCase& c) {
  KeyDecoder decoder;
  KeyReads reads;
  for (char byte : c.bytes) decoder.Feed(static_cast<uint8_t>(byte), reads);
  if (c.expire) decoder.Expire(reads);
  return reads;
}

TEST(KeyDecoder, TerminalKeySequencesBecomePcReads) {
  const KeyCase cases[] = {
      {"a", {'a'}},
      {"\r", {13}},
      {"\x7f", {8}},                       // Backspace
      {std::string(1, '\0'), {0, 3}},      // Ctrl-@
      {"\x1bOP", {0, 59}},                 // xterm F1
      {"\x1bOS", {0, 62}},
      {"\x1b[11~", {0, 59}},               // VT220 F1
      {"\x1b[[A", {0, 59}},                // Linux console F1
      {"\x1b[[E", {0, 63}},
      {"\x1b[15~", {0, 63}},
      {"\x1b[17~", {0, 64}},
      {"\x1b[21~", {0, 68}},
      {"\x1b[23~", {0, 133}},              // F11
      {"\x1b[24~", {0, 134}},
      {"\x1b[1;2P", {0, 84}},              // Shift-F1
      {"\x1b[15;5~", {0, 98}},             // Ctrl-F5
      {"\x1b[24;3~", {0, 140}},            // Alt-F12
      {"\x1b[A", {0, 72}},
      {"\x1bOB", {0, 80}},
      {"\x1b[C", {0, 77}},
      {"\x1b[D", {0, 75}},
      {"\x1b[1;5D", {0, 115}},             // Ctrl-Left
      {"\x1b[1;3A", {0, 152}},             // Alt-Up
      {"\x1b[1;2C", {0, 77}},              // Shift-Right is Right
      {"\x1b[H", {0, 71}},
      {"\x1bOF", {0, 79}},
      {"\x1b[1~", {0, 71}},
      {"\x1b[4~", {0, 79}},
      {"\x1b[7~", {0, 71}},                // rxvt Home
      {"\x1b[2~", {0, 82}},
      {"\x1b[3~", {0, 83}},
      {"\x1b[5~", {0, 73}},
      {"\x1b[6~", {0, 81}},
      {"\x1b[5;5~", {0, 132}},             // Ctrl-PgUp
      {"\x1b[Z", {0, 15}},                 // Shift-Tab
      {"\x1b" "c", {0, 46}},               // Alt-C
      {"\x1bQ", {0, 16}},
      {"\x1bm", {0, 50}},
      {"\x1b" "1", {0, 120}},
      {"\x1b=", {0, 131}},
      {"\x1b", {27}, true},                // the Esc key alone
      {"\x1b\x1b", {27, 27}, true},
      {"\x1b[", {27, '['}, true},
      {"\x1bO", {0, 24}, true},            // Alt-O
      {"\x1b!", {27, '!'}},
      {"\x1b[99~x", {'x'}},                // unknown sequences vanish
      {"\x1b[?1;2cx", {'x'}},
      {"\x1b[4294967311~x", {'x'}},       // a number past int that would wrap to F5's 15
      {"\x1b[6666666960;Cx", {'x'}},
      {"\x1b[1\rx", {13, 'x'}},            // a broken sequence; the control byte stays
      {"\x1b[A\x1b[B", {0, 72, 0, 80}},
      {"\xc3\xa9", {0x82}},                // é in UTF-8 is CP437 82h
      {"\xe2\x94\x80", {0xC4}},
      {"\xe2\x82\xac", {}},                // the euro sign has no CP437 glyph
      {"\xc3x", {'x'}},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(Decode(c), c.reads) << ::testing::PrintToString(c.bytes);
}

TEST(KeyDecoder, PendingUntilTheSequenceEnds) {
  KeyDecoder decoder;
  KeyReads reads;
  decoder.Feed(0x1b, reads);
  decoder.Feed('[', reads);
  decoder.Feed('1', reads);
  EXPECT_TRUE(decoder.Pending());
  EXPECT_TRUE(reads.empty());
  decoder.Feed('~', reads);
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(reads, (KeyReads{0, 71}));
}

TEST(KeyDecoder, OverlongSequenceIsGivenUp) {
  KeyDecoder decoder;
  KeyReads reads;
  for (char byte : std::string("\x1b[") + std::string(40, '1') + "~z") {
    decoder.Feed(static_cast<uint8_t>(byte), reads);
  }
  ASSERT_FALSE(reads.empty());
  EXPECT_EQ(reads.back(), 'z');
  EXPECT_FALSE(decoder.Pending());
}

}  // namespace
}  // namespace quillbrook
