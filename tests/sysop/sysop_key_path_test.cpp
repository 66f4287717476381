// The local keys' road from where the sysop types them to the door's wait
// and the sysop console: the door's terminal keyboard on a pty, a monitor's
// keys over the node's real socket, the console on the door.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "input/wait_key.h"
#include "output/ending_texts.h"
#include "platform/keyboard/keyboard_linux.h"
#include "platform/monitor/monitor_keyboard.h"
#include "platform/screen/cp437.h"
#include "platform/screen/speaker.h"
#include "platform/system/program_end.h"
#include "support/door_fixture.h"
#include "support/fake_file_transfer.h"
#include "support/monitor_peer.h"
#include "support/pty_pair.h"
#include "support/served_node.h"
#include "sysop/door_for_sysop.h"
#include "sysop/screen_sysop_console.h"

namespace quillbrook {
namespace {

struct OpenFd {
  explicit OpenFd(int descriptor) : fd(descriptor) {}
  ~OpenFd() { close(fd); }
  int fd;
};

// A key as the sysop presses it at each place: the bytes the terminal
// sends, the reads a monitor's key message carries.
struct Pressed {
  std::string terminal;
  std::string monitor;
};

Pressed Typed(uint8_t character) {
  std::string byte(1, static_cast<char>(character));
  return {character < 0x80 ? byte : std::string(Cp437ToUtf8(character)), byte};
}
Pressed Extended(const std::string& sequence, uint8_t scan) {
  return {sequence, std::string{'\0', static_cast<char>(scan)}};
}

struct KeyPathRig {
  explicit KeyPathRig(KeySource where) : atMonitor(where == KeySource::kMonitor) {
    door.flags.timeLimitOn = false;
    door.callTime = {60, fx.clock.now.hour, fx.clock.now.minute};
    console.Attach(sysopDoor);
    EXPECT_EQ(served.monitor.Listen(1), "");
    peer = std::make_unique<monitor_test::MonitorPeer>(served.SocketPath());
    peer->Greet(monitor_wire::kPurposeAttach);
  }
  void Press(const Pressed& key) {
    if (atMonitor) {
      peer->SendKey(key.monitor);
    } else {
      const std::string& bytes = key.terminal;
      ASSERT_EQ(write(pty.master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
  }

  bool atMonitor;
  testing::DoorFixture fx;
  monitor_test::ServedNode served;
  testing::PtyPair pty = testing::OpenPtyPair();
  OpenFd master{pty.master};
  OpenFd slave{open(pty.slaveName.c_str(), O_RDWR | O_NOCTTY)};
  MonitorKeyboard keyboard{std::make_unique<TerminalKeyboard>(slave.fd), served.monitor};
  SilentSpeaker speaker;
  TextScreen screen{speaker};
  ScreenSysopConsole console{screen};
  Door door{Platform{fx.files, fx.clock, fx.environment, fx.console, keyboard, fx.launcher, fx.lines, console,
                     served.monitor}};
  testing::FakeFileTransfer transfer;
  DoorForSysop sysopDoor{door, transfer};
  std::unique_ptr<monitor_test::MonitorPeer> peer;
};

class SysopKeyPath : public ::testing::TestWithParam<KeySource> {};

// Every CP437 letter from 80h up, typed, reaches the wait as itself,
// though its code is that of some hot key; nothing of the call changes.
TEST_P(SysopKeyPath, TypedLettersReachTheWaitAsThemselves) {
  KeyPathRig rig(GetParam());
  for (int code = 0x80; code <= 0xFF; ++code) {
    rig.Press(Typed(static_cast<uint8_t>(code)));
    EXPECT_EQ(WaitKey(rig.door), code);
    EXPECT_FALSE(rig.door.flags.keyFromRemote);
    EXPECT_FALSE(rig.door.localKey.extended) << code;
    EXPECT_EQ(rig.door.localKey.source, GetParam()) << code;
  }
  EXPECT_EQ(rig.door.callTime.timeAllowed, 60);
  EXPECT_EQ(rig.door.caller.securityLevel, 0);
  EXPECT_EQ(rig.door.caller.killUser, 0);
  EXPECT_EQ(rig.console.Page(), BarPage::kCaller);
  EXPECT_TRUE(rig.fx.launcher.runs.empty());
}

// The hot keys with those codes, pressed as the extended keys they are,
// are the console's: each is taken (the wait delivers the key after it) or
// ends the call. Keys that open a mode get the key that leaves it.
TEST_P(SysopKeyPath, HotKeysAreTheConsoles) {
  const Pressed enter = Typed('\r');
  struct Case {
    const char* name;
    Pressed key;
    std::vector<Pressed> then;
    int exitCode;  // -1: the call goes on
  } cases[] = {
      {"F1", Extended("\x1bOP", 59), {}, -1},        {"F2", Extended("\x1bOQ", 60), {}, -1},
      {"F3", Extended("\x1bOR", 61), {}, -1},        {"F9", Extended("\x1b[20~", 67), {}, -1},
      {"F10", Extended("\x1b[21~", 68), {}, -1},     {"Up", Extended("\x1b[A", 72), {}, -1},
      {"Down", Extended("\x1b[B", 80), {}, -1},      {"PgUp", Extended("\x1b[5~", 73), {}, -1},
      {"PgDn", Extended("\x1b[6~", 81), {}, -1},     {"Alt-=", Extended("\x1b=", 131), {}, -1},
      {"Alt--", Extended("\x1b-", 130), {}, -1},     {"Alt-K", Extended("\x1bk", 37), {}, -1},
      {"Alt-V", Extended("\x1bv", 47), {}, -1},      {"Alt-J", Extended("\x1bj", 36), {}, -1},
      {"Alt-C", Extended("\x1b" "c", 46), {Extended("\x1b" "c", 46)}, -1},
      {"Alt-T", Extended("\x1bt", 20), {enter}, -1}, {"Alt-S", Extended("\x1bs", 31), {enter}, -1},
      {"Alt-H", Extended("\x1bh", 35), {}, 0},       {"Alt-D", Extended("\x1b" "d", 32), {}, 1},
      {"Alt-L", Extended("\x1bl", 38), {}, 0},
  };
  for (const Case& c : cases) {
    KeyPathRig rig(GetParam());
    rig.Press(c.key);
    for (const Pressed& next : c.then) rig.Press(next);
    // The key after them comes once the door has nothing left to take.
    bool pressed = false;
    rig.fx.clock.onWait = [&](WaitSet&) {
      if (!pressed) rig.Press(Typed('x'));
      return !std::exchange(pressed, true);
    };
    int exitCode = -1;
    uint8_t delivered = 0;
    try {
      WithEndingShown(rig.door, [&] { delivered = WaitKey(rig.door); });
    } catch (const ProgramEnd& end) {
      exitCode = end.exitCode;
    }
    EXPECT_EQ(exitCode, c.exitCode) << c.name;
    if (c.exitCode < 0) {
      EXPECT_EQ(delivered, 'x') << c.name;
    }
    // The shell runs for the terminal's key only.
    const bool shell = std::string(c.name) == "Alt-J";
    EXPECT_EQ(rig.fx.launcher.runs.size(), shell && !rig.atMonitor ? 1u : 0u) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(Places, SysopKeyPath, ::testing::Values(KeySource::kTerminal, KeySource::kMonitor),
                         [](const auto& info) {
                           return info.param == KeySource::kMonitor ? "AtAMonitor" : "AtTheTerminal";
                         });

}  // namespace
}  // namespace quillbrook
