// The door binary and the sysop's shell (Alt-J): it runs only on a terminal
// that is the sysop's own, never on the caller's line and never for a key
// typed at a node monitor.
#include "support/sysop_binary_rig.h"

namespace quillbrook {
namespace {

class SysopShellTest : public testing::SysopBinaryRig {
 protected:
  void ExpectMinutesWrittenBack() {
    int16_t left = DropFileOnDisk().Integer(drop_field::kMinutesLeft);
    EXPECT_TRUE(left == 45 || left == 44) << left;
  }
};

// With the caller on standard I/O a shell would read the caller's keys and
// write to the caller: the monitor's Alt-J is refused on the bar, and the
// caller sees nothing of it.
TEST_F(SysopShellTest, RefusedWhenTheCallerIsOnStandardIo) {
  UseMarkingShell();
  StartOnStandardIoWithMonitor();
  monitor.SendKeys({"M-j"});
  EXPECT_TRUE(monitor.WaitForRowWith(1, "No shell here: the sysop's terminal is the caller's line"))
      << monitor.Capture();
  EXPECT_EQ(CallerGetsMeanwhile(), "");
  EXPECT_FALSE(ShellRan());
  caller->Send("x");  // the call goes on: the pause takes the caller's key
  EXPECT_EQ(door->Wait(), 0);
  ExpectMinutesWrittenBack();
}

// A shell started for a monitor's key would run on the door's terminal, in
// front of whoever sits there: refused. The same key at the door's own
// terminal runs it.
TEST_F(SysopShellTest, RefusedForAMonitorsKeyAndRunForTheTerminals) {
  UseMarkingShell();
  StartAtTerminal();
  AttachMonitor();
  monitor.SendKeys({"M-j"});
  EXPECT_TRUE(monitor.WaitForRowWith(1, "No shell from a node monitor")) << monitor.Capture();
  EXPECT_TRUE(terminal.WaitForRowWith(1, "No shell from a node monitor")) << terminal.Capture();
  EXPECT_EQ(CallerGetsMeanwhile(), "");
  EXPECT_FALSE(ShellRan());

  terminal.SendKeys({"M-j"});
  ASSERT_TRUE(caller->ReadUntil("Welcome back, thank you for waiting.")) << caller->received;
  EXPECT_TRUE(ShellRan());
  caller->Send("x");
  EXPECT_EQ(ExitCodeAtTerminal(), 0);
  ExpectMinutesWrittenBack();
}

}  // namespace
}  // namespace quillbrook
