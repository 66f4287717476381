/*
 * Checks the door's start: how the home directory is built from the environment's text, and how
 * DoorInit combines the drop file, the system configuration and the command line into flags,
 * colours and an open line. The records are written to the scratch home first, because DoorInit
 * reads them from there. The fakes then show which line calls were made and in what order.
 */
#include "call/startup.h"

#include <gtest/gtest.h>

#include "bbs_home/bbs_home.h"
#include "door/door.h"
#include "output/door_printer.h"
#include "output/output_path.h"
#include "support/door_fixture.h"

namespace quillbrook {
namespace {

TEST(BuildHomeDirectory, EndsInOneBackslashAndHolds79Characters) {
  // The limit of 79 counts the backslash: 78 characters leave room for it, while 100 are cut to 79
  // and get none. Empty text stays empty instead of becoming a lone backslash.
  struct Case {
    std::string pcexpress, home;
  } cases[] = {
      {"C:\\BBS", "C:\\BBS\\"},
      {"C:\\BBS\\", "C:\\BBS\\"},
      {"", ""},
      {std::string(100, 'x'), std::string(79, 'x')},
      {std::string(78, 'x'), std::string(78, 'x') + "\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildHomeDirectory(c.pcexpress), c.home) << c.pcexpress;
}

class DoorInitTest : public ::testing::Test {
 protected:
  DoorInitTest() {
    drop = bbs_home::SampleDropFile();
    // Marks the call as remote, so a test that expects local mode proves that something else
    // decided it.
    drop.SetByte(drop_field::kLocalCall, 0);
  }
  void Init(const std::vector<std::string>& arguments) { DoorInit(fx.door, arguments); }
  testing::DoorFixture fx;
  DropFileRecord drop;
};

// EXPRESS.CF0 is never written here, and its absence outweighs the drop file's remote call.
TEST_F(DoorInitTest, WithoutSystemConfigurationTheCallIsLocalWithDefaultColours) {
  bbs_home::WriteRecords(fx.Path("PCEDOOR.DA0"), std::vector{drop});
  Init({});
  EXPECT_TRUE(fx.door.flags.dropFileRead);
  EXPECT_TRUE(fx.door.flags.localMode);
  EXPECT_FALSE(fx.door.flags.carrierWatch);
  EXPECT_TRUE(fx.door.flags.ansiOn);
  const BoardColours& colours = fx.door.board.colours;
  EXPECT_EQ(colours.theme[0], "\x1b[0;37m");
  EXPECT_EQ(colours.theme[1], "\x1b[0;1;34m");
  EXPECT_EQ(colours.theme[3], "\x1b[0;34m");
  EXPECT_EQ(colours.chatSysop, "\x1b[0;1;33m");
  EXPECT_EQ(colours.chatCaller, "\x1b[0;1;36m");
  // "|51" in a text then looks like "|07".
  std::string line = "|51";
  PrintText(PrinterOf(fx.door), line);
  EXPECT_EQ(fx.console.written, "\x1b[0;37m");
}

TEST_F(DoorInitTest, SecondPassSwitchesOverrideTheDropFile) {
  bbs_home::WriteRecords(fx.Path("PCEDOOR.DA0"), std::vector{drop});
  bbs_home::WriteRecords(fx.Path("EXPRESS.CF0"), std::vector{bbs_home::SampleSystemConfig()});
  // Switches are taken with "-" or "/" and in either case. They have the last word: the drop file
  // says remote, yet local mode is expected.
  Init({"-a", "/L", "-t", "-Q", "-D", "-Ix", "-Z"});
  const DoorFlags& flags = fx.door.flags;
  EXPECT_FALSE(flags.ansiOn);
  EXPECT_TRUE(flags.localMode);
  EXPECT_FALSE(flags.carrierWatch);
  EXPECT_FALSE(flags.timeLimitOn);
  EXPECT_TRUE(flags.quietLocal);
  EXPECT_FALSE(fx.console.directScreen);
  EXPECT_TRUE(fx.lines.calls.empty());  // no line is opened in a local call
}

TEST_F(DoorInitTest, RemoteCallOpensTheLineWithCarrierWatch) {
  bbs_home::WriteRecords(fx.Path("PCEDOOR.DA0"), std::vector{drop});
  SystemConfigRecord config = bbs_home::SampleSystemConfig();
  config.SetByte(config_field::kUartIrq, 5);
  config.SetWord(config_field::kUartBase, 0x2E8);
  bbs_home::WriteRecords(fx.Path("EXPRESS.CF0"), std::vector{config});
  drop.SetByte(drop_field::kComPort, 2);
  // SetByte changes only the record in memory, so the port number reaches DoorInit through this
  // second write.
  bbs_home::WriteRecords(fx.Path("PCEDOOR.DA0"), std::vector{drop});
  Init({});
  EXPECT_TRUE(fx.door.flags.carrierWatch);
  // Stops the test here if no line was opened, since fx.lines.opened is dereferenced below.
  ASSERT_TRUE(fx.door.port);
  // Port 2 of the drop file becomes index 1, counted from zero. Base 02E8 and IRQ 5 come from the
  // configuration, and 0D is 13, the IRQ plus 8, as PC interrupt vectors are numbered for the
  // first eight IRQs.
  EXPECT_EQ(fx.lines.calls,
            (std::vector<std::string>{"UseUartDriver", "SetPortAddress(1,02E8,5,0D)", "OpenPort(1,5000,5000)"}));
  EXPECT_EQ(fx.lines.opened->calls,
            (std::vector<std::string>{"SetDtr(1)", "SetRts(1)", "EnableHardwareFlow(4000,500,0A)",
                                      "ClearPortOptions(0020)"}));
}

}  // namespace
}  // namespace quillbrook
