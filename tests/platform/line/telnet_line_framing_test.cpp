// Telnet framing between the line's buffers and the wire, fed by hand: what
// goes into the buffers when they are nearly full, and what the wire needs
// after the output was thrown away.
#include "platform/line/telnet_line_framing.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbrook {
namespace {

using namespace std::string_literals;

std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string Held(LineBuffer& buffer) {
  std::string held;
  while (!buffer.Empty()) held.push_back(static_cast<char>(buffer.Pop()));
  return held;
}

// A doubled FFh goes into the buffer whole or not at all: half of it on
// the wire would make the caller's client read the next byte as a command.
TEST(TelnetLineFraming, ADoubledFfIsNeverSplitByAFullBuffer) {
  TelnetLineFraming framing;
  LineBuffer output(4);
  EXPECT_EQ(framing.Frame(Bytes("a\xFF" "b\xFF"s), output), 3u);
  EXPECT_EQ(output.Free(), 0u);
  LineBuffer oneFree(1);
  EXPECT_EQ(framing.Frame(Bytes("\xFF"s), oneFree), 0u);
  EXPECT_TRUE(oneFree.Empty());
  EXPECT_EQ(Held(output), "a\xFF\xFF" "b"s);
}

TEST(TelnetLineFraming, AFlushAfterALoneIacOnTheWireSendsItsPartner) {
  struct Case {
    const char* what;
    std::vector<std::string> writes;
    std::string afterFlush;
  } cases[] = {
      {"the first of a pair went out", {"x\xFF"s}, "\xFF"s},
      {"the whole pair went out", {"\xFF\xFF" "y"s}, ""},
      {"the pair went out in two writes", {"\xFF"s, "\xFF"s}, ""},
      {"a pair and the first of the next", {"\xFF\xFF\xFF"s}, "\xFF"s},
      {"nothing went out", {}, ""},
  };
  for (const Case& c : cases) {
    TelnetLineFraming framing;
    for (const std::string& write : c.writes) framing.Wrote(Bytes(write));
    LineBuffer output(8);
    framing.OutputFlushed(output);
    EXPECT_EQ(Held(output), c.afterFlush) << c.what;
  }
}

// An answer that finds no room in the output is dropped whole; the data
// around it still reaches the input.
TEST(TelnetLineFraming, AnAnswerWithoutRoomIsDroppedAndTheDataKept) {
  for (size_t room : {2u, 3u}) {
    TelnetLineFraming framing;
    LineBuffer input(8), output(room);
    framing.Received(Bytes("a\xFF\xFD\x01" "b"s), input, output);
    EXPECT_EQ(Held(input), "ab");
    EXPECT_EQ(Held(output), room < 3 ? "" : "\xFF\xFB\x01"s) << room;
  }
}

}  // namespace
}  // namespace quillbrook
