/*
 * Checks the translation between the door's CP437 bytes and a caller's UTF-8 terminal, in three
 * widening circles. The key decoder is tried alone, then Utf8SerialLine over a fake line, then the
 * real Linux layer over a pty, where the ",utf8" suffix decides whether translation happens.
 * Output turns one byte into up to three, so a character may have to wait for room. Input turns
 * several bytes into at most one key, so state is kept between bytes.
 */
#include "platform/line/utf8_serial_line.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "platform/line/serial_line_layer_linux.h"
#include "platform/screen/cp437.h"
#include "support/fake_clock.h"
#include "support/fake_environment.h"
#include "support/fake_serial_line.h"
#include "support/line_io.h"
#include "support/pty_pair.h"

namespace quillbrook {
namespace {

using namespace std::string_literals;

// What the caller's UTF-8 terminal should receive for CP437 bytes.
std::string AsUtf8(const std::string& cp437) {
  std::string utf8;
  for (char c : cp437) {
    auto byte = static_cast<uint8_t>(c);
    // Bytes below 80h bypass the table so that control codes stay controls: 1Bh goes out as 1Bh,
    // while C4h becomes E2 94 80.
    utf8 += byte < 0x80 ? std::string(1, c) : std::string(Cp437ToUtf8(byte));
  }
  return utf8;
}

// Nothing is flushed at the end, so a sequence left unfinished adds no byte to the result.
std::string Decoded(const std::string& typed) {
  Utf8KeyDecoder decoder;
  std::string out;
  for (char c : typed) {
    Utf8KeyDecoder::Step step = decoder.Feed(static_cast<uint8_t>(c));
    if (step.hasByte) out.push_back(static_cast<char>(step.byte));
  }
  return out;
}

TEST(Utf8KeyDecoder, TypedCharactersBecomeTheirCp437Bytes) {
  struct Case {
    const char* what;
    std::string typed;
    std::string arrives;
  };
  // A decoder that merely joined the bits of the overlong forms would yield 69h (the letter i) for
  // C1 A9 and e acute for the other two; all three must vanish. In a broken sequence only the
  // unfinished part is lost: after C3 the letter a is still delivered.
  const Case cases[] = {
      {"plain text and an escape sequence pass", "ab\x1b[A\r"s, "ab\x1b[A\r"s},
      {"e acute", "\xC3\xA9"s, "\x82"s},
      {"box piece, three bytes", "\xE2\x94\x80"s, "\xC4"s},
      {"no CP437 form: the euro sign", "a\xE2\x82\xAC" "b"s, "ab"s},
      {"CP437 form below 80h: the smiley is no Ctrl-A", "\xE2\x98\xBA"s, ""s},
      {"four-byte character", "\xF0\x9F\x98\x80x"s, "x"s},
      {"overlong forms", "\xC1\xA9\xE0\x83\xA9\xF0\x80\x83\xA9"s, ""s},
      {"a broken sequence gives up at the next byte", "\xC3" "a\xE2\x94" "b"s, "ab"s},
      {"a lone continuation byte", "\x80\xA9z"s, "z"s},
      {"a CP437 byte typed raw is no UTF-8", "\x82\xFF"s, ""s},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decoded(c.typed), c.arrives) << c.what;
  }
}

TEST(Utf8SerialLine, EveryCp437ByteGoesOutAsItsUtf8Form) {
  auto fake = std::make_unique<testing::FakeSerialLine>();
  // Taken before the move, because the wrapper owns the fake from then on and the test still needs
  // to look inside it.
  testing::FakeSerialLine& inner = *fake;
  Utf8SerialLine line(std::move(fake));
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  for (char c : all) {
    ASSERT_TRUE(line.CanSend());
    line.SendByte(static_cast<uint8_t>(c));
  }
  // Both sides use the same conversion table, so this proves that every byte is carried through
  // it, not that the table's entries are right.
  EXPECT_EQ(inner.sent, AsUtf8(all));
  EXPECT_EQ(inner.sent.substr(0, 128), all.substr(0, 128));  // control codes stay controls
}

TEST(Utf8SerialLine, CharacterThatFindsTheLineFullGoesOnceThereIsRoom) {
  auto fake = std::make_unique<testing::FakeSerialLine>();
  testing::FakeSerialLine& inner = *fake;
  Utf8SerialLine line(std::move(fake));
  line.SendByte(0xC4);
  inner.RefuseSendFor(2);
  line.SendByte(0xC4);  // the first byte goes in the middle of the refusals
  EXPECT_EQ(inner.sent, "\xE2\x94\x80"s);
  // The second character is accepted but still held, so the line must not claim to be empty; a
  // caller trusting that could close too early and lose it.
  EXPECT_FALSE(line.TransmitterEmpty());
  // By the time this answers true the held character has gone out whole, which keeps it ahead of
  // whatever is sent next.
  EXPECT_TRUE(line.CanSend());
  EXPECT_EQ(inner.sent, "\xE2\x94\x80\xE2\x94\x80"s);
  inner.QueueIncoming("\xC3");
  EXPECT_FALSE(line.ByteWaiting());  // half a character is no key yet
  inner.QueueIncoming("\xA9");
  ASSERT_TRUE(line.ByteWaiting());
  EXPECT_EQ(line.ReceiveByte(), 0x82);
  EXPECT_FALSE(line.ByteWaiting());
}

// The layer opens a pty with and without ",utf8": the caller's end sees the
// bytes translated only with it.
TEST(Utf8SerialLine, LayerTranslatesOnlyALineMarkedUtf8) {
  // Each round has its own pty and layer, so nothing carries over from the raw line to the
  // translated one.
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8);
    testing::ObservedPty pty;
    testing::FakeEnvironment environment;
    environment.values["QUILLBROOK_COM1"] = pty.slaveName + (utf8 ? ",utf8" : "");
    testing::FakeClock clock;
    LinuxSerialLineLayer layer(environment, clock);
    auto line = layer.OpenPort(0, 5000, 5000);
    ASSERT_TRUE(line);
    for (uint8_t byte : {uint8_t{'|'}, uint8_t{0xC4}, uint8_t{0xB3}, uint8_t{0x1B}}) line->SendByte(byte);
    line->DrainOutput(18);
    std::string received;
    char buffer[64];
    pollfd p{pty.master, POLLIN, 0};
    // Ends once the expected count is in, or after a second of silence, so missing output fails
    // the comparison instead of hanging.
    while (poll(&p, 1, 1000) > 0) {
      ssize_t got = read(pty.master, buffer, sizeof buffer);
      if (got <= 0) break;
      received.append(buffer, static_cast<size_t>(got));
      // The four bytes sent take 1 + 3 + 3 + 1 = 8 bytes in UTF-8 and stay 4 when raw.
      if (received.size() >= (utf8 ? 8u : 4u)) break;
    }
    EXPECT_EQ(received, utf8 ? "|\xE2\x94\x80\xE2\x94\x82\x1B"s : "|\xC4\xB3\x1B"s);
    // The same two bytes are one key, 82h, on the marked line and two separate keys on the raw
    // one.
    ASSERT_EQ(write(pty.master, "\xC3\xA9", 2), 2);
    std::string keys;
    // The tries are bounded, so a key that never arrives fails the comparison below.
    for (int tries = 0; tries < 100 && keys.size() < (utf8 ? 1u : 2u); ++tries) {
      line_test::WaitOn(*line, 20);
      while (line->ByteWaiting()) keys.push_back(static_cast<char>(line->ReceiveByte()));
    }
    EXPECT_EQ(keys, utf8 ? "\x82"s : "\xC3\xA9"s);
  }
}

}  // namespace
}  // namespace quillbrook
