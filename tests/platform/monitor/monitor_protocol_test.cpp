#include "platform/monitor/monitor_protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "monitor/monitor_client.h"
#include "platform/screen/speaker.h"

namespace quillbrook {
namespace {

namespace wire = monitor_wire;
using Result = wire::MessageParser::Result;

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
  badActivity[3] = 9;
  EXPECT_FALSE(wire::DecodeStatus(badActivity));
}

// The identity travels as its own message, so the status stays what a
// monitor of version 1 reads. A home as long as a Linux path may be fits.
TEST(MonitorIdentity, RoundTripsBoardAndHomeAndRefusesWhatIsNoIdentity) {
  const std::string longHome = "/" + std::string(wire::kMaxHomeText - 1, 'h');
  for (const auto& [board, home] : {std::pair<std::string, std::string>{"Anna's Board", "/srv/anna bbs"},
                                    {"", "/"}, {std::string(255, 'b'), longHome}}) {
    SCOPED_TRACE(board.size());
    wire::NodeStatus status;
    status.board = board;
    status.home = home;
    const std::string payload = wire::EncodeIdentity(status);
    ASSERT_LE(payload.size(), *wire::MaxPayload(wire::Direction::kDoorToMonitor, wire::kIdentity));
    wire::NodeStatus back;
    ASSERT_TRUE(wire::DecodeIdentity(payload, back));
    EXPECT_EQ(back.board, board);
    EXPECT_EQ(back.home, home);
  }
  wire::NodeStatus back;
  const std::string tooLongHome = std::string(1, '\0') + std::string(wire::kMaxHomeText + 1, 'h');
  for (const std::string& bad : {std::string(), std::string("\x05" "abc"), tooLongHome}) {
    EXPECT_FALSE(wire::DecodeIdentity(bad, back)) << bad.size();
  }
}

// A door's screen after real use: colours, a scrolled window, a status-bar
// style top, the small font and a hidden cursor.
void Write(TextScreen& screen, uint8_t attribute, const std::string& text) {
  screen.SetAttribute(attribute);
  for (char c : text) screen.WriteByte(static_cast<uint8_t>(c));
}

void Scribble(TextScreen& screen) {
  Write(screen, 0x1E, "Yellow on blue\r\n");
  Write(screen, 0x04, "red \xB0\xDB\xFE\r\n");
  screen.MoveTo(70, 5);
  Write(screen, 0x70, "here");
  screen.SetWindow(1, 3, 80, screen.Rows());
  for (int line = 0; line < 60; ++line) Write(screen, 0x8A, "line " + std::to_string(line) + "\r\n");
  screen.SetWindow(1, 1, 80, 2);
  screen.SetAttribute(0x4F);
  for (char c : std::string(80, '=')) screen.WriteByte(static_cast<uint8_t>(c));
  screen.SetCursorType(0x20, 0);
}

void ExpectSameScreen(const TextScreen& shown, const TextScreen& door) {
  ASSERT_EQ(shown.Rows(), door.Rows());
  for (int row = 1; row <= door.Rows(); ++row) {
    for (int column = 1; column <= TextScreen::kColumns; ++column) {
      ASSERT_EQ(shown.At(column, row), door.At(column, row)) << column << "," << row;
    }
  }
  EXPECT_EQ(shown.CursorScreenColumn(), door.CursorScreenColumn());
  EXPECT_EQ(shown.CursorScreenRow(), door.CursorScreenRow());
  EXPECT_EQ(shown.CursorStart(), door.CursorStart());
  EXPECT_EQ(shown.CursorEnd(), door.CursorEnd());
}

TEST(MonitorScreen, ArrivesCellForCellWithItsCursor) {
  for (int rows : {25, 50}) {
    SCOPED_TRACE(rows);
    SilentSpeaker speaker;
    TextScreen door(speaker, rows);
    Scribble(door);
    std::optional<wire::ScreenImage> image = wire::DecodeScreen(wire::EncodeScreen(door));
    ASSERT_TRUE(image);
    TextScreen shown(speaker);
    shown.SetRows(43);  // whatever the monitor showed before
    LoadScreenImage(shown, *image);
    ExpectSameScreen(shown, door);
  }
}

TEST(MonitorScreen, PayloadsThatAreNoScreenAreRefused) {
  SilentSpeaker speaker;
  TextScreen door(speaker);
  const std::string good = wire::EncodeScreen(door);
  std::string rows30 = good;
  rows30[0] = 30;
  std::string cursorOff = good;
  cursorOff[2] = 26;
  for (const std::string& bad : {good.substr(0, good.size() - 1), good + "x", rows30, cursorOff,
                                 std::string("\x19\x01\x01")}) {
    EXPECT_FALSE(wire::DecodeScreen(bad)) << bad.size();
  }
  EXPECT_TRUE(wire::DecodeScreen(good));
}

}  // namespace
}  // namespace quillbrook
