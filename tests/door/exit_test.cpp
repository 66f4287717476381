/*
 * Checks how the door reports a trapped run-time error, from the single line describing it to the
 * complete ending. The first test needs only an error number and a location. The other two run the
 * ending on a fixture whose console records the text written and counts how often the screen is
 * put back.
 */
#include "door/exit.h"

#include <gtest/gtest.h>

#include "support/door_fixture.h"

namespace quillbrook {
namespace {

TEST(RunErrorLine, ClassWordTextAndLocation) {
  // The location prints as two groups of four hex digits, high half first: 1234ABCDh gives
  // 1234:ABCD and 42h gives 0000:0042. Number 18 has a class but no text of its own, while 250 and
  // 0 have neither.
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
  // The exit code 5 passed in gives way to 0 once an error was trapped.
  int code = DoorExit(fx.door, 5, RunTimeError(100, 0x10));
  EXPECT_EQ(code, 0);
  const std::string& shown = fx.console.written;
  // The 18 bytes are 7 for the colour, 5 for the background, 4 for the clear and 2 for the line
  // end.
  EXPECT_EQ(shown.substr(0, 4 + 9 + 5), "\x1b[0;37m\x1b[40m\x1b[2J\r\n");
  EXPECT_NE(shown.find("  * PCEKiT has trapped a runtime error.\r\n\r\n"), std::string::npos);
  EXPECT_NE(shown.find("  let an error in a door ruine your bbs.\r\n\r\n  " + std::string(7, '\xC4') +
                       "[ ERROR INFORMATION ]" + std::string(37, '\xC4') +
                       "\r\n  I/O ERROR: Disk read error, read past eof on Typed File at 0000:0010\r\n  " +
                       std::string(65, '\xC4') + "\r\n\r\n\r\n"),
            std::string::npos);
  EXPECT_EQ(fx.console.restores, 1);
}

// The caller is gone when the error is to be reported: the report ends at
// its first print as a lost carrier, and the local screen is still put back.
TEST(DoorExit, TrappedErrorMeetingALostCarrierEndsWithNinetyNine) {
  testing::DoorFixture fx;
  auto line = std::make_unique<testing::FakeSerialLine>();
  // Done before the move, which leaves this pointer empty.
  line->DropCarrier();
  fx.door.port = std::move(line);
  fx.door.flags.localMode = false;
  fx.door.flags.carrierWatch = true;
  EXPECT_EQ(DoorExit(fx.door, 0, RunTimeError(100, 0x10)), 99);
  EXPECT_EQ(fx.console.written.find("trapped a runtime error"), std::string::npos);
  EXPECT_EQ(fx.console.restores, 1);
}

}  // namespace
}  // namespace quillbrook
