// The door binary with tmux as the sysop's terminal and a pty as the
// caller's line: the status bar as the sysop sees it, and the hot keys
// pressed at the closing pause.
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "support/fresh_minute.h"
#include "support/read_until.h"
#include "support/report_home.h"
#include "support/scratch_directory.h"
#include "support/sysop_binary_rig.h"
#include "support/test_text.h"
#include "support/tmux_pane.h"
#include "support/zmodem_caller.h"

namespace quillbrook {
namespace {

using tmux_test::TmuxPane;

const std::string kSysopColour = "\x1b[1;33m";
const std::string kCallerColour = "\x1b[1;36m";

// A file of random bytes in the door's directory, `size` long.
std::string RandomFile(testing::ReportHome& home, const std::string& name, size_t size, unsigned seed) {
  std::string data(size, '\0');
  std::mt19937 random(seed);
  for (char& byte : data) byte = static_cast<char>(random());
  home.home.Write("DOOR/out/" + name, data);
  return data;
}

class SysopKeysBinaryTest : public testing::SysopBinaryRig {
 protected:
  SysopKeysBinaryTest() {
    SystemConfigRecord config = bbs_home::SampleSystemConfig();
    config.SetText(config_field::kChatSysopColour, kSysopColour);
    config.SetText(config_field::kChatCallerColour, kCallerColour);
    bbs_home::WriteRecords(home / "BBS/EXPRESS.CF1", std::vector{config});
  }

  // The door at the terminal, started early in a minute: the tests check a
  // minute given on the bar.
  void StartDoor() {
    testing::WaitForAFreshMinute();
    LaunchAtTerminal();
  }
  void StartDoorAtThePause() {
    if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
    testing::WaitForAFreshMinute();
    StartAtTerminal();
  }
  void Keys(const std::vector<std::string>& keys) { terminal.SendKeys(keys); }
  void Type(const std::string& text) { terminal.SendKeys({text}, true); }
  bool BarRowHas(size_t row, const std::string& text, int timeoutMs = 5000) {
    return terminal.WaitForRowWith(row, text, timeoutMs);
  }
  bool CallerReads(const std::string& text, int timeoutMs = 5000) { return caller->ReadUntil(text, timeoutMs); }
  // Alt-S and a file's name on the bar: the door starts sz, and the
  // caller's terminal answers its first header by starting rz into
  // `inbox`, which has the caller's end of the line from then on.
  std::unique_ptr<testing::ZmodemCaller> SendToTheReceiver(const std::string& name, const std::string& inbox) {
    Keys({"M-s"});
    EXPECT_TRUE(BarRowHas(0, "File to send to the caller")) << terminal.Capture();
    Type(name);
    Keys({"Enter"});
    if (!CallerReads("**\x18" "B00")) {
      ADD_FAILURE() << "no Z-Modem header came: " << caller->received;
      return nullptr;
    }
    receiverLine_ = caller->Release();
    return std::make_unique<testing::ZmodemCaller>(receiverLine_, false, inbox);
  }

  int receiverLine_ = -1;  // the caller's end, once the receiver has it
};

TEST_F(SysopKeysBinaryTest, BarPagesThenAMinuteMoreAndAHangUp) {
  StartDoorAtThePause();
  EXPECT_TRUE(BarRowHas(1, " Baud rate 28800  LvL 10  Time left 4")) << terminal.Capture();
  struct Page {
    const char* key;
    const char* first;
    const char* second;
  } pages[] = {
      {"F2", " Calls ", " First date "},
      {"F3", " UL(#/Mb) ", " DL(#/Mb) "},
      {"F9", " Up/Dn ", " Alt-C Chat Alt-H Hangup"},
      {"F1", "SAMPLE CALLER", " Baud rate "},
  };
  for (const Page& page : pages) {
    Keys({page.key});
    EXPECT_TRUE(BarRowHas(0, page.first)) << page.key << "\n" << terminal.Capture();
    EXPECT_TRUE(BarRowHas(1, page.second)) << page.key << "\n" << terminal.Capture();
  }
  // The bar's background and its label and value colours.
  std::vector<tmux_test::PaneRow> rows = terminal.Cells();
  EXPECT_EQ(rows[1][1].background, 47);
  EXPECT_EQ(rows[1][1].foreground, 30);   // "Baud rate": black
  EXPECT_EQ(rows[1][11].foreground, 31);  // 28800: red

  Keys({"F10"});
  EXPECT_TRUE(terminal.WaitForRowToRead(0, "")) << terminal.Capture();  // the window is the whole screen
  Keys({"F10"});
  EXPECT_TRUE(BarRowHas(0, "SAMPLE CALLER"));

  Keys({"Up"});
  Keys({"M-h"});
  EXPECT_EQ(ExitCodeAtTerminal(), 0);
  EXPECT_EQ(DropFileOnDisk().Integer(drop_field::kMinutesLeft), 46);  // 45 given, one more
  EXPECT_EQ(caller->received.find("Baud rate"), std::string::npos);
  EXPECT_EQ(caller->received.find("LvL"), std::string::npos);
}

TEST_F(SysopKeysBinaryTest, LevelAndFlagsReachTheDropFileWhenTheCallerIsThrownOut) {
  StartDoorAtThePause();
  Keys({"M-="});
  EXPECT_TRUE(BarRowHas(1, "LvL 15"));
  Keys({"M-k"});
  Keys({"M-v"});
  EXPECT_TRUE(BarRowHas(1, "Vip Yes  Kill User Yes")) << terminal.Capture();
  Keys({"M-d"});
  EXPECT_EQ(ExitCodeAtTerminal(), 1);
  EXPECT_TRUE(CallerReads("\r\nStandby as control returns to Quillbrook Sample BBS\r\n")) << caller->received;
  DropFileRecord written = DropFileOnDisk();
  EXPECT_EQ(written.Word(drop_field::kSecurityLevel), 15);
  EXPECT_EQ(written.Byte(drop_field::kKillUser), 1);
  EXPECT_EQ(written.Byte(drop_field::kVipFlag), 1);
}

TEST_F(SysopKeysBinaryTest, ChangesReachTheDropFileWhenTheCarrierDrops) {
  StartDoorAtThePause();
  Keys({"M--"});
  Keys({"PgDn"});
  EXPECT_TRUE(BarRowHas(1, "LvL 5  Time left 40")) << terminal.Capture();
  caller->Close();  // the caller hangs up
  EXPECT_EQ(ExitCodeAtTerminal(), 99);
  DropFileRecord written = DropFileOnDisk();
  EXPECT_EQ(written.Word(drop_field::kSecurityLevel), 5);
  EXPECT_EQ(written.Integer(drop_field::kMinutesLeft), 40);
}

TEST_F(SysopKeysBinaryTest, LockoutShowsItsFileAndHangsUpWithLevelZero) {
  home.Write("BBS/DISPLAY/LOCKOUT", "You are locked out.\r\n");
  StartDoorAtThePause();
  Keys({"M-l"});
  EXPECT_EQ(ExitCodeAtTerminal(), 0);
  EXPECT_TRUE(CallerReads("You are locked out.")) << caller->received;
  EXPECT_EQ(DropFileOnDisk().Word(drop_field::kSecurityLevel), 0);
}

TEST_F(SysopKeysBinaryTest, ChatBetweenBothSidesUntilTheSysopEndsIt) {
  home.Write("BBS/DISPLAY/CHATSTART", "Chat with the sysop\r\n");
  home.Write("BBS/DISPLAY/CHATEND", "Back to the door\r\n");
  StartDoorAtThePause();
  Keys({"M-c"});
  ASSERT_TRUE(CallerReads("Chat with the sysop\r\n"));
  caller->Send("hi");
  ASSERT_TRUE(CallerReads(kCallerColour + "h" + kCallerColour + "i")) << caller->received;
  Type("yo");
  ASSERT_TRUE(CallerReads(kSysopColour + "y" + kSysopColour + "o")) << caller->received;
  caller->Send("\x1b");  // the caller's Esc does not end it
  usleep(100 * 1000);
  caller->Send("!");
  ASSERT_TRUE(CallerReads(kCallerColour + "!")) << caller->received;
  EXPECT_TRUE(terminal.WaitForText("hiyo!")) << terminal.Capture();
  Keys({"M-c"});
  ASSERT_TRUE(CallerReads("Back to the door\r\n"));
  caller->Send("x");  // the pause goes on after the chat
  EXPECT_EQ(ExitCodeAtTerminal(), 0);
}

TEST_F(SysopKeysBinaryTest, ShellOnTheSysopsTerminalWhileTheCallerWaits) {
  std::string marker = home / "shell-ran";
  std::string shell = home.Write("shell.sh", "#!/bin/sh\ntouch '" + marker + "'\n");
  chmod(shell.c_str(), 0755);
  environment["SHELL"] = shell;
  StartDoorAtThePause();
  Keys({"M-j"});
  ASSERT_TRUE(CallerReads("Welcome back, thank you for waiting.")) << caller->received << terminal.Capture();
  EXPECT_NE(caller->received.find("please wait"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(marker));
  EXPECT_TRUE(BarRowHas(0, "SAMPLE CALLER")) << terminal.Capture();
  caller->Send("x");
  EXPECT_EQ(ExitCodeAtTerminal(), 0);
}

TEST_F(SysopKeysBinaryTest, TypeAFileToTheCaller) {
  home.Write("DOOR/NEWS.ASC", "Fresh news today\r\n");
  StartDoorAtThePause();
  Keys({"M-t"});
  EXPECT_TRUE(BarRowHas(0, "File to type"));
  Type("../UP");  // a directory
  Keys({"Enter"});
  EXPECT_TRUE(BarRowHas(1, "No file to show: ../UP")) << terminal.Capture();
  Keys({"M-t"});
  Type("NEWS");
  EXPECT_TRUE(BarRowHas(1, "NEWS_"));
  Keys({"Enter"});
  EXPECT_TRUE(CallerReads("Fresh news today")) << caller->received;
  caller->Send("x");
  EXPECT_EQ(ExitCodeAtTerminal(), 0);
}

// Alt-S and a name typed on the bar: the caller's rz receives the file as
// it is on disk, and the bar says so.
TEST_F(SysopKeysBinaryTest, SendAFileToTheCallersReceiver) {
  const std::string data = RandomFile(*this, "random.bin", 1 << 20, 13);
  StartDoorAtThePause();
  Keys({"M-s"});
  EXPECT_TRUE(BarRowHas(0, "File to send to the caller")) << terminal.Capture();
  Type("out/random.bin");
  Keys({"Enter"});
  // The caller's terminal starts rz when sz's first header arrives, as a
  // Z-Modem terminal does; sz asks again until rz answers.
  ASSERT_TRUE(CallerReads("**\x18" "B00")) << caller->received;
  EXPECT_TRUE(BarRowHas(1, " Sending out/random.bin, waiting for the caller")) << terminal.Capture();
  testing::ScratchDirectory inbox;
  testing::ZmodemCaller receiver(caller->Release(), false, inbox.path());
  EXPECT_TRUE(terminal.WaitForRowToRead(1, " sent", 10000)) << terminal.Capture();
  EXPECT_EQ(receiver.Finish(), 0);
  std::string received = testing::ReadFileBytes(inbox.path() + "/random.bin");
  EXPECT_EQ(received.size(), data.size());
  EXPECT_TRUE(received == data);
  Keys({"M-h"});
  EXPECT_EQ(ExitCodeAtTerminal(), 0);
}

// Esc on the bar part way: the transfer is aborted, and the receiver's
// answer to the cancel does not end the closing pause; the door goes on
// until the caller presses a key of his own.
TEST_F(SysopKeysBinaryTest, EscapeAbortsASendAndTheReceiversAnswerIsNoKey) {
  const std::string data = RandomFile(*this, "escaped.bin", 16 << 20, 15);
  StartDoorAtThePause();
  testing::ScratchDirectory inbox;
  std::unique_ptr<testing::ZmodemCaller> receiver = SendToTheReceiver("out/escaped.bin", inbox.path());
  ASSERT_TRUE(receiver);
  ASSERT_TRUE(BarRowHas(1, " of " + std::to_string(data.size()) + " bytes (")) << terminal.Capture();
  Keys({"Escape"});
  EXPECT_TRUE(terminal.WaitForRowToRead(1, " aborted", 10000)) << terminal.Capture();
  EXPECT_NE(receiver->Finish(), 0);  // rz gave up, and its answer is on the line
  Keys({"F2"});
  EXPECT_TRUE(BarRowHas(0, " Calls ")) << terminal.Capture();
  ASSERT_EQ(write(receiverLine_, "k", 1), 1);
  EXPECT_EQ(ExitCodeAtTerminal(), 0);
}

// The sysop's keys that end the call, pressed while the door is busy
// showing a long header to a caller who reads it slowly: each acts at the
// next step of the display, not at the pause after it, and the call ends
// as it would there: its exit code, its texts, its records written back.
class KeyInALongHeaderTest : public SysopKeysBinaryTest {
 protected:
  void ExpectTheKeyEndsTheCall(const std::string& key, int exitCode, const std::string& toTheCaller,
                               uint16_t levelWrittenBack) {
    if (!TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
    std::string header;
    for (int line = 0; header.size() < 400 * 1024; ++line) header += "header line " + std::to_string(line) + "\r\n";
    home.Write("DOOR/quillby.ans", header);
    home.Write("DOOR/quillby.asc", header);
    home.Write("BBS/DISPLAY/LOCKOUT", "You are locked out.\r\n");
    StartDoor();
    ASSERT_TRUE(terminal.WaitForRowWith(0, "SAMPLE CALLER")) << terminal.Capture();
    // The door is in the header, which the caller reads at 50 KB/s: eight
    // seconds for all of it.
    ASSERT_TRUE(CallerReads("header line 1\r\n")) << caller->received;
    Keys({key});
    std::string& received = caller->received;
    EXPECT_TRUE(testing::ReadToEnd(caller->fd(), received, 30000, 50 * 1024));
    EXPECT_EQ(ExitCodeAtTerminal(), exitCode);
    EXPECT_LT(received.size(), header.size());
    EXPECT_EQ(received.find("Press a key..."), std::string::npos);
    EXPECT_NE(received.find(toTheCaller), std::string::npos);
    DropFileRecord written = DropFileOnDisk();
    EXPECT_EQ(written.Word(drop_field::kSecurityLevel), levelWrittenBack);
    int16_t left = written.Integer(drop_field::kMinutesLeft);
    EXPECT_TRUE(left == 45 || left == 44) << left;
  }
};

TEST_F(KeyInALongHeaderTest, HangUp) { ExpectTheKeyEndsTheCall("M-h", 0, "", 10); }

TEST_F(KeyInALongHeaderTest, ThrowOut) {
  ExpectTheKeyEndsTheCall("M-d", 1, "\r\nStandby as control returns to Quillbrook Sample BBS\r\n", 10);
}

TEST_F(KeyInALongHeaderTest, LockOut) { ExpectTheKeyEndsTheCall("M-l", 0, "You are locked out.\r\n", 0); }

// Alt-H pressed the moment the receiver has ended, while the door waits
// for the caller's side to fall quiet after the transfer: the key is kept,
// and the call ends as at the pause.
TEST_F(SysopKeysBinaryTest, AHangUpPressedAsTheReceiverEndsEndsTheCall) {
  RandomFile(*this, "tail.bin", 1 << 20, 16);
  StartDoorAtThePause();
  testing::ScratchDirectory inbox;
  std::unique_ptr<testing::ZmodemCaller> receiver = SendToTheReceiver("out/tail.bin", inbox.path());
  ASSERT_TRUE(receiver);
  EXPECT_EQ(receiver->Finish(), 0);
  Keys({"M-h"});
  EXPECT_EQ(ExitCodeAtTerminal(), 0);
  int16_t left = DropFileOnDisk().Integer(drop_field::kMinutesLeft);
  EXPECT_TRUE(left == 45 || left == 44) << left;
}

// A minute more given while a file goes out: the key waits for the end of
// the transfer and is applied then, and the minute is written back.
TEST_F(SysopKeysBinaryTest, AMinuteGivenDuringATransferIsAppliedAfterIt) {
  const std::string data = RandomFile(*this, "minute.bin", 16 << 20, 17);
  StartDoorAtThePause();
  testing::ScratchDirectory inbox;
  std::unique_ptr<testing::ZmodemCaller> receiver = SendToTheReceiver("out/minute.bin", inbox.path());
  ASSERT_TRUE(receiver);
  ASSERT_TRUE(BarRowHas(1, " of " + std::to_string(data.size()) + " bytes (")) << terminal.Capture();
  Keys({"Up"});
  EXPECT_EQ(receiver->Finish(), 0);
  // The key acts as the transfer ends, in place of its notice, as a hot
  // key pressed at the pause would.
  EXPECT_TRUE(BarRowHas(1, "Time left 46", 30000)) << terminal.Capture();
  Keys({"M-h"});
  EXPECT_EQ(ExitCodeAtTerminal(), 0);
  EXPECT_EQ(DropFileOnDisk().Integer(drop_field::kMinutesLeft), 46);  // 45 given, one more
}

// Processes anywhere on the machine that run `program` with an argument
// that holds `text`: each one's parent.
std::vector<pid_t> ParentsOfProcessesRunning(const std::string& program, const std::string& text) {
  std::vector<pid_t> parents;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream file(entry.path() / "cmdline", std::ios::binary);
    std::vector<std::string> words;
    for (std::string word; std::getline(file, word, '\0');) words.push_back(word);
    if (words.empty() || std::filesystem::path(words[0]).filename() != program) continue;
    if (std::none_of(words.begin() + 1, words.end(),
                     [&](const std::string& word) { return word.find(text) != std::string::npos; })) {
      continue;
    }
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    parents.push_back(parent);
  }
  return parents;
}

// A transfer cut off part way: the caller hangs up, or the BBS ends the
// door. The door ends as it would at any wait, its records are written
// back (with the minute the sysop gave before the transfer), and no sz is
// left in the process table.
class CutOffTransferTest : public SysopKeysBinaryTest {
 protected:
  void CutOff(const std::function<void(testing::ZmodemCaller&, pid_t door)>& cut, int exitCode) {
    // Named after the test: the process table is shared with the tests
    // that run beside this one.
    const std::string name = std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".bin";
    const std::string data = RandomFile(*this, name, 16 << 20, 14);
    StartDoorAtThePause();
    const int given = drop.Integer(drop_field::kMinutesLeft);
    Keys({"Up"});
    ASSERT_TRUE(BarRowHas(1, "Time left " + std::to_string(given + 1))) << terminal.Capture();
    testing::ScratchDirectory inbox;
    std::unique_ptr<testing::ZmodemCaller> receiver = SendToTheReceiver("out/" + name, inbox.path());
    ASSERT_TRUE(receiver);
    ASSERT_TRUE(BarRowHas(1, " of " + std::to_string(data.size()) + " bytes (")) << terminal.Capture();
    std::vector<pid_t> door = ParentsOfProcessesRunning("sz", name);
    ASSERT_EQ(door.size(), 1u);  // the table shows it while it runs
    cut(*receiver, door[0]);
    EXPECT_EQ(ExitCodeAtTerminal(), exitCode);
    int16_t left = DropFileOnDisk().Integer(drop_field::kMinutesLeft);
    EXPECT_TRUE(left == given + 1 || left == given) << left;  // a minute may have gone by
    EXPECT_EQ(ParentsOfProcessesRunning("sz", name).size(), 0u);
  }
};

TEST_F(CutOffTransferTest, TheCallerHangsUp) {
  CutOff([](testing::ZmodemCaller& receiver, pid_t) { receiver.HangUp(); }, 99);
}

TEST_F(CutOffTransferTest, TheBbsEndsTheDoor) {
  CutOff([](testing::ZmodemCaller&, pid_t door) { kill(door, SIGTERM); }, 0);
}

// Alt-H part way: the transfer is aborted and the call ends as at a wait.
TEST_F(CutOffTransferTest, TheSysopHangsUp) {
  CutOff(
      [this](testing::ZmodemCaller& receiver, pid_t) {
        Keys({"M-h"});
        EXPECT_NE(receiver.Finish(), 0);  // rz was cancelled
      },
      0);
}

}  // namespace
}  // namespace quillbrook
