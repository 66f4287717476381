#include "output/output_path.h"

#include <signal.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "door/carrier_watch.h"
#include "output/door_printer.h"
#include "output/ending_texts.h"
#include "output/output_wait.h"
#include "platform/system/event_timer.h"
#include "platform/system/signals.h"

#include "platform/system/program_end.h"
#include "support/door_fixture.h"
#include "support/fake_serial_line.h"

namespace quillbrook {
namespace {

class OutputPathTest : public ::testing::Test {
 protected:
  OutputPathTest() {
    line = &fx.MakeCallRemote();
    door.flags.ansiOn = true;
  }
  int EndOfPrint(const char* text) {
    try {
      WithEndingShown(door, [&] { PrintText(PrinterOf(door), text); });
    } catch (const ProgramEnd& end) {
      return end.exitCode;
    }
    return -1;
  }
  // Both sides get exactly the same bytes.
  std::string BothSides() {
    EXPECT_EQ(fx.console.written, line->sent);
    return line->sent;
  }

  testing::DoorFixture fx;
  Door& door = fx.door;
  testing::FakeSerialLine* line;
};

TEST_F(OutputPathTest, PrintsReachBothSidesAlike) {
  struct Case {
    const char* name;
    void (*print)(const Printer&);
    bool ansiOn;
    std::string expected;
  } cases[] = {
      {"empty PrintLine", [](const Printer& p) { PrintLine(p, ""); }, true, "\r\n"},
      {"empty PrintText", [](const Printer& p) { PrintText(p, ""); }, true, ""},
      {"codes alone, no ANSI", [](const Printer& p) { PrintText(p, "@X07"); }, false, ""},
      {"codes, no ANSI", [](const Printer& p) { PrintLine(p, "Hi @X0Fthere|07!"); }, false, "Hi there!\r\n"},
      {"pipe then @X", [](const Printer& p) { PrintText(p, "|14@X1F"); }, true, "\x1b[0;1;33m\x1b[0;1;44m"},
      {"clear screen, no ANSI", [](const Printer& p) { ClearScreen(p); }, false, "\x1b[2J"},
      {"colour", [](const Printer& p) { SetColour(p, 7, 0); }, true, "\x1b[0;37m\x1b[40m"},
      {"colour, no ANSI", [](const Printer& p) { SetColour(p, 14, 1); }, false, ""},
  };
  for (const Case& c : cases) {
    fx.console.written.clear();
    line->sent.clear();
    door.flags.ansiOn = c.ansiOn;
    c.print(PrinterOf(door));
    EXPECT_EQ(BothSides(), c.expected) << c.name;
  }
}

TEST_F(OutputPathTest, SetColourLeavesPipeCodesAsTheyWere) {
  door.output.pipeCodesOn = false;
  SetColour(PrinterOf(door), 14, 1);
  EXPECT_EQ(BothSides(), "\x1b[0;1;33m\x1b[44m");
  EXPECT_FALSE(door.output.pipeCodesOn);
}

// With codes in the text or without.
TEST_F(OutputPathTest, QuietLocalTakesTheBellsFromBothSides) {
  door.flags.quietLocal = true;
  PrintLine(PrinterOf(door), "ring\a\a!");
  PrintText(PrinterOf(door), "|07\aring");
  EXPECT_EQ(BothSides(), "ring!\r\n\x1b[0;37mring");
}

TEST_F(OutputPathTest, LocalModeNeverTouchesTheLine) {
  door.flags.localMode = true;
  door.flags.carrierWatch = false;
  line->DropCarrier();
  PrintLine(PrinterOf(door), "local");
  EXPECT_EQ(fx.console.written, "local\r\n");
  EXPECT_EQ(line->sent, "");
  EXPECT_EQ(line->carrierChecks, 0);
}

TEST_F(OutputPathTest, LostCarrierEndsWithNinetyNineBeforeAnythingIsPrinted) {
  line->DropCarrier();
  try {
    WithEndingShown(door, [&] { PrintText(PrinterOf(door), "x"); });
    FAIL() << "the door went on";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 99);
  }
  EXPECT_EQ(fx.console.plain, "No carrier..., Exiting with error level 99.\r\n");
  EXPECT_EQ(fx.console.written, "");
  PrintText(PrinterOf(door), "");  // an empty text makes no check
}

// A burst of prints costs the line one question for the carrier a step of
// the coarse clock; a carrier lost in the burst ends the call at the first
// print of the next step, before anything of it is printed.
TEST_F(OutputPathTest, TheCarrierIsAskedAtMostOnceAClockStep) {
  for (int i = 0; i < 100; ++i) PrintLine(PrinterOf(door), "a line of the screen");
  EXPECT_EQ(line->carrierChecks, 1);
  line->DropCarrier();
  PrintLine(PrinterOf(door), "the same millisecond");
  EXPECT_EQ(line->carrierChecks, 1);
  fx.clock.AdvanceMs(1);
  EXPECT_EQ(EndOfPrint("the next one"), 99);
  EXPECT_EQ(line->carrierChecks, 2);
  EXPECT_EQ(line->sent.find("the next one"), std::string::npos);
}

// A burst faster than the clock's step still asks once it has sent a few
// writes' worth: a carrier lost in it ends the call within that much more.
TEST_F(OutputPathTest, ALongBurstAsksForTheCarrierEveryFewWritesWorth) {
  const std::string row(78, 'r');  // 80 bytes a line
  const int rowsPerQuestion = static_cast<int>(kPrintedPerCarrierQuestion / 80) + 1;
  for (int i = 0; i <= rowsPerQuestion; ++i) PrintLine(PrinterOf(door), row);  // the first asks, and the last
  EXPECT_EQ(line->carrierChecks, 2);
  line->DropCarrier();
  int printed = 0;
  int exitCode = -1;
  while (exitCode < 0 && printed <= 2 * rowsPerQuestion) {
    exitCode = EndOfPrint(row.c_str());
    ++printed;
  }
  EXPECT_EQ(exitCode, 99);
  EXPECT_LE((printed - 1) * row.size(), kPrintedPerCarrierQuestion + row.size());
}

TEST_F(OutputPathTest, LineFullWaitsAndALineGoneDropsTheByte) {
  line->RefuseSendFor(3);
  PrintText(PrinterOf(door), "ab");
  EXPECT_EQ(line->sent, "ab");
  // Held output after a hang-up: the byte is given up, the next print ends.
  line->RefuseSendFor(1000000);
  line->carrier = false;
  SendRemoteByte(PrinterOf(door), 'c');
  EXPECT_EQ(line->sent, "ab");
  EXPECT_THROW(WithEndingShown(door, [&] { PrintText(PrinterOf(door), "d"); }), ProgramEnd);
}

// The wait for room that finds the carrier gone gives the byte up; the next
// print asks the line again though the clock has not moved, and ends.
TEST_F(OutputPathTest, ACarrierGoneInTheWaitForRoomEndsTheNextPrint) {
  PrintText(PrinterOf(door), "asked");
  ASSERT_EQ(line->carrierChecks, 1);
  line->RefuseSendFor(1000000);
  line->carrier = false;
  SendRemoteByte(PrinterOf(door), 'c');
  EXPECT_EQ(EndOfPrint("d"), 99);
  EXPECT_EQ(line->sent, "asked");
}

// A line that takes no byte: the wait for room, on the fake clock.
TEST_F(OutputPathTest, LineThatNeverTakesAByteIsACallerGoneAfter180Seconds) {
  door.flags.timeLimitOn = false;
  line->RefuseSendFor(1 << 30);
  EXPECT_EQ(EndOfPrint("held"), 0);
  EXPECT_GE(fx.clock.ticks, SecondsToTicks(kLineHeldLimitSecs));
  EXPECT_LT(fx.clock.ticks, SecondsToTicks(kLineHeldLimitSecs + 1));
  // The time-out notice cannot reach the caller: the local screen has it.
  EXPECT_NE(fx.console.written.find("PCEKiT: Inactivity occured at"), std::string::npos);
  EXPECT_EQ(line->sent.find("Inactivity"), std::string::npos);
  EXPECT_TRUE(door.output.lineHeld);
  // The wait tries the line once a second, no more often.
  EXPECT_LE(fx.clock.waits.size(), static_cast<size_t>(kLineHeldLimitSecs + 1));
}

// The time limit ends a wait for the line only once the line has taken
// nothing for a while: a caller who stopped reading.
TEST_F(OutputPathTest, TimeUpEndsAWaitOnlyOnALineThatHasStopped) {
  struct Case {
    const char* name;
    int16_t minutes;  // allowed from 10:00
    int second;       // of 10:00 when the line stops
    uint32_t endsAtMs;
  } cases[] = {
      {"time up before the stop", 0, 30, 30000},
      {"-3 minutes", -3, 30, 30000},
      {"the minute turns 45 s into the stop", 1, 15, 45000},
      {"the minute turns 3 s into the stop", 1, 57, 30000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::DoorFixture fresh;
    Door& d = fresh.door;
    testing::FakeSerialLine& stopped = fresh.MakeCallRemote(testing::CarrierWatch::kOff);
    d.flags.timeLimitOn = true;
    fresh.clock.now = {1996, 12, 21, 6, 10, 0, c.second};
    d.callTime = {c.minutes, 10, 0};
    stopped.RefuseSendFor(1 << 30);
    int exitCode = -1;
    try {
      WithEndingShown(d, [&] { PrintText(PrinterOf(d), "held"); });
    } catch (const ProgramEnd& end) {
      exitCode = end.exitCode;
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_GE(fresh.clock.Milliseconds(), c.endsAtMs);
    EXPECT_LT(fresh.clock.Milliseconds(), c.endsAtMs + 200);
    // The text cannot reach the caller: the local screen has it.
    EXPECT_NE(fresh.console.written.find("Your time limit has expired"), std::string::npos);
    EXPECT_EQ(stopped.sent, "");
    EXPECT_TRUE(d.output.lineHeld);
  }
}

// A caller whose time is up and who reads slowly: every byte waits for
// room, and the waits add up to far more than a stopped line is given.
TEST_F(OutputPathTest, TimeUpNeverCutsALineThatTakesBytes) {
  door.flags.timeLimitOn = true;
  fx.clock.now = {1996, 12, 21, 6, 10, 5, 0};
  door.callTime = {-3, 10, 0};
  const std::string text = "a slow caller reads it all";
  // The line takes one byte, then has room for the next 2 s later.
  line->onSend = [&] { line->RefuseSendFor(3); };
  line->RefuseSendFor(3);
  fx.clock.onWait = [&](WaitSet&) {
    fx.clock.AdvanceMs(2000);
    return true;
  };
  PrintText(PrinterOf(door), text);
  EXPECT_EQ(line->sent, text);
  EXPECT_GE(fx.clock.Milliseconds(), 2000u * text.size());
  EXPECT_FALSE(door.output.lineHeld);
}

// Before the hang-up that follows an ending's texts, the door waits while
// the line takes what it holds: a caller at 2,400 bps takes 5,000 bytes in
// about 21 s. A line that has stopped is given up; a held line, whose texts
// went to the local screen alone, is not waited for.
TEST_F(OutputPathTest, TheLineTakesWhatItHoldsBeforeTheHangUp) {
  struct Case {
    const char* name;
    int secondsTaking;  // then it takes nothing more
    bool lineHeld;
    uint64_t endsAtMs;
    size_t leftHeld;
  } cases[] = {
      {"a slow caller reads it all", 1000, false, 21000, 0},
      {"a caller who stops after 3 s", 3, false, 3000 + 1000 * kLineStoppedSecs, 5000 - 3 * 240},
      {"a held line", 1000, true, 0, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::DoorFixture fresh;
    testing::FakeSerialLine& slow = fresh.MakeCallRemote(testing::CarrierWatch::kOff);
    fresh.door.output.lineHeld = c.lineHeld;
    slow.outputHeld = 5000;
    int taking = c.secondsTaking;
    // Each second of the wait the line takes 240 bytes, while it takes any.
    fresh.clock.onWait = [&](WaitSet& set) {
      const int ms = std::min(set.timeoutMs, 1000);
      fresh.clock.AdvanceMs(static_cast<uint64_t>(ms));
      if (ms == 1000 && taking-- > 0) slow.outputHeld -= std::min<size_t>(slow.outputHeld, 240);
      return true;
    };
    WaitUntilSent(PrinterOf(fresh.door));
    EXPECT_EQ(slow.outputHeld, c.leftHeld);
    // Within the second of the line's last step; the ticks round a little.
    EXPECT_GE(fresh.clock.Milliseconds() + 100, c.endsAtMs);
    EXPECT_LT(fresh.clock.Milliseconds(), c.endsAtMs + 1100);
  }
}

TEST_F(OutputPathTest, PendingSignalEndsABlockedWriteAtOnce) {
  // The signal's mark stays for the process, so this runs in a child.
  for (auto [signal, exitCode] : {std::pair{SIGHUP, 99}, std::pair{SIGTERM, 0}}) {
    EXPECT_EXIT(
        {
          InstallEndSignalHandlers();
          line->RefuseSendFor(1 << 30);
          fx.clock.onWait = [signal = signal](WaitSet&) {
            raise(signal);
            return false;
          };
          int code = EndOfPrint("held");
          _exit(fx.clock.waits.size() == 1 ? code : 100 + code);
        },
        ::testing::ExitedWithCode(exitCode), "")
        << signal;
  }
}

}  // namespace
}  // namespace quillbrook
