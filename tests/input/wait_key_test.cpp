#include "input/wait_key.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "output/door_printer.h"
#include "output/ending_texts.h"
#include "output/output_path.h"
#include "platform/line/line_name.h"
#include "platform/line/line_open.h"
#include "platform/system/clock_linux.h"
#include "platform/system/program_end.h"
#include "support/door_fixture.h"
#include "support/end_signals_installed.h"
#include "support/tcp_connection.h"

namespace quillbrook {
namespace {

class WaitKeyTest : public ::testing::Test {
 protected:
  void Remote() { line = &fx.MakeCallRemote(); }
  testing::DoorFixture fx;
  Door& door = fx.door;
  testing::FakeSerialLine* line = nullptr;
};

TEST_F(WaitKeyTest, CallersEscapeSequencesBecomeTheLocalCursorKeys) {
  struct Case {
    std::string sent;
    std::vector<int> keys;
  } cases[] = {
      {"\x1b[A", {200}}, {"\x1b[a", {200}}, {"\x1b[B\x1b[C\x1b[D", {208, 205, 203}},
      {"\x1b[H\x1b[K", {199, 207}}, {"\x1b", {27}}, {"\x1bx", {'x'}},
      {"\x1b[5", {'5'}}, {std::string("\0q", 2), {'q'}}, {"\x1b\x1b[A", {27, '[', 'A'}},
  };
  Remote();
  for (const Case& c : cases) {
    line->QueueIncoming(c.sent);
    for (int key : c.keys) {
      EXPECT_EQ(WaitKey(door), key) << c.sent.substr(1);
      EXPECT_TRUE(door.flags.keyFromRemote);
    }
    EXPECT_TRUE(line->incoming.empty());
  }
}

// The bytes after a caller's ESC may come apart: the door sleeps for them in
// the one wait, which an end signal or a lost carrier ends as any wait does.
TEST(WaitKeyAfterEscape, TheRestIsWaitedForAsleep) {
  struct Case {
    const char* name;
    std::function<void(testing::FakeSerialLine&)> inTheWait;  // empty: nothing comes
    int key;       // -1: the call ends instead
    int exitCode;
  } cases[] = {
      {"nothing comes", {}, 27, -1},
      {"the rest of a cursor key", [](testing::FakeSerialLine& l) { l.QueueIncoming("[A"); }, 200, -1},
      {"another key", [](testing::FakeSerialLine& l) { l.QueueIncoming("x"); }, 'x', -1},
      {"SIGTERM", [](testing::FakeSerialLine&) { raise(SIGTERM); }, -1, 0},
      {"the carrier lost", [](testing::FakeSerialLine& l) { l.DropCarrier(); }, -1, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::DoorFixture fx;
    testing::EndSignalsInstalled handlers;
    testing::FakeSerialLine& line = fx.MakeCallRemote();
    line.QueueIncoming("\x1b");
    fx.clock.onWait = [&](WaitSet&) {
      if (!c.inTheWait) return false;
      c.inTheWait(line);
      return true;
    };
    int key = -1, exitCode = -1;
    try {
      WithEndingShown(fx.door, [&] { key = WaitKey(fx.door); });
    } catch (const ProgramEnd& end) {
      exitCode = end.exitCode;
    }
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(exitCode, c.exitCode);
    // One wait, long enough for a slow link's next byte.
    ASSERT_EQ(fx.clock.waits.size(), 1u);
    EXPECT_GE(fx.clock.waits[0], 50);
    EXPECT_TRUE(fx.clock.sleeps.empty());
  }
}

// A cursor key whose ESC comes in a TCP segment of its own, 20 ms before
// the rest, is the cursor key still; a key after a lone ESC is that key.
TEST(WaitKeyAfterEscape, ACursorKeySplitAcrossSegmentsOnARealSocket) {
  testing::TcpConnection tcp;
  ASSERT_TRUE(tcp.Connected());
  const int on = 1;
  setsockopt(tcp.caller, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  testing::DoorFixture fx;
  LinuxClock clock;
  Door door(Platform{fx.files, clock, fx.environment, fx.console, fx.keyboard, fx.launcher, fx.lines, fx.sysop});
  door.port = OpenLine(*ParseLineName("fd:" + std::to_string(tcp.bbs)), 5000, 5000, false, clock);
  tcp.bbs = -1;  // the line closes it
  ASSERT_TRUE(door.port);
  door.flags.localMode = false;
  door.flags.carrierWatch = true;
  door.flags.timeLimitOn = false;
  struct Case {
    std::string first, rest;
    int key;
  } cases[] = {{"\x1b", "[A", 200}, {"\x1b", "[b", 208}, {"\x1b", "y", 'y'}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    std::thread caller([&] {
      ASSERT_EQ(write(tcp.caller, c.first.data(), c.first.size()), ssize_t(c.first.size()));
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ASSERT_EQ(write(tcp.caller, c.rest.data(), c.rest.size()), ssize_t(c.rest.size()));
    });
    EXPECT_EQ(WaitKey(door), c.key);
    caller.join();
  }
}

// What already waits is taken without blocking: a key, a whole cursor
// sequence, a flood of NUL bytes in front of a key.
TEST_F(WaitKeyTest, WaitingBytesAreTakenWithoutAWait) {
  struct Case {
    const char* name;
    std::string sent;
    int key;
  } cases[] = {
      {"a key", "x", 'x'},
      {"a cursor key", "\x1b[A", 200},
      {"4000 NUL bytes, then a key", std::string(4000, '\0') + "y", 'y'},
  };
  Remote();
  for (const Case& c : cases) {
    fx.clock.waits.clear();
    fx.clock.sleeps.clear();
    line->QueueIncoming(c.sent);
    EXPECT_EQ(WaitKey(door), c.key) << c.name;
    EXPECT_TRUE(fx.clock.waits.empty()) << c.name << ": " << fx.clock.waits.size();
    EXPECT_TRUE(fx.clock.sleeps.empty()) << c.name << ": " << fx.clock.sleeps.size();
    EXPECT_TRUE(line->incoming.empty()) << c.name;
  }
}

// With nothing arriving the wait blocks until the next watch is due (the
// inactivity warning, then its end), not in fixed slices.
TEST_F(WaitKeyTest, AQuietWaitWakesOnlyForItsWatches) {
  Remote();
  door.flags.timeLimitOn = false;
  EXPECT_THROW(WithEndingShown(door, [&] { WaitKey(door); }), ProgramEnd);
  ASSERT_EQ(fx.clock.waits.size(), 2u);
  EXPECT_NEAR(fx.clock.waits[0], kInactivityWarning * 1000, 100);
  EXPECT_NEAR(fx.clock.waits[1], (kInactivityLimit - kInactivityWarning) * 1000, 100);
}

TEST_F(WaitKeyTest, LocalKeysComeFirstAndAreNotDecoded) {
  Remote();
  line->QueueIncoming("r");
  fx.keyboard.keys = {27, 'L', 0, 46};  // Esc, a letter, Alt-C
  EXPECT_EQ(WaitKey(door), 27);
  EXPECT_FALSE(door.flags.keyFromRemote);
  EXPECT_EQ(WaitKey(door), 'L');
  EXPECT_EQ(WaitKey(door), 174);
  EXPECT_EQ(WaitKey(door), 'r');
  EXPECT_TRUE(door.flags.keyFromRemote);
  EXPECT_EQ(fx.sysop.offered, (std::vector<uint8_t>{27, 'L', 174}));
}

TEST_F(WaitKeyTest, HotKeyIsSwallowedAndTheNextKeyDelivered) {
  fx.sysop.hotKeys = {187};
  fx.keyboard.keys = {0, 59, 'k'};  // F1, then k
  EXPECT_EQ(WaitKey(door), 'k');
}

TEST_F(WaitKeyTest, EveryPassBringsTheSysopsBarUpToDate) {
  int passes = 0;
  fx.keyboard.onKeyWaiting = [&] {
    if (++passes == 3) fx.keyboard.keys = {'k'};
  };
  EXPECT_EQ(WaitKey(door), 'k');
  EXPECT_EQ(fx.sysop.refreshes, 3);
}

TEST_F(WaitKeyTest, LineErrorEmptiesTheLineButDeliversTheByte) {
  Remote();
  line->QueueIncoming("ab");
  line->receiveStatus = 0x0400;
  EXPECT_EQ(WaitKey(door), 'a');
  EXPECT_TRUE(line->incoming.empty());
}

TEST_F(WaitKeyTest, LocalModeNeverAsksTheLine) {
  Remote();
  door.flags.localMode = true;
  door.flags.carrierWatch = false;
  line->QueueIncoming("x");
  line->DropCarrier();
  fx.keyboard.keys = {'k'};
  EXPECT_EQ(WaitKey(door), 'k');
  EXPECT_EQ(line->incoming.size(), 1u);
  EXPECT_EQ(line->carrierChecks, 0);
}

TEST_F(WaitKeyTest, LostCarrierEndsTheWaitWithNinetyNine) {
  Remote();
  line->DropCarrier();
  try {
    WithEndingShown(door, [&] { WaitKey(door); });
    FAIL() << "the wait went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 99);
  }
  EXPECT_EQ(fx.console.plain, "No carrier..., Exiting with error level 99.\r\n");
}

TEST_F(WaitKeyTest, QueuedBytesGoOutInOrderBeforeTheDoorWaitsForAKey) {
  Remote();
  door.flags.ansiOn = true;
  SendRemoteByte(PrinterOf(door), 'a');
  SendRemoteByte(PrinterOf(door), 'b');
  EXPECT_EQ(line->pushed, "");  // held in the transmit buffer
  std::string pushedAtWait;
  fx.clock.onWait = [&](WaitSet&) {
    pushedAtWait = line->pushed;
    line->QueueIncoming("k");
    return true;
  };
  EXPECT_EQ(WaitKey(door), 'k');
  EXPECT_EQ(pushedAtWait, "ab");
  PrintText(PrinterOf(door), "cd");
  EXPECT_EQ(line->pushed, "abcd");  // a print sends its bytes on at its end
}

}  // namespace
}  // namespace quillbrook
