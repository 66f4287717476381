/*
 * Checks the bytes that pass between a door and its monitors, without sockets. MessageParser takes
 * one byte at a time and answers with a result; it has to see a greeting before messages, and
 * which types and lengths it accepts depends on the direction. The status, identity and screen
 * payloads are encoded and decoded again, then damaged one property at a time to show what the
 * decoders refuse.
 */
#include "platform/monitor/monitor_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/screen/speaker.h"

namespace quillbrook {
namespace {

namespace wire = monitor_wire;
using Result = wire::MessageParser::Result;

// Four magic bytes, one version byte and one detail byte: the purpose when a monitor greets, the
// node digit when the door does.
std::string Greeting(uint8_t version, char detail) {
  return std::string("QBMN") + static_cast<char>(version) + detail;
}

std::string Frame(char type, const std::string& payload) {
  std::string out;
  wire::AppendMessage(out, static_cast<uint8_t>(type), payload);
  return out;
}

struct ParseCase {
  const char* name;
  wire::Direction direction;
  std::string bytes;
  // The result of each byte that is not kMore, in order, up to the first failure.
  std::vector<Result> results;
};

TEST(MonitorParser, TableOfBytesInResultsOut) {
  const auto toDoor = wire::Direction::kMonitorToDoor;
  const auto toMonitor = wire::Direction::kDoorToMonitor;
  // Strings holding a zero byte are built with an explicit length, since a plain literal would end
  // there. "QBMX\x01" is split from "A" because \x01A would be read as a single escape.
  const ParseCase cases[] = {
      {"greeting then keys", toDoor, Greeting(1, 'A') + Frame('K', "x") + Frame('K', std::string("\0\x48", 2)),
       {Result::kGreeting, Result::kMessage, Result::kMessage}},
      {"another version is still a greeting", toDoor, Greeting(9, 'A'), {Result::kGreeting}},
      {"wrong magic fails at its first byte", toDoor, "QBMX\x01" "A", {Result::kBadGreeting}},
      {"a stranger's bytes", toDoor, "GET / HTTP/1.0", {Result::kBadGreeting}},
      {"a key longer than one key", toDoor, Greeting(1, 'A') + Frame('K', "abc"),
       {Result::kGreeting, Result::kMalformed}},
      {"a type the monitor never sends", toDoor, Greeting(1, 'A') + Frame('S', "x"),
       {Result::kGreeting, Result::kMalformed}},
      {"a length past any screen", toMonitor, Greeting(1, '1') + "S\xff\xff",
       {Result::kGreeting, Result::kMalformed}},
      {"empty bell, then status", toMonitor, Greeting(1, '3') + Frame('B', "") + Frame('E', "\x63"),
       {Result::kGreeting, Result::kMessage, Result::kMessage}},
      {"a bell with a payload", toMonitor, Greeting(1, '3') + Frame('B', "x"),
       {Result::kGreeting, Result::kMalformed}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    wire::MessageParser parser(c.direction);
    std::vector<Result> results;
    for (char byte : c.bytes) {
      const Result result = parser.Feed(static_cast<uint8_t>(byte));
      // kMore is left out, so a wrong byte shows up as one result at the point where it was
      // noticed: QBMX fails on the X, GET on the G.
      if (result != Result::kMore) results.push_back(result);
      if (parser.Failed()) break;
    }
    EXPECT_EQ(results, c.results);
    if (parser.Failed()) {
      // A failed stream stays failed: a well-formed key after it is no key.
      for (char byte : Frame('K', "x")) EXPECT_EQ(parser.Feed(static_cast<uint8_t>(byte)), Result::kMalformed);
    }
  }
}

TEST(MonitorParser, GreetingAndMessagesCarryTheirBytes) {
  wire::MessageParser parser(wire::Direction::kDoorToMonitor);
  std::string bytes = Greeting(1, '7') + Frame('R', "refused: why");
  Result last = Result::kMore;
  for (char byte : bytes) {
    // Keeping just the last result proves that the message completes exactly on its final byte.
    last = parser.Feed(static_cast<uint8_t>(byte));
    if (last == Result::kGreeting) {
      EXPECT_EQ(parser.greeting().version, 1);
      EXPECT_EQ(parser.greeting().detail, '7');
    }
  }
  EXPECT_EQ(last, Result::kMessage);
  EXPECT_EQ(parser.message().type, 'R');
  EXPECT_EQ(parser.message().payload, "refused: why");
}

TEST(MonitorStatus, RoundTripsAndRefusesWhatIsNoStatus) {
  // The numbers are chosen to catch narrow fields: -3 needs a sign and 70000 does not fit in 16
  // bits.
  wire::NodeStatus status{4, "ANNA SYSOP-TESTER", -3, wire::Activity::kRunningProgram, 70000, "", "", true, ""};
  std::optional<wire::NodeStatus> back = wire::DecodeStatus(wire::EncodeStatus(status));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->node, 4);
  EXPECT_EQ(back->caller, "ANNA SYSOP-TESTER");
  EXPECT_EQ(back->minutesLeft, -3);
  EXPECT_EQ(back->activity, wire::Activity::kRunningProgram);
  EXPECT_EQ(back->secondsInActivity, 70000u);

  EXPECT_FALSE(wire::DecodeStatus("short"));
  std::string badActivity = wire::EncodeStatus(status);
  // Byte 3 holds the activity, and 9 is none of the known ones.
  badActivity[3] = 9;
  EXPECT_FALSE(wire::DecodeStatus(badActivity));
}

// The identity travels as its own message, so the status stays what a
// monitor of version 1 reads. A home as long as a Linux path may be fits.
TEST(MonitorIdentity, RoundTripsBoardAndHomeAndRefusesWhatIsNoIdentity) {
  // The slash counts too, so this home is exactly kMaxHomeText long, while tooLongHome below is
  // one more.
  const std::string longHome = "/" + std::string(wire::kMaxHomeText - 1, 'h');
  for (const auto& [board, home] : {std::pair<std::string, std::string>{"Anna's Board", "/srv/anna bbs"},
                                    {"", "/"}, {std::string(255, 'b'), longHome}}) {
    SCOPED_TRACE(board.size());
    wire::NodeStatus status;
    status.board = board;
    status.home = home;
    const std::string payload = wire::EncodeIdentity(status);
    // A longer payload would be refused by the parser on the monitor's side before it could be
    // decoded.
    ASSERT_LE(payload.size(), *wire::MaxPayload(wire::Direction::kDoorToMonitor, wire::kIdentity));
    wire::NodeStatus back;
    ASSERT_TRUE(wire::DecodeIdentity(payload, back));
    EXPECT_EQ(back.board, board);
    EXPECT_EQ(back.home, home);
  }
  wire::NodeStatus back;
  const std::string tooLongHome = std::string(1, '\0') + std::string(wire::kMaxHomeText + 1, 'h');
  // An empty payload lacks even the board's length byte; the second claims a board of 5 bytes and
  // has 3; the third has an empty board and a home over the limit.
  for (const std::string& bad : {std::string(), std::string("\x05" "abc"), tooLongHome}) {
    EXPECT_FALSE(wire::DecodeIdentity(bad, back)) << bad.size();
  }
}

TEST(MonitorScreen, PayloadsThatAreNoScreenAreRefused) {
  SilentSpeaker speaker;
  TextScreen door(speaker);
  const std::string good = wire::EncodeScreen(door);
  std::string rows30 = good;
  // Byte 0 is the row count.
  rows30[0] = 30;
  std::string cursorOff = good;
  // Row 26 is one past the last of 25.
  cursorOff[2] = 26;
  for (const std::string& bad : {good.substr(0, good.size() - 1), good + "x", rows30, cursorOff,
                                 std::string("\x19\x01\x01")}) {
    EXPECT_FALSE(wire::DecodeScreen(bad)) << bad.size();
  }
  // The untouched payload decodes, so the refusals above come from the damage.
  EXPECT_TRUE(wire::DecodeScreen(good));
}

}  // namespace
}  // namespace quillbrook
