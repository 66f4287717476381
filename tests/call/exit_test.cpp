/*
 * Checks how a door ends after a trapped run-time error. The first test covers only the formatting
 * of the error line; the others call DoorExit on a DoorFixture and compare its return value with
 * what the fake console and error stream recorded. They cover a local call, a drop file held
 * locked, and a lost carrier.
 */
#include "call/exit.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "bbs_home/bbs_home.h"
#include "door/door_records.h"
#include "platform/system/event_timer.h"
#include "records/bbs_records.h"
#include "support/door_fixture.h"
#include "support/end_signals_installed.h"

namespace quillbrook {
namespace {

TEST(RunErrorLine, ClassWordTextAndLocation) {
  struct Case {
    // The number alone picks the class word: 18 gives DOS, 100 I/O, 152 CRITICAL, 200 and 201
    // FATAL, while 0 and 250 fall to UNKNOWN.
    uint8_t number;
    // Printed as two four-digit hex halves, high 16 bits first: 0x1234ABCD becomes 1234:ABCD and
    // 0x42 becomes 0000:0042.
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
    // The cast makes a failure print the number; a uint8_t would be streamed as a character.
    EXPECT_EQ(RunErrorLine(RunTimeError(c.number, c.location)), c.line) << int(c.number);
  }
}

TEST(DoorExit, TrappedErrorIsReportedToBothSidesAndEndsWithZero) {
  testing::DoorFixture fx;
  fx.door.flags.ansiOn = true;
  // The 5 passed in must not come back: a trapped error ends with 0.
  int code = DoorExit(fx.door, 5, RunTimeError(100, 0x10));
  EXPECT_EQ(code, 0);
  const std::string& shown = fx.console.written;
  // The length must equal that of the expected text: 7 + 5 + 4 bytes of escape sequences and 2 for
  // the line end make 18.
  EXPECT_EQ(shown.substr(0, 4 + 9 + 5), "\x1b[0;37m\x1b[40m\x1b[2J\r\n");
  EXPECT_NE(shown.find("  * PCEKiT has trapped a runtime error.\r\n\r\n"), std::string::npos);
  // The heading is as wide as the closing rule: 7 + 21 + 37 = 65.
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
  // Opened only after the load, and kept in scope so that the lock lasts through DoorExit.
  OpenResult reader = fx.files.Open("C:\\PCEDOOR.DA1", open_mode::kRead | open_mode::kDenyWrite);
  ASSERT_TRUE(reader.file);
  EXPECT_EQ(DoorExit(fx.door, 0, RunTimeError(100)), 0);
  const std::string line = "The drop file C:\\PCEDOOR.DA1 (" + fx.Path("PCEDOOR.DA1") +
                           ") was not written back: another program holds it locked. Not saved: minutes left 60.";
  EXPECT_NE(fx.console.written.find("ERROR INFORMATION"), std::string::npos);
  EXPECT_EQ(fx.console.plain, "\r\n" + line + "\r\n");
  // Comparing the whole list also fixes the order: the trapped error first, then the failed
  // write-back.
  EXPECT_EQ(fx.errors.lines,
            (std::vector<std::string>{"quillbrook: trapped a run-time error: I/O ERROR: Disk read error, read past "
                                      "eof on Typed File at 0000:0000; exit code 0",
                                      "quillbrook: " + line}));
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
