#pragma once
// The door binary held at its closing pause for the sysop's keys, with the
// sysop in one of two places: at the door's own terminal (a tmux pane, the
// caller on a pty), or at quillbrook-monitor in a pane of its own while the
// caller is on the door's standard I/O (a socketpair), as a BBS that runs
// doors on standard I/O hands the caller over.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "support/caller_end.h"
#include "support/door_in_pane.h"
#include "support/door_process.h"
#include "support/pty_pair.h"
#include "support/report_home.h"
#include "support/tmux_pane.h"

namespace quillbrook::testing {

class SysopBinaryRig : public ::testing::Test, public ReportHome {
 protected:
  SysopBinaryRig() {
    home.Write("DOOR/QUILLBY.INI", kPausingSettings);
    MakeCallRemote();
    WriteDropFile();
    home.MakeDirectory("BBS/DISPLAY");
    // A node's socket of its own: doors of other tests run beside this one.
    environment["QUILLBROOK_MONITOR_DIR"] = home / "watch";
  }

  // A shell that leaves a mark and says so on its standard output.
  void UseMarkingShell() {
    std::string shell = home.Write("shell.sh", "#!/bin/sh\ntouch '" + ShellMark() + "'\necho SHELL-RAN\n");
    chmod(shell.c_str(), 0755);
    environment["SHELL"] = shell;
  }
  std::string ShellMark() const { return home / "shell-ran"; }
  bool ShellRan() const { return std::filesystem::exists(ShellMark()); }

  // The door in `terminal`, its caller on a pty, up to the closing pause.
  void StartAtTerminal() {
    if (!tmux_test::TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
    LaunchAtTerminal();
    ASSERT_TRUE(caller->ReadUntil("Press a key...")) << caller->received;
    ASSERT_TRUE(terminal.WaitForRowWith(0, "SAMPLE CALLER")) << terminal.Capture();
  }
  // The door started in `terminal`, its caller on a pty, waiting for nothing.
  void LaunchAtTerminal() {
    PtyPair line = OpenPtyPair();
    environment["QUILLBROOK_COM1"] = line.slaveName;
    caller = std::make_unique<CallerEnd>(line.master);
    ASSERT_TRUE(terminal.Start(DoorPaneCommand(Start(), terminal)));
  }
  int ExitCodeAtTerminal() { return PaneExitCode(terminal); }

  // The door with its caller on standard I/O, up to the closing pause, and
  // a monitor attached to it in `monitor`.
  void StartOnStandardIoWithMonitor() {
    if (!tmux_test::TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
    environment["QUILLBROOK_COM1"] = "stdio";
    DoorStart start = Start();
    start.standardInput = sockets[1];
    start.standardOutput = sockets[1];
    door = std::make_unique<DoorProcess>(start);
    close(sockets[1]);
    caller = std::make_unique<CallerEnd>(sockets[0]);
    ASSERT_TRUE(caller->ReadUntil("Press a key...")) << caller->received;
    AttachMonitor();
  }
  void AttachMonitor() {
    ASSERT_TRUE(monitor.Start("QUILLBROOK_MONITOR_DIR='" + environment["QUILLBROOK_MONITOR_DIR"] + "' '"
                              QUILLBROOK_MONITOR_BINARY "' 1; exec sleep 60"));
    ASSERT_TRUE(monitor.WaitForRowWith(0, "SAMPLE CALLER")) << monitor.Capture();
  }

  // What reaches the caller within a moment, and nothing more than that.
  std::string CallerGetsMeanwhile(int ms = 300) {
    size_t before = caller->received.size();
    caller->ReadUntil("(nothing that the door sends)", ms);
    return caller->received.substr(before);
  }

  tmux_test::TmuxPane terminal;
  tmux_test::TmuxPane monitor;
  std::unique_ptr<DoorProcess> door;
  std::unique_ptr<CallerEnd> caller;
};

}  // namespace quillbrook::testing
