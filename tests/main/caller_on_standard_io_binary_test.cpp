// A line that names the door's own standard I/O by another name than
// "stdio" (the terminal's path, a descriptor number) is the caller's line as
// much as "stdio" is: the door draws no local screen on it and takes no
// sysop keys from it, so the caller cannot press the sysop's Alt keys.
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/caller_end.h"
#include "support/door_process.h"
#include "support/pty_pair.h"
#include "support/report_home.h"

namespace quillbrook {
namespace {

class CallerOnStandardIoTest : public ::testing::Test, public testing::ReportHome {
 protected:
  CallerOnStandardIoTest() {
    home.Write("DOOR/QUILLBY.INI", testing::kPausingSettings);
    drop.SetByte(drop_field::kLocalCall, 0);
    drop.SetByte(drop_field::kComPort, 1);
    WriteDropFile();
    environment["QUILLBROOK_MONITOR_DIR"] = home / "watch";
  }

  // The door with `standardIo` as its standard input and output and the
  // line named `line`; the caller presses Alt-D as a terminal sends it.
  void RunAndPressAltD(int standardIo, int callerEnd, const std::string& line) {
    environment["QUILLBROOK_COM1"] = line;
    testing::DoorStart start = Start();
    start.standardInput = standardIo;
    start.standardOutput = standardIo;
    testing::DoorProcess door(start);
    close(standardIo);
    testing::CallerEnd caller(callerEnd);
    ASSERT_TRUE(caller.ReadUntil("Press a key...")) << caller.received;
    caller.Send("\x1b" "d");
    EXPECT_EQ(door.Wait(), 0) << caller.received;
    caller.ReadUntil("(the rest)", 200);
    EXPECT_EQ(caller.received.find("Kill User"), std::string::npos) << caller.received;
    EXPECT_EQ(caller.received.find("Press a key..."), caller.received.rfind("Press a key..."))
        << "the report reached the caller twice:\n" << caller.received;
    int16_t left = DropFileOnDisk().Integer(drop_field::kMinutesLeft);
    EXPECT_TRUE(left == 45 || left == 44) << left;
  }
};

TEST_F(CallerOnStandardIoTest, TheTerminalNamedByItsPath) {
  testing::PtyPair pty = testing::OpenPtyPair();
  int slave = open(pty.slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(slave, 0);
  RunAndPressAltD(slave, pty.master, pty.slaveName);
}

TEST_F(CallerOnStandardIoTest, StandardInputNamedAsADescriptor) {
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
  RunAndPressAltD(sockets[1], sockets[0], "fd:0");
}

}  // namespace
}  // namespace quillbrook
