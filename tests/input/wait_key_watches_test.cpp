#include "input/wait_key.h"

#include <gtest/gtest.h>

#include "bbs_home/bbs_home.h"
#include "output/ending_texts.h"
#include "platform/system/program_end.h"
#include "support/door_fixture.h"
#include "support/end_signals_installed.h"
#include "support/fake_keyboard.h"

namespace quillbrook {
namespace {

const std::string kInactivityWarning =
    "\x1b[1A\a\aWarning: Inactivity timeout in 60 sec.\x1b[1B\x1b[38D";

int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class WatchdogTest : public ::testing::Test {
 protected:
  int EndOfWait() {
    try {
      WithEndingShown(door, [&] { WaitKey(door); });
    } catch (const ProgramEnd& end) {
      return end.exitCode;
    }
    return -1;
  }
  testing::DoorFixture fx;
  Door& door = fx.door;
};

TEST_F(WatchdogTest, IdleCallerIsWarnedOnceThenTimedOut) {
  door.flags.ansiOn = true;
  door.board.displayFilePath = "C:\\DISPLAY\\";
  fx.home.Write("DISPLAY/TIMEOUT.ASC", "You were idle.\r\n");
  fx.clock.now = {1996, 12, 21, 6, 9, 5, 3};
  door.callTime = {60, 9, 0};
  EXPECT_EQ(EndOfWait(), 0);
  const std::string& shown = fx.console.written;
  EXPECT_EQ(Occurrences(shown, kInactivityWarning), 1);
  // The notice tells the time of the time-out, 180 seconds after 9:05:03.
  EXPECT_EQ(shown.substr(shown.find(kInactivityWarning) + kInactivityWarning.size()),
            "You were idle.\r\n\r\n\x1b[0;37mPCEKiT: Inactivity occured at 9:08:03 on Saturday "
            "December 21, 1996.");
  EXPECT_GE(fx.clock.ticks, SecondsToTicks(180));
  EXPECT_LT(fx.clock.ticks, SecondsToTicks(181));
  EXPECT_TRUE(door.output.pipeCodesOn);
}

TEST_F(WatchdogTest, KeyBeforeTheLimitEndsTheWaitAndTheNextWaitStartsAfresh) {
  testing::FakeKeyboard keyboard;
  keyboard.KeyAt(fx.clock, SecondsToTicks(150), 'k');
  Platform platform = door.platform;
  Door late(Platform{platform.files, platform.clock, platform.environment, platform.local,
                     keyboard, platform.launcher, platform.lines, platform.sysop});
  late.callTime = door.callTime;
  late.flags.ansiOn = true;
  EXPECT_EQ(WaitKey(late), 'k');
  EXPECT_EQ(Occurrences(fx.console.written, kInactivityWarning), 1);
  // A second wait from 150 s: warned again at 270 s, timed out at 330 s.
  try {
    WithEndingShown(late, [&] { WaitKey(late); });
    FAIL();
  } catch (const ProgramEnd&) {
  }
  EXPECT_EQ(Occurrences(fx.console.written, kInactivityWarning), 2);
  EXPECT_GE(fx.clock.ticks, SecondsToTicks(330));
}

TEST_F(WatchdogTest, HotKeyStartsTheInactivityTimerAgain) {
  testing::FakeKeyboard keyboard;
  keyboard.KeyAt(fx.clock, SecondsToTicks(170), 187);  // the code of F1
  Platform platform = door.platform;
  Door late(Platform{platform.files, platform.clock, platform.environment, platform.local,
                     keyboard, platform.launcher, platform.lines, platform.sysop});
  late.callTime = door.callTime;
  late.flags.ansiOn = true;
  fx.sysop.hotKeys = {187};
  try {
    WithEndingShown(late, [&] { WaitKey(late); });
  } catch (const ProgramEnd&) {
  }
  // 170 s to the hot key, then a full 180 s; the warning mark starts afresh
  // with the timer, so the caller is warned at 120 s and again at 290 s.
  EXPECT_GE(fx.clock.ticks, SecondsToTicks(350));
  EXPECT_EQ(Occurrences(fx.console.written, kInactivityWarning), 2);
}

TEST_F(WatchdogTest, TwoMinuteWarningOncePerRunThenExpiry) {
  door.flags.ansiOn = true;
  door.callTime = {10, 10, 0};
  fx.clock.now.hour = 10;
  fx.clock.now.minute = 8;
  fx.keyboard.keys = {'a', 'b'};
  WaitKey(door);
  WaitKey(door);
  const std::string warning =
      "\x1b[1A\a\aWarning: Less then 2 minutes remaining for this call.\x1b[1B\x1b[53D";
  EXPECT_EQ(Occurrences(fx.console.written, warning), 1);
  fx.clock.now.minute = 10;
  fx.console.written.clear();
  EXPECT_EQ(EndOfWait(), 0);
  EXPECT_EQ(fx.console.written,
            "\x1b[0;37m\x1b[40m\r\nYour time limit has expired, please call back tomorrow.");
}

// What the time limit asks when a wait begins is done before the wait first
// blocks: the expiry ends the call at once, the warning comes at once.
TEST_F(WatchdogTest, TheTimeLimitIsWatchedBeforeTheWaitFirstBlocks) {
  const std::string warning =
      "\x1b[1A\a\aWarning: Less then 2 minutes remaining for this call.\x1b[1B\x1b[53D";
  const std::string expiry =
      "\x1b[0;37m\x1b[40m\r\nYour time limit has expired, please call back tomorrow.";
  struct Case {
    int16_t minutesLeft;
    bool timeLimitOn;
    std::string shownAtOnce;
    int exitCode;  // -1: the wait goes on
  } cases[] = {
      {0, true, expiry, 0},   {-5, true, expiry, 0}, {1, true, "", -1},
      {2, true, warning, -1}, {0, false, "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutesLeft);
    testing::DoorFixture run;
    run.door.flags.ansiOn = true;
    run.door.flags.timeLimitOn = c.timeLimitOn;
    run.door.callTime = {c.minutesLeft, run.clock.now.hour, run.clock.now.minute};
    std::string shownAtFirstBlock;
    run.clock.onWait = [&](WaitSet&) {
      if (run.clock.waits.size() == 1) shownAtFirstBlock = run.console.written;
      run.keyboard.keys = {'k'};
      return true;
    };
    int exitCode = -1;
    try {
      WithEndingShown(run.door, [&] { EXPECT_EQ(WaitKey(run.door), 'k'); });
    } catch (const ProgramEnd& end) {
      exitCode = end.exitCode;
    }
    EXPECT_EQ(exitCode, c.exitCode);
    if (exitCode == -1) {
      EXPECT_EQ(shownAtFirstBlock, c.shownAtOnce);
    } else {
      EXPECT_TRUE(run.clock.waits.empty());
      EXPECT_EQ(run.console.written, c.shownAtOnce);
    }
  }
}

TEST_F(WatchdogTest, WithoutTimeLimitNothingExpires) {
  door.flags.timeLimitOn = false;
  door.callTime = {0, 10, 0};
  fx.keyboard.keys = {'a'};
  EXPECT_EQ(WaitKey(door), 'a');
}

TEST_F(WatchdogTest, ExpiryInARemoteCallHangsUp) {
  testing::FakeSerialLine* line = &fx.MakeCallRemote(testing::CarrierWatch::kOff);
  door.modem = CreateModem(door.port.get(), fx.clock);
  door.callTime = {0, fx.clock.now.hour, fx.clock.now.minute};
  EXPECT_EQ(EndOfWait(), 0);
  EXPECT_EQ(line->calls, (std::vector<std::string>{"SetDtr(0)", "SetDtr(1)"}));
  EXPECT_NE(line->sent.find("Your time limit has expired"), std::string::npos);
}

// The expiry text goes out once the wait is left, but the node's monitors
// still see the key wait while it does, as they did where the call ended.
TEST_F(WatchdogTest, MonitorsSeeTheKeyWaitWhileTheExpiryTextGoesOut) {
  testing::FakeSerialLine& line = fx.MakeCallRemote(testing::CarrierWatch::kOff);
  door.callTime = {0, fx.clock.now.hour, fx.clock.now.minute};
  std::vector<monitor_wire::Activity> seen;
  line.onSend = [&] { seen.push_back(door.activity.what); };
  EXPECT_EQ(EndOfWait(), 0);
  ASSERT_NE(line.sent.find("Your time limit has expired"), std::string::npos);
  EXPECT_EQ(seen, std::vector<monitor_wire::Activity>(line.sent.size(), monitor_wire::Activity::kWaitingForKey));
  EXPECT_EQ(door.activity.what, monitor_wire::Activity::kReport);
}

// Once the time limit or the inactivity limit has decided the end, a SIGHUP,
// a SIGTERM or a lost carrier while its text goes out cuts the text short
// but leaves the exit code as decided, and no other error level is shown.
TEST_F(WatchdogTest, TheEndDecidedFirstKeepsItsExitCode) {
  enum class Limit { kTime, kInactivity };
  struct Case {
    Limit limit;
    const char* interruption;
    std::function<void(testing::FakeSerialLine&)> interrupt;
  } cases[] = {
      {Limit::kTime, "SIGHUP", [](testing::FakeSerialLine&) { raise(SIGHUP); }},
      {Limit::kTime, "SIGTERM", [](testing::FakeSerialLine&) { raise(SIGTERM); }},
      {Limit::kTime, "carrier lost", [](testing::FakeSerialLine& l) { l.DropCarrier(); }},
      {Limit::kInactivity, "SIGHUP", [](testing::FakeSerialLine&) { raise(SIGHUP); }},
      {Limit::kInactivity, "carrier lost", [](testing::FakeSerialLine& l) { l.DropCarrier(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.interruption);
    testing::DoorFixture run;
    testing::EndSignalsInstalled handlers;
    Door& d = run.door;
    testing::FakeSerialLine& line = run.MakeCallRemote();
    d.modem = CreateModem(d.port.get(), run.clock);
    d.flags.ansiOn = true;
    if (c.limit == Limit::kTime) {
      d.callTime = {0, run.clock.now.hour, run.clock.now.minute};
    } else {
      d.flags.timeLimitOn = false;  // the fake clock moves on to each wait's deadline
    }
    // The interruption comes with the first byte of the ending's text; from
    // then on each byte takes a millisecond on the wire (9600 bps), so that
    // the next print asks for the carrier again.
    bool interrupted = false;
    line.onSend = [&] {
      if (interrupted) {
        run.clock.AdvanceMs(1);
        return;
      }
      if (c.limit == Limit::kInactivity && run.clock.ticks < SecondsToTicks(kInactivityLimit)) return;
      interrupted = true;
      c.interrupt(line);
    };
    int exitCode = -1;
    try {
      WithEndingShown(d, [&] { WaitKey(d); });
    } catch (const ProgramEnd& end) {
      exitCode = end.exitCode;
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(run.console.plain.find("error level 99"), std::string::npos) << run.console.plain;
    EXPECT_EQ(line.sent.find("please call back"), std::string::npos) << line.sent;
    EXPECT_EQ(line.sent.find("Inactivity occured"), std::string::npos) << line.sent;
  }
}

}  // namespace
}  // namespace quillbrook
