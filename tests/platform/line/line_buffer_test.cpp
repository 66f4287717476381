#include "platform/line/line_buffer.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/line/line_flow.h"

namespace quillbrook {
namespace {

std::string Pieces(LineBuffer& buffer) {
  std::string out;
  while (!buffer.Empty()) {
    auto piece = buffer.FrontPiece();
    out.append(piece.begin(), piece.end());
    out.push_back('|');
    buffer.Drop(piece.size());
  }
  return out;
}

TEST(LineBuffer, HoldsNoMoreThanItsRoomAndKeepsOrderAcrossTheWrap) {
  LineBuffer buffer(4);
  for (char c : std::string("abcd")) EXPECT_TRUE(buffer.Push(c));
  EXPECT_FALSE(buffer.Push('e'));
  EXPECT_EQ(buffer.Size(), 4u);
  EXPECT_EQ(buffer.Pop(), 'a');
  EXPECT_EQ(buffer.Pop(), 'b');
  EXPECT_TRUE(buffer.Push('e'));
  EXPECT_TRUE(buffer.Push('f'));
  EXPECT_EQ(buffer.Free(), 0u);
  // The bytes lie in two pieces now: the end of the room, then its start.
  EXPECT_EQ(Pieces(buffer), "cd|ef|");
  EXPECT_TRUE(buffer.Push('g'));
  buffer.Clear();
  EXPECT_TRUE(buffer.Empty());
  EXPECT_EQ(buffer.Free(), 4u);
}

// Many bytes at once go in as they would one by one: as many as there is
// room for, across the wrap.
TEST(LineBuffer, PushAllStoresWhatFitsAcrossTheWrap) {
  auto bytes = [](const char* text) {
    return std::span(reinterpret_cast<const uint8_t*>(text), std::char_traits<char>::length(text));
  };
  LineBuffer buffer(5);
  EXPECT_EQ(buffer.PushAll(bytes("abc")), 3u);
  EXPECT_EQ(buffer.Pop(), 'a');
  EXPECT_EQ(buffer.Pop(), 'b');
  EXPECT_EQ(buffer.PushAll(bytes("defghi")), 4u);  // two to the end, two at the start
  EXPECT_EQ(buffer.PushAll(bytes("j")), 0u);
  EXPECT_EQ(Pieces(buffer), "cde|fg|");
  EXPECT_EQ(buffer.PushAll(bytes("")), 0u);
}

TEST(ReceiveFlow, StopsAtTheHighLevelAndStartsBelowTheLowOne) {
  struct Step {
    size_t held;
    bool stoppedBefore;
    bool stopped;
  };
  const Step steps[] = {
      {0, false, false},    {3999, false, false}, {4000, false, true}, {4999, true, true},
      {2000, true, true},   {500, true, true},    {499, true, false},  {2000, false, false},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(ReceiveFlowStopped(s.held, 4000, 500, s.stoppedBefore), s.stopped)
        << s.held << " held, stopped before " << s.stoppedBefore;
  }
}

}  // namespace
}  // namespace quillbrook
