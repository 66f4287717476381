// The caller's line is known by what it is, never by its name: a BBS that
// runs the door on a pty or a socket as its standard I/O may name that line
// in any of the ways Linux has for it. In every one the door draws no local
// screen and no status bar on it, takes no sysop keys from it and starts no
// shell for the caller, and the call goes on as a call.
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
#include "support/tcp_connection.h"

namespace quillbrook {
namespace {

constexpr int kCopyInDoor = 5;  // where the door finds a copy of its standard I/O

// What only the local screen puts out: the presenter taking a terminal
// over, the status bar's labels, the console's notices.
constexpr const char* kLocalScreenOnly[] = {"\x1b[?7l", "Time left", "Kill User", "No shell here", "quillbrook:"};

class CallerOnStandardIoTest : public ::testing::Test, public testing::ReportHome {
 protected:
  CallerOnStandardIoTest() {
    home.Write("DOOR/QUILLBY.INI", testing::kPausingSettings);
    // A header far longer than the line and the pty hold: the caller's keys
    // come while the door is still sending it.
    std::string header = "The header begins\r\n";
    for (int line = 0; line < 3000; ++line) header += "A long header line of the sysop's, number " + std::to_string(line) + "\r\n";
    for (const char* name : {"DOOR/quillby.ans", "DOOR/quillby.asc"}) home.Write(name, header);
    MakeCallRemote();
    WriteDropFile();
    environment["QUILLBROOK_MONITOR_DIR"] = home / "watch";
    const std::string shell = home.Write("shell.sh", "#!/bin/sh\ntouch '" + ShellMark() + "'\n");
    chmod(shell.c_str(), 0755);
    environment["SHELL"] = shell;
  }

  std::string ShellMark() const { return home / "shell-ran"; }

  // The door on `standardIo` (its standard input, output and error, with a
  // copy as descriptor 5) and the line named `line`. During the header the
  // caller presses Alt-J (the shell), Up (a minute more) and Alt-D as a
  // terminal sends them, then a key at the pause.
  void CallAndPressSysopKeys(int standardIo, int callerEnd, const std::string& line, bool controllingTerminal) {
    SCOPED_TRACE("QUILLBROOK_COM1=" + line);
    std::filesystem::remove(ShellMark());
    WriteDropFile();
    environment["QUILLBROOK_COM1"] = line;
    testing::DoorStart start = Start();
    start.standardInput = start.standardOutput = start.standardError = standardIo;
    start.inherited = {{kCopyInDoor, standardIo}};
    start.controllingTerminal = controllingTerminal;
    testing::DoorProcess door(start);
    close(standardIo);
    testing::CallerEnd caller(callerEnd);
    ASSERT_TRUE(caller.ReadUntil("The header begins")) << caller.received;
    caller.Send("\x1bj");
    caller.Send("\x1b[A");
    caller.Send("\x1b" "d");  // Alt-D would throw the caller out, exit code 1
    ASSERT_TRUE(caller.ReadUntil("Press a key...")) << caller.received.substr(caller.received.size() - 200);
    caller.SendAll("\r");  // the caller's own keys may have ended the pause already
    EXPECT_EQ(door.Wait(), 0);
    caller.ReadUntil("(the rest)", 200);
    EXPECT_NE(caller.received.find("Nothing new here."), std::string::npos);
    EXPECT_EQ(caller.received.find("Press a key..."), caller.received.rfind("Press a key..."))
        << "the report reached the caller twice";
    for (const char* local : kLocalScreenOnly) EXPECT_EQ(caller.received.find(local), std::string::npos) << local;
    EXPECT_FALSE(std::filesystem::exists(ShellMark())) << "the caller started the sysop's shell";
    const int16_t left = DropFileOnDisk().Integer(drop_field::kMinutesLeft);
    EXPECT_TRUE(left == 45 || left == 44) << "minutes written back: " << left;
  }
};

// The pty is the door's standard I/O and its controlling terminal, as a BBS
// that runs doors on a pty hands it over.
TEST_F(CallerOnStandardIoTest, ThePtyByEveryNameIsTheCallersLine) {
  const std::string link = home / "line-link";
  std::vector<std::string> names = {"/dev/tty", "/dev/stdin", "/dev/fd/0", "/proc/self/fd/0", "(the pts path)",
                                    link, "fd:0", "fd:" + std::to_string(kCopyInDoor), "telnet:0", "stdio"};
  for (const std::string& form : names) {
    for (const char* suffix : {"", ",utf8"}) {
      testing::PtyPair pty = testing::OpenTerminal();
      std::filesystem::remove(link);
      std::filesystem::create_symlink(pty.slaveName, link);
      const int slave = open(pty.slaveName.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
      ASSERT_GE(slave, 0);
      const std::string name = form == "(the pts path)" ? pty.slaveName : form;
      CallAndPressSysopKeys(slave, pty.master, name + suffix, true);
    }
  }
}

// A socket as the door's standard I/O, named by its descriptor or as stdio:
// no transcript of the local screen, no line meant for the sysop reaches it.
TEST_F(CallerOnStandardIoTest, TheSocketByEveryNameIsTheCallersLine) {
  const std::string copy = std::to_string(kCopyInDoor);
  for (const std::string& name : std::vector<std::string>{"fd:0", "fd:" + copy, "telnet:" + copy, "stdio", "stdio,utf8"}) {
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
    CallAndPressSysopKeys(sockets[1], sockets[0], name, false);
  }
  for (const std::string& name : std::vector<std::string>{"stdio", "fd:" + copy}) {
    testing::TcpConnection connection;
    ASSERT_TRUE(connection.Connected());
    const int bbs = connection.bbs;
    connection.bbs = -1;
    CallAndPressSysopKeys(bbs, connection.TakeCaller(), name, false);
  }
}

}  // namespace
}  // namespace quillbrook
