#include "call/exit.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "bbs_home/bbs_home.h"
#include "console/make_local_console.h"
#include "door/bbs_records.h"
#include "platform/system/event_timer.h"
#include "support/door_fixture.h"
#include "support/end_signals_installed.h"

namespace quillbrook {
namespace {

TEST(RunErrorLine, ClassWordTextAndLocation) {
  struct Case {
    uint8_t number;
    uintptr_t location;
    const char* line;
  } cases[] = {
      {100, 0x1234ABCD, "  I/O ERROR: Disk read error, read past eof on Typed File at 1234:ABCD"},
      {200, 0x42, "  FATAL ERROR: Division by zero at 0000:0042"},
      {201, 0, "  FATAL ERROR: Range check at 0000:0000"},
      {18, 0, "  DOS ERROR: Unkown. at 0000:0000"},
      {250, 0, "  UNKNOWN ERROR: Unkown. at 0000:0000"},
      {0, 0, "  UNKNOWN ERROR: Unkown. at 0000:0000"},
      {152, 0, "  CRITICAL ERROR: Drive not ready at 0000:0000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunErrorLine(RunTimeError(c.number, c.location)), c.line) << int(c.number);
  }
}

TEST(DoorExit, TrappedErrorIsReportedToBothSidesAndEndsWithZero) {
  testing::DoorFixture fx;
  fx.door.flags.ansiOn = true;
  int code = DoorExit(fx.door, 5, RunTimeError(100, 0x10));
  EXPECT_EQ(code, 0);
  const std::string& shown = fx.console.written;
  EXPECT_EQ(shown.substr(0, 4 + 9 + 5), "\x1b[0;37m\x1b[40m\x1b[2J\r\n");
  EXPECT_NE(shown.find("  * PCEKiT has trapped a runtime error.\r\n\r\n"), std::string::npos);
  EXPECT_NE(shown.find("  let an error in a door ruine your bbs.\r\n\r\n  " + std::string(7, '\xC4') +
                       "[ ERROR INFORMATION ]" + std::string(37, '\xC4') +
                       "\r\n  I/O ERROR: Disk read error, read past eof on Typed File at 0000:0010\r\n  " +
                       std::string(65, '\xC4') + "\r\n\r\n\r\n"),
            std::string::npos);
  EXPECT_EQ(fx.console.restores, 1);
}

// Another program reads the drop file throughout the exit: the sysop learns
// of the lost minutes on the local screen and on standard error, also when
// the exit reports a trapped error.
TEST(DoorExit, AWriteBackThatFailedIsToldOnTheScreenAndOnStandardError) {
  testing::DoorFixture fx;
  fx.door.flags.nodeNumber = 1;
  bbs_home::WriteRecords(fx.Path("PCEDOOR.DA1"), std::vector{bbs_home::SampleDropFile()});
  LoadDropFile(fx.door);
  ASSERT_TRUE(fx.door.flags.dropFileRead);
  OpenResult reader = fx.files.Open("C:\\PCEDOOR.DA1", open_mode::kRead | open_mode::kDenyWrite);
  ASSERT_TRUE(reader.file);
  EXPECT_EQ(DoorExit(fx.door, 0, RunTimeError(100)), 0);
  const std::string line = "The drop file C:\\PCEDOOR.DA1 (" + fx.Path("PCEDOOR.DA1") +
                           ") was not written back: another program holds it locked. Not saved: minutes left 60.";
  EXPECT_NE(fx.console.written.find("ERROR INFORMATION"), std::string::npos);
  EXPECT_EQ(fx.console.plain, "\r\n" + line + "\r\n");
  EXPECT_EQ(fx.errors.lines,
            (std::vector<std::string>{"quillbrook: trapped a run-time error: I/O ERROR: Disk read error, read past "
                                      "eof on Typed File at 0000:0000; exit code 0",
                                      "quillbrook: " + line}));
}

// The transcript that a pipe has not taken when the door ends gets one
// second more; a reader that comes back in it gets all of it, and another
// end signal cuts the second short.
TEST(DoorExit, HeldTranscriptGetsOneSecondMoreUnlessAnEndSignalComes) {
  enum class InTheSecond { kNobodyReads, kReaderComesBack, kEndSignal };
  struct Case {
    const char* name;
    InTheSecond then;
    bool allOut;
  } cases[] = {
      {"nobody reads", InTheSecond::kNobodyReads, false},
      {"the reader comes back", InTheSecond::kReaderComesBack, true},
      {"an end signal", InTheSecond::kEndSignal, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::DoorFixture fx;
    testing::EndSignalsInstalled handlers;
    int pipeEnds[2];
    ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
    fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    ASSERT_GT(fcntl(pipeEnds[1], F_SETPIPE_SZ, 4096), 0);
    std::unique_ptr<ScreenConsole> local = MakeLocalConsole(LocalScreenTarget::kTranscript, pipeEnds[1]);
    Door door(Platform{fx.files, fx.clock, fx.environment, *local, fx.keyboard, fx.launcher, fx.lines,
                       fx.sysop});
    const std::string given(12 * 1024, 'x');
    for (char byte : given) local->WriteChar(static_cast<uint8_t>(byte));
    std::string read;
    fx.clock.onWait = [&](WaitSet&) {
      if (c.then == InTheSecond::kNobodyReads) return false;
      if (c.then == InTheSecond::kEndSignal) return raise(SIGTERM) == 0;
      char buffer[4096];
      for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) read.append(buffer, got);
      return true;
    };
    EXPECT_EQ(DoorExit(door, 0, std::nullopt), 0);
    const uint32_t waited = fx.clock.ticks;
    if (c.then == InTheSecond::kNobodyReads) {
      EXPECT_EQ(waited, SecondsToTicks(1));
    } else if (c.then == InTheSecond::kEndSignal) {
      EXPECT_EQ(waited, 0u);
      EXPECT_EQ(fx.clock.waits.size(), 1u);
    }
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;) read.append(buffer, got);
    if (c.allOut) {
      EXPECT_EQ(read, given);
    } else {
      EXPECT_NE(read.find("[transcript cut: "), std::string::npos);
    }
    close(pipeEnds[0]);
    close(pipeEnds[1]);
  }
}

// The caller is gone when the error is to be reported: the report ends at
// its first print as a lost carrier, and the local screen is still put back.
TEST(DoorExit, TrappedErrorMeetingALostCarrierEndsWithNinetyNine) {
  testing::DoorFixture fx;
  fx.MakeCallRemote().DropCarrier();
  EXPECT_EQ(DoorExit(fx.door, 0, RunTimeError(100, 0x10)), 99);
  EXPECT_EQ(fx.console.written.find("trapped a runtime error"), std::string::npos);
  EXPECT_EQ(fx.console.restores, 1);
}

}  // namespace
}  // namespace quillbrook
