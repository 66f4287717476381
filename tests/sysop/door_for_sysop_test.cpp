// The console through the door it is given: the door's own key wait and
// transfer watches, the bar on a text screen, real files, a scripted
// transfer or the real engine on a recording line.
#include "sysop/door_for_sysop.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "bbs_home/bbs_home.h"
#include "call/exit.h"
#include "door/door_records.h"
#include "input/wait_key.h"
#include "output/ending_texts.h"
#include "platform/screen/speaker.h"
#include "platform/system/clock_linux.h"
#include "platform/system/program_end.h"
#include "platform/transfer/file_transfer_linux.h"
#include "records/bbs_records.h"
#include "support/door_fixture.h"
#include "support/end_signals_installed.h"
#include "support/fake_file_transfer.h"
#include "support/fake_node_monitor.h"
#include "support/sysop_key_codes.h"
#include "support/test_text.h"
#include "sysop/screen_sysop_console.h"
#include "sysop/status_bar.h"

namespace quillbrook {
namespace {

using sysop_test::kAltC;
using sysop_test::kAltD;
using sysop_test::kAltS;
using sysop_test::kAltT;

struct SendRig {
  explicit SendRig(FileTransfer& transfer) : sysopDoor(door, transfer), screen(speaker), console(screen) {
    line = &fixture.MakeCallRemote();
    door.flags.timeLimitOn = true;
    door.callTime = {60, fixture.clock.now.hour, fixture.clock.now.minute};
    console.Attach(sysopDoor);
  }
  // Alt-S, the name typed on the local keyboard and Enter; the exit code
  // when the door ended, else -1.
  int SendNamed(const std::string& name) { return Named(kAltS, name); }
  int Named(uint8_t hotKey, const std::string& name) {
    for (char c : name) fixture.keyboard.keys.push_back(static_cast<uint8_t>(c));
    fixture.keyboard.keys.push_back(13);
    return Press(hotKey);
  }
  int Press(uint8_t hotKey) {
    LocalKey key{hotKey, true};
    try {
      WithEndingShown(door, [&] { EXPECT_TRUE(console.HandleHotKey(key)); });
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
  ScreenSysopConsole console;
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
    transfer.steps = {{1, "up.zip", 1000, 4000}, {1, "up.zip", 3000, 4000}};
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

// A chat and a name being typed wait for keys through the door's own wait:
// the caller hanging up, the time limit and the BBS's signals end the call
// from inside them just as from any other wait.
TEST(SysopModes, TheDoorsWatchesEndTheCallFromInsideAChatAndTheNameEditor) {
  struct Case {
    uint8_t mode;
    const char* ending;
    int code;
  } cases[] = {
      {kAltC, "carrier lost", 99}, {kAltC, "time up", 0}, {kAltC, "SIGHUP", 99}, {kAltC, "SIGTERM", 0},
      {kAltT, "carrier lost", 99}, {kAltT, "time up", 0}, {kAltT, "SIGHUP", 99}, {kAltT, "SIGTERM", 0},
  };
  for (const Case& c : cases) {
    testing::EndSignalsInstalled signals;
    testing::FakeFileTransfer transfer;
    SendRig rig(transfer);
    std::string ending = c.ending;
    rig.fixture.keyboard.keys = {'a'};  // a key for the mode first, then the ending
    bool ended = false;
    rig.fixture.keyboard.onKeyWaiting = [&] {
      if (ended || !rig.fixture.keyboard.keys.empty()) return;
      ended = true;
      if (ending == "carrier lost") rig.line->DropCarrier();
      if (ending == "time up") rig.fixture.clock.now.minute += 61;
      if (ending == "SIGHUP") raise(SIGHUP);
      if (ending == "SIGTERM") raise(SIGTERM);
    };
    EXPECT_EQ(rig.Press(c.mode), c.code) << int(c.mode) << " " << c.ending;
    EXPECT_TRUE(ended) << int(c.mode) << " " << c.ending;
    if (ending == "time up") {
      EXPECT_NE(rig.line->sent.find("Your time limit has expired"), std::string::npos) << int(c.mode);
    }
  }
}

// Alt-T refuses what is no plain file at once, and says so on the bar; the
// caller is sent nothing.
TEST(SysopTypeFile, NamesThatAreNoPlainFileAreRefusedOnTheBar) {
  testing::FakeFileTransfer transfer;
  SendRig rig(transfer);
  rig.fixture.home.MakeDirectory("NOTES");
  ASSERT_EQ(mkfifo(rig.fixture.Path("PIPE").c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", rig.fixture.Path("ZERO").c_str()), 0);
  for (const char* name : {"C:\\NOTES", "C:\\PIPE", "C:\\ZERO", "C:\\GONE"}) {
    EXPECT_EQ(rig.Named(kAltT, name), -1) << name;
    EXPECT_EQ(rig.BarRow(2), std::string(" No file to show: ") + name) << name;
  }
  EXPECT_EQ(rig.line->sent, "");
  EXPECT_EQ(rig.fixture.console.written, "");

  rig.fixture.home.Write("NEWS.ASC", "Fresh news\r\n");
  EXPECT_EQ(rig.Named(kAltT, "C:\\NEWS"), -1);
  EXPECT_EQ(rig.line->sent, "Fresh news\r\n");
}

// The board's name is the records' text: no macro in it runs.
TEST(SysopThrowOut, TheBoardsNameReachesTheCallerAsItIs) {
  testing::FakeFileTransfer transfer;
  SendRig rig(transfer);
  rig.door.caller.name = "ANNA";
  rig.door.board.name = "@USERNAME@ BBS";
  EXPECT_EQ(rig.Press(kAltD), 1);
  EXPECT_EQ(rig.line->sent, "\r\nStandby as control returns to @USERNAME@ BBS\r\n");
}

// While a monitor watches, the bar's first row names the node as the
// monitor does, fitted to the bar; alone again, it shows the caller's row.
TEST(SysopBar, NamesTheWatchedNodeWhileAMonitorIsAttached) {
  testing::DoorFixture f;
  testing::FakeNodeMonitor monitor;
  Door door{Platform{f.files, f.clock, f.environment, f.console, f.keyboard, f.launcher, f.lines, f.sysop, monitor}};
  door.flags.nodeNumber = 2;
  door.flags.dropFileRead = door.flags.configRead = true;
  door.caller.name = "ANNA CALLER";
  door.board.name = "Brambly Hedge BBS";
  door.bbsHome = "/srv/" + std::string(60, 'h');
  testing::FakeFileTransfer transfer;
  DoorForSysop sysopDoor(door, transfer);
  const auto firstRow = [&] {
    std::string row = RowText(RenderStatusPage(BarPage::kCaller, sysopDoor.Facts(), StatusBarColours{})[0]);
    return row.substr(0, row.find_last_not_of(' ') + 1);
  };
  EXPECT_EQ(firstRow().substr(0, 13), " ANNA CALLER ");
  monitor.attached = 1;
  // 80 columns: the margin, then the home's end in what is left.
  EXPECT_EQ(firstRow(), " node 2 of Brambly Hedge BBS (..." + std::string(33, 'h') + "): ANNA CALLER");
  monitor.attached = 0;
  EXPECT_EQ(firstRow().substr(0, 13), " ANNA CALLER ");
}

// Whatever the console changed is in the drop file however the door ends.
TEST(SysopChanges, ReachTheDropFileHoweverTheDoorEnds) {
  struct Case {
    const char* ending;
    int code;
  } cases[] = {{"run-time error", 0}, {"SIGTERM", 0}, {"SIGHUP", 99}, {"throw-out", 1}};
  for (const Case& c : cases) {
    testing::EndSignalsInstalled signals;
    testing::FakeFileTransfer transfer;
    SendRig rig(transfer);
    rig.door.flags.nodeNumber = 1;
    DropFileRecord drop = bbs_home::SampleDropFile();
    drop.SetInteger(drop_field::kMinutesLeft, 30);
    drop.SetWord(drop_field::kSecurityLevel, 20);
    bbs_home::WriteRecords(rig.fixture.Path("PCEDOOR.DA1"), std::vector{drop});
    LoadDropFile(rig.door);
    ASSERT_TRUE(rig.door.flags.dropFileRead);
    std::string ending = c.ending;
    int code = RunDoor(rig.door, [&] {
      for (uint8_t key : {uint8_t{200}, uint8_t{137}, uint8_t{165}, uint8_t{175}}) rig.Press(key);
      if (ending == "run-time error") RaiseRunTimeError(100);
      if (ending == "SIGTERM") raise(SIGTERM);
      if (ending == "SIGHUP") raise(SIGHUP);
      LocalKey throwOut{kAltD, true};
      if (ending == "throw-out") rig.console.HandleHotKey(throwOut);
      WaitKey(rig.door);
    });
    EXPECT_EQ(code, c.code) << c.ending;
    std::string bytes = testing::ReadFileBytes(rig.fixture.Path("PCEDOOR.DA1"));
    ASSERT_EQ(bytes.size(), DropFileRecord::kSize) << c.ending;
    DropFileRecord written;
    std::copy(bytes.begin(), bytes.end(), written.bytes.begin());
    EXPECT_EQ(written.Integer(drop_field::kMinutesLeft), 31) << c.ending;
    EXPECT_EQ(written.Word(drop_field::kSecurityLevel), 25) << c.ending;
    EXPECT_EQ(written.Byte(drop_field::kKillUser), 1) << c.ending;
    EXPECT_EQ(written.Byte(drop_field::kVipFlag), 1) << c.ending;
  }
}

}  // namespace
}  // namespace quillbrook
