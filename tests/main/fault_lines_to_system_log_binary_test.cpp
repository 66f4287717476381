// A door whose standard error is the caller's line (a BBS that runs it with
// all of its standard I/O on the caller's pty or socket) or is not open at
// all: the lines for the sysop go to the system log, the caller gets none of
// them, and the call goes on.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/caller_end.h"
#include "support/door_process.h"
#include "support/pty_pair.h"
#include "support/report_home.h"
#include "support/std_regex.h"
#include "support/system_log_tap.h"

namespace quillbrook {
namespace {

class FaultLinesToSystemLogTest : public ::testing::Test, public testing::ReportHome {
 protected:
  FaultLinesToSystemLogTest() {
    home.Write("DOOR/QUILLBY.INI", testing::kPausingSettings);
    MakeCallRemote();
    WriteDropFile();
    // A fault the door tells the sysop of and goes on: a monitor directory
    // open to others.
    mkdir(watch.c_str(), 0700);
    chmod(watch.c_str(), 0777);
    environment["QUILLBROOK_MONITOR_DIR"] = watch;
  }

  const std::string watch = home / "watch";
};

TEST_F(FaultLinesToSystemLogTest, WhereStandardErrorIsTheCallersLineTheSystemLogHearsIt) {
  enum class Wiring { kPty, kSocket, kSocketWithoutStandardError };
  struct Case {
    const char* what;
    Wiring wiring;
    const char* line;
  } cases[] = {
      {"all of standard I/O on the caller's pty, named /dev/tty", Wiring::kPty, "/dev/tty"},
      {"all of standard I/O on the caller's socket", Wiring::kSocket, "stdio"},
      {"standard I/O on the caller's socket, standard error not open", Wiring::kSocketWithoutStandardError, "stdio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::SystemLogTap systemLog(home / "log.socket");
    if (!systemLog.Unavailable().empty()) GTEST_SKIP() << systemLog.Unavailable();
    WriteDropFile();
    environment["QUILLBROOK_COM1"] = c.line;
    testing::DoorStart start = Start();
    int door = -1, caller = -1;
    if (c.wiring == Wiring::kPty) {
      testing::PtyPair pty = testing::OpenTerminal();
      caller = pty.master;
      door = open(pty.slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      start.controllingTerminal = true;
    } else {
      int sockets[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
      caller = sockets[0];
      door = sockets[1];
    }
    ASSERT_GE(door, 0);
    start.standardInput = start.standardOutput = door;
    start.standardError = c.wiring == Wiring::kSocketWithoutStandardError ? testing::DoorStart::kClosed : door;
    systemLog.Route(start);
    testing::DoorProcess process(start);
    close(door);
    testing::CallerEnd callerEnd(caller);
    ASSERT_TRUE(callerEnd.ReadUntil("Press a key...")) << callerEnd.received;
    callerEnd.Send("\r");
    EXPECT_EQ(process.Wait(), 0);
    callerEnd.ReadUntil("(the rest)", 200);
    EXPECT_EQ(callerEnd.received.find("No node monitor"), std::string::npos) << callerEnd.received;
    EXPECT_EQ(callerEnd.received.find("quillbrook:"), std::string::npos) << callerEnd.received;

    // The line as standard error would have had it, at level warning of
    // facility user, from the door's own process.
    const std::regex fromDoor("<12>[A-Z][a-z]{2} [ 0-9][0-9] [0-9:]{8} quillbrook\\[" + std::to_string(process.Pid()) +
                              "\\]: (No node monitor: .*)");
    std::vector<std::string> said;
    for (const std::string& message : systemLog.ReceiveFrom(process.Pid(), 1)) {
      std::smatch match;
      if (std::regex_match(message, match, fromDoor)) said.push_back(match[1]);
    }
    ASSERT_EQ(said.size(), 1u);
    EXPECT_EQ(said[0].rfind("No node monitor: monitor directory " + watch + " is open to group or others", 0), 0u)
        << said[0];
    // A standard error that is not open is held, so no file the door opens
    // takes its place and hears the line.
    EXPECT_EQ(std::filesystem::file_size(home / "BBS/PCEDOOR.DA1"), DropFileRecord::kSize);
    const int16_t left = DropFileOnDisk().Integer(drop_field::kMinutesLeft);
    EXPECT_TRUE(left == 45 || left == 44) << left;
  }
}

}  // namespace
}  // namespace quillbrook
