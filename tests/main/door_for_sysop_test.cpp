// Alt-S through the door the console is given: the door's own transfer
// watches, the bar on a text screen, a scripted transfer or the real engine
// on a recording line.
#include "main/door_for_sysop.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/screen/speaker.h"
#include "platform/sysop/sysop_console_linux.h"
#include "platform/system/clock_linux.h"
#include "platform/system/program_end.h"
#include "platform/transfer/fake_file_transfer.h"
#include "platform/transfer/file_transfer_linux.h"
#include "support/door_fixture.h"

namespace quillbrook {
namespace {

constexpr uint8_t kAltS = 159;

struct SendRig {
  explicit SendRig(FileTransfer& transfer) : sysopDoor(door, transfer), screen(speaker), console(screen) {
    door.flags.localMode = false;
    door.flags.carrierWatch = true;
    door.flags.timeLimitOn = true;
    door.callTime = {60, fixture.clock.now.hour, fixture.clock.now.minute};
    auto port = std::make_unique<testing::FakeSerialLine>();
    line = port.get();
    door.port = std::move(port);
    console.Attach(sysopDoor);
  }
  // Alt-S, the name typed on the local keyboard and Enter; the exit code
  // when the door ended, else -1.
  int SendNamed(const std::string& name) {
    for (char c : name) fixture.keyboard.keys.push_back(static_cast<uint8_t>(c));
    fixture.keyboard.keys.push_back(13);
    uint8_t key = kAltS;
    try {
      EXPECT_TRUE(console.HandleHotKey(key));
    } catch (const ProgramEnd& end) {
      return end.exitCode;
    }
    return -1;
  }
  std::string BarRow(int row) {
    std::string text;
    for (int column = 1; column <= 80; ++column) text += static_cast<char>(screen.At(column, row).character);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }

  testing::DoorFixture fixture;
  Door& door = fixture.door;
  DoorForSysop sysopDoor;
  SilentSpeaker speaker;
  TextScreen screen;
  LinuxSysopConsole console;
  testing::FakeSerialLine* line = nullptr;
};

// The bar moves as the transfer goes and the sysop's screen is brought up
// to date at each step; Esc aborts the transfer alone, while the caller's
// watches end the whole call as anywhere else.
TEST(SysopSendFile, ProgressOnTheBarAndTheEndsOfATransfer) {
  struct Case {
    const char* what;
    int code;  // -1: the door goes on
    TransferStop stop;
    const char* bar;
  } cases[] = {
      {"escape", -1, TransferStop::kCancel, " aborted"},
      {"carrier lost", 99, TransferStop::kQuit, nullptr},
      {"time up", 0, TransferStop::kCancel, nullptr},
      {"to the end", -1, TransferStop::kNone, " sent"},
  };
  for (const Case& c : cases) {
    testing::FakeFileTransfer transfer;
    SendRig rig(transfer);
    std::string what = c.what;
    transfer.steps = {{1, "up.zip", 1000, 4000, 1100}, {1, "up.zip", 3000, 4000, 3200}};
    std::string barAtSecondStep;
    int flushesAtStart = 0, flushesAtSecondStep = 0;
    transfer.beforeStep = [&](size_t step) {
      if (step == 0) flushesAtStart = rig.fixture.console.flushes;
      if (step != 1) return;
      barAtSecondStep = rig.BarRow(2);
      flushesAtSecondStep = rig.fixture.console.flushes;
      if (what == "escape") rig.fixture.keyboard.keys = {'x', 0, 59, 27};
      if (what == "carrier lost") rig.line->DropCarrier();
      if (what == "time up") rig.fixture.clock.now.minute += 61;
    };
    EXPECT_EQ(rig.SendNamed("up.zip"), c.code) << c.what;
    EXPECT_EQ(transfer.asked, std::vector<std::vector<std::string>>{{"up.zip"}}) << c.what;
    EXPECT_EQ(barAtSecondStep, " Sending 1000 of 4000 bytes (25%): up.zip") << c.what;
    EXPECT_GT(flushesAtSecondStep, flushesAtStart) << c.what;
    EXPECT_EQ(transfer.stopped.value_or(TransferStop::kNone), c.stop) << c.what;
    if (c.bar) {
      EXPECT_EQ(rig.BarRow(2), c.bar) << c.what;
    }
  }
}

// Names the engine refuses, and no sender to start: the bar says why and
// not a byte goes to the caller.
TEST(SysopSendFile, RefusalsAndAMissingSenderOnlyTellTheSysop) {
  LinuxClock clock;
  testing::FakeEnvironment environment;
  LinuxFileTransfer transfer(environment, clock);
  SendRig rig(transfer);
  std::string directory = rig.fixture.home.MakeDirectory("outbox");
  std::string fifo = rig.fixture.Path("outbox/pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string file = rig.fixture.home.Write("outbox/up.zip", "data");
  std::string emptyPath = rig.fixture.home.MakeDirectory("no-programs");
  struct Case {
    std::string name;
    std::string bar;
  } cases[] = {
      {directory, " " + directory + " is not a plain file"},
      {fifo, " " + fifo + " is not a plain file"},
      {"/dev/null", " /dev/null is not a plain file"},
      {rig.fixture.Path("outbox/gone.zip"), " cannot read " + rig.fixture.Path("outbox/gone.zip") +
                                                ": No such file or directory"},
      {file, " Z-Modem sender not found (install lrzsz)"},
  };
  environment.values["PATH"] = emptyPath;
  for (const Case& c : cases) {
    EXPECT_EQ(rig.SendNamed(c.name), -1) << c.name;
    EXPECT_EQ(rig.BarRow(2), c.bar.substr(0, 80)) << c.name;
  }
  EXPECT_EQ(rig.line->sent, "");
  EXPECT_EQ(rig.fixture.console.written, "");
}

}  // namespace
}  // namespace quillbrook
