// Sending files while the door's watches run: the real sz, the door on a
// pty or a recording line.
#include "call/send_files.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include <gtest/gtest.h>

#include "door/door.h"
#include "input/wait_key.h"
#include "output/ending_texts.h"
#include "platform/line/line_open.h"
#include "platform/system/ascii.h"
#include "platform/system/clock_linux.h"
#include "platform/system/program_end.h"
#include "platform/transfer/file_transfer_linux.h"
#include "support/door_fixture.h"
#include "support/fake_environment.h"
#include "support/line_io.h"
#include "support/pty_pair.h"
#include "support/scratch_directory.h"
#include "support/zmodem_caller.h"

namespace quillbrook {
namespace {

class SendFilesTest : public ::testing::Test {
 protected:
  SendFilesTest() {
    environment.values["PATH"] = "/usr/local/bin:/usr/bin:/bin";
    fakeLine = &fixture.MakeCallRemote();
    door.flags.timeLimitOn = true;
    file = fixture.home.Write("outbox/file.bin", std::string(200000, 'x'));
  }

  // The code of the end that left the door, or -1 when it stayed.
  int EndCode(const std::vector<std::string>& files, TransferResult& result,
              const TransferShown& show = {}) {
    try {
      WithEndingShown(door, [&] { result = SendFilesToCaller(door, transfer, files, show); });
    } catch (const ProgramEnd& end) {
      return end.exitCode;
    }
    return -1;
  }

  // A real receiver on the far end of a pty that becomes the door's line.
  testing::ZmodemCaller& ReceiverOnAPty() {
    testing::ObservedPty pty;
    int slave = open(pty.slaveName.c_str(), O_RDWR | O_NOCTTY);
    door.port = OpenLine(*ParseLineName("fd:" + std::to_string(slave)), 5000, 5000, false, clock);
    master = pty.master;
    pty.master = -1;
    receiver.emplace(master, false, inbox.path());
    return *receiver;
  }

  testing::DoorFixture fixture;
  Door& door = fixture.door;
  testing::FakeEnvironment environment;
  LinuxClock clock;
  LinuxFileTransfer transfer{environment, clock};
  testing::FakeSerialLine* fakeLine = nullptr;
  std::string file;
  testing::ScratchDirectory inbox;
  int master = -1;  // the receiver's end of the pty, which the receiver owns
  std::optional<testing::ZmodemCaller> receiver;
};

// The caller hangs up part way: sz is ended and reaped, the door ends with
// 99 and the lost-carrier line.
TEST_F(SendFilesTest, ACallerWhoHangsUpMidTransferEndsTheDoorWith99) {
  file = fixture.home.Write("outbox/big.bin", std::string(4 << 20, 'y'));
  testing::ZmodemCaller& caller = ReceiverOnAPty();
  bool hungUp = false;
  TransferResult result;
  int code = EndCode({file}, result, [&](const TransferProgress& progress) {
    if (!hungUp && progress.bytesSent > 100000) {
      caller.HangUp();
      hungUp = true;
    }
  });
  EXPECT_TRUE(hungUp);
  EXPECT_EQ(code, 99);
  EXPECT_NE(fixture.console.plain.find("No carrier..., Exiting with error level 99."),
            std::string::npos);
  EXPECT_EQ(testing::ChildrenNamed("sz"), 0);
}

// Esc part way, and again and again until the transfer has ended: the
// receiver answers the cancel with its own, and that answer, like all the
// caller sent for the transfer, is no key: the next key the door reads is
// the one the caller types afterwards. So also when the answer comes late,
// as from a caller whose line still held much of the file when the cancel
// went: the receiver stops for two seconds at the first Esc.
TEST_F(SendFilesTest, TheReceiversAnswerToTheCancelIsNoKey) {
  file = fixture.home.Write("outbox/big.bin", std::string(4 << 20, 'y'));
  for (int lateMs : {0, 2000}) {
    SCOPED_TRACE(lateMs);
    fixture.keyboard.keys.clear();
    testing::ZmodemCaller& caller = ReceiverOnAPty();
    std::thread resume;
    TransferResult result;
    int code = EndCode({file}, result, [&](const TransferProgress& progress) {
      if (!fixture.keyboard.keys.empty() || progress.bytesSent <= 100000) return;
      fixture.keyboard.keys = {kEscape};
      if (lateMs == 0 || resume.joinable()) return;
      const pid_t receiver = caller.ReceiverPid();
      kill(receiver, SIGSTOP);
      resume = std::thread([receiver, lateMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(lateMs));
        kill(receiver, SIGCONT);
      });
    });
    if (resume.joinable()) resume.join();
    EXPECT_EQ(code, -1);
    EXPECT_EQ(TransferResultText(result), "aborted");
    EXPECT_NE(caller.Finish(), 0);  // rz has given up, and all it said is on the line
    ASSERT_EQ(write(master, "k", 1), 1);
    EXPECT_EQ(WaitKey(door), 'k');
  }
}

// The time limit running out aborts the transfer with the Z-Modem cancel,
// tells the caller and ends the door with 0; Esc on the local keyboard
// aborts the transfer alone, and the door goes on.
TEST_F(SendFilesTest, TimeUpAndEscapeCancelTheTransferForTheCaller) {
  struct Case {
    const char* what;
    bool timeUp;
    int code;
    bool expiryText;
  } cases[] = {{"time up", true, 0, true}, {"escape", false, -1, false}};
  for (const Case& c : cases) {
    fakeLine->sent.clear();
    fakeLine->calls.clear();
    if (c.timeUp) {
      door.callTime = {1, fixture.clock.now.hour, fixture.clock.now.minute};
      fixture.clock.now.minute += 2;
    } else {
      fixture.keyboard.keys = {'a', 0, 59, kEscape};
    }
    TransferResult result;
    int code = -2;
    bool showed = false;
    code = EndCode({file}, result, [&](const TransferProgress&) { showed = true; });
    EXPECT_EQ(code, c.code) << c.what << ": " << TransferResultText(result);
    EXPECT_TRUE(showed) << c.what;
    // The cancel is the last of the transfer; after it only the door speaks.
    std::string cancel = kZmodemCancel;
    size_t at = fakeLine->sent.rfind(cancel);
    ASSERT_NE(at, std::string::npos) << c.what;
    std::string after = fakeLine->sent.substr(at + cancel.size());
    EXPECT_EQ(after.find("Your time limit has expired, please call back tomorrow.") !=
                  std::string::npos,
              c.expiryText)
        << c.what;
    EXPECT_EQ(after.find('\x18'), std::string::npos) << c.what;
    if (code == -1) {
      EXPECT_EQ(TransferResultText(result), "aborted");
    }
    EXPECT_EQ(fixture.keyboard.keys.size(), 0u) << c.what;
    EXPECT_EQ(testing::ChildrenNamed("sz"), 0) << c.what;
    fixture.clock.now = testing::FakeClock().now;
    door.callTime = {60, fixture.clock.now.hour, fixture.clock.now.minute};
  }
}

// The sysop's keys while a file goes to a real receiver: Esc is the
// transfer's own; every other key is kept, in the order typed, for the wait
// after the transfer (where a minute more is given, or the call ended); a
// key that ends the call aborts the transfer with the Z-Modem cancel, and
// in the quiet tail after the transfer it is kept all the same.
TEST_F(SendFilesTest, TheSysopsKeysAreKeptForTheWaitAfterTheTransfer) {
  constexpr uint8_t kUp = 200, kAltH = 163;
  struct Case {
    const char* what;
    std::deque<uint8_t> keys;
    bool inTheTail;  // else part way through the file
    const char* result;
    std::vector<uint8_t> kept;
  } cases[] = {
      {"a minute more and a letter", {0, 72, 'a'}, false, "sent", {kUp, 'a'}},
      {"hang-up part way", {'b', 0, 35, kEscape}, false, "aborted", {'b', kAltH}},
      {"hang-up in the tail", {0, 35}, true, "sent", {kAltH}},
  };
  fixture.sysop.endingKeys = {kAltH};
  file = fixture.home.Write("outbox/big.bin", std::string(2 << 20, 'z'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    door.keptKeys.clear();
    testing::ZmodemCaller& caller = ReceiverOnAPty();
    bool given = false;
    TransferResult result;
    int code = EndCode({file}, result, [&](const TransferProgress& progress) {
      if (!given && (c.inTheTail ? progress.over : progress.bytesSent > 100000)) {
        fixture.keyboard.keys = c.keys;
        given = true;
      }
    });
    EXPECT_TRUE(given);
    EXPECT_EQ(code, -1);
    EXPECT_EQ(TransferResultText(result), c.result);
    EXPECT_EQ(caller.Finish() == 0, std::string(c.result) == "sent");
    std::vector<uint8_t> kept;
    for (const LocalKey& key : door.keptKeys) kept.push_back(key.code);
    EXPECT_EQ(kept, c.kept);
    EXPECT_TRUE(fixture.keyboard.keys.empty());
    receiver.reset();
    std::filesystem::remove(inbox.path() + "/big.bin");  // rz takes no file twice
  }
}

TEST_F(SendFilesTest, ALocalCallSendsNothing) {
  door.flags.localMode = true;
  TransferResult result;
  EXPECT_EQ(EndCode({file}, result), -1);
  EXPECT_EQ(result.outcome, TransferOutcome::kFailed);
  EXPECT_EQ(fakeLine->sent, "");
}

}  // namespace
}  // namespace quillbrook
