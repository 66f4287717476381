// The door binary on a caller's line that is never read: its output blocks
// once the line's buffers are full, and the BBS's signals still end it at
// once with the caller's minutes written back exactly once.
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>

#include "support/process_usage.h"
#include "support/pty_pair.h"
#include "support/report_home.h"
#include "support/within.h"
#include "support/write_counter.h"

namespace quillbrook {
namespace {

constexpr int16_t kMinutes = 45;

class BlockedLineTest : public ::testing::Test, public testing::ReportHome {
 protected:
  BlockedLineTest() {
    MakeCallRemote();
    drop.SetInteger(drop_field::kMinutesLeft, kMinutes);
    WriteDropFile();
    // A 256 KB header: far more than a pty (some 70 KB), a small socket
    // buffer or a pipe holds.
    std::string header;
    while (header.size() < 256 * 1024) header += std::string(77, 'h') + "\r\n";
    home.Write("DOOR/quillby.asc", header);
    home.Write("DOOR/quillby.ans", header);
  }
  std::string DropPath() const { return home / "BBS/PCEDOOR.DA1"; }

  // Starts the door, waits until its output blocks, zeroes the minutes on
  // disk (so that only the door's write-back can put them back), sends the
  // signal. The header does not fit in the line: once the caller's end
  // (callersEnd, which nobody reads) holds some of it, a door asleep is one
  // that waits for room. (A pty's writer may not be woken when room comes
  // while nobody reads, so its own end is no sure sign.)
  void ExpectSignalEndsBlockedDoor(const testing::DoorStart& start, int callersEnd, int signal, int exitCode) {
    testing::DoorProcess door(start);
    EXPECT_TRUE(testing::Within(10000, [&] {
      int held = 0;
      return ioctl(callersEnd, FIONREAD, &held) == 0 && held > 0 && testing::ProcessState(door.Pid()) == 'S';
    })) << "the door's output never blocked";
    ASSERT_EQ(kill(door.Pid(), 0), 0) << "the door ended before its output blocked";
    DropFileRecord zeroed = drop;
    zeroed.SetInteger(drop_field::kMinutesLeft, 0);
    bbs_home::WriteRecords(DropPath(), std::vector{zeroed});
    testing::WriteCounter writes(DropPath());
    auto sent = std::chrono::steady_clock::now();
    door.Signal(signal);
    EXPECT_EQ(door.Wait(5000), exitCode) << signal;
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(2)) << signal;
    EXPECT_EQ(writes.Writes(), 1) << signal;
    DropFileRecord now = DropFileOnDisk();
    int16_t left = now.Integer(drop_field::kMinutesLeft);
    EXPECT_TRUE(left == kMinutes || left == kMinutes - 1) << left;
    now.SetInteger(drop_field::kMinutesLeft, kMinutes);
    EXPECT_EQ(now.bytes, drop.bytes);
  }
};

const std::pair<int, int> kSignals[] = {{SIGHUP, 99}, {SIGTERM, 0}};

TEST_F(BlockedLineTest, SignalsEndADoorBlockedOnAPtyNobodyReads) {
  for (auto [signal, exitCode] : kSignals) {
    testing::PtyPair pty = testing::OpenPtyPair();
    environment["QUILLBROOK_COM1"] = pty.slaveName;
    ExpectSignalEndsBlockedDoor(Start(), pty.master, signal, exitCode);
    close(pty.master);
  }
}

TEST_F(BlockedLineTest, SignalsEndADoorBlockedOnATelnetSocketNobodyReads) {
  for (auto [signal, exitCode] : kSignals) {
    int sockets[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
    int small = 4096;
    setsockopt(sockets[1], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(sockets[0], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    environment["QUILLBROOK_COM1"] = "telnet:5";
    testing::DoorStart start = Start();
    start.inherited = {{5, sockets[1]}};
    ExpectSignalEndsBlockedDoor(start, sockets[0], signal, exitCode);
    close(sockets[0]);
    close(sockets[1]);
  }
}

// A BBS that logs the door's standard output and stops reading it: a local
// call with the transcript going into a full pipe. The door runs its call
// without waiting for the pipe, and the BBS's signals end it at its pause.
TEST_F(BlockedLineTest, ATranscriptPipeNobodyReadsNeverHoldsTheDoor) {
  drop.SetByte(drop_field::kLocalCall, 1);
  WriteDropFile();
  struct Case {
    const char* settings;
    int signal;  // 0: none, the door ends by itself
    int exitCode;
  } cases[] = {
      {testing::kReportSettings, 0, 0},
      {testing::kPausingSettings, SIGHUP, 99},
      {testing::kPausingSettings, SIGTERM, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    home.Write("DOOR/QUILLBY.INI", c.settings);
    int transcript[2];
    ASSERT_EQ(pipe2(transcript, O_CLOEXEC), 0);
    ASSERT_GT(fcntl(transcript[1], F_SETPIPE_SZ, 4096), 0);
    testing::DoorStart start = Start();
    start.standardOutput = transcript[1];
    if (c.signal != 0) {
      ExpectSignalEndsBlockedDoor(start, transcript[0], c.signal, c.exitCode);
    } else {
      testing::WriteCounter writes(DropPath());
      testing::DoorProcess door(start);
      EXPECT_EQ(door.Wait(5000), c.exitCode);
      EXPECT_EQ(writes.Writes(), 1);
    }
    close(transcript[1]);
    char first[64] = {};
    EXPECT_GT(read(transcript[0], first, sizeof first), 0);  // what fitted is the call's start
    close(transcript[0]);
  }
}

}  // namespace
}  // namespace quillbrook
