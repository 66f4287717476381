// The door binary with the caller's time up and a long header display file,
// with the real clock: a caller who reads, fast or slowly, gets every byte
// of the report, then the pause, then the expiry; a caller who stopped
// reading is let go once the line has taken nothing for a while.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

#include "support/pty_pair.h"
#include "support/read_until.h"
#include "support/remote_call_home.h"
#include "support/remote_call_texts.h"
#include "support/write_counter.h"

namespace quillbrook {
namespace {

using Steady = std::chrono::steady_clock;

constexpr int k2400Bps = 240;  // bytes a second: 8 data bits, a start and a stop bit

struct TimeUpCase {
  const char* name;
  int16_t minutes;
  size_t headerBytes;
  int bytesPerSecond;  // 0: as fast as it comes
  bool onSocket;       // else a pty
};

void PrintTo(const TimeUpCase& c, std::ostream* out) { *out << c.name; }

// The caller's line: a pty opened by its name, or a socket handed over as
// a descriptor, with small buffers, so that a caller at full speed still
// has the door waiting for room often.
struct CallerLine {
  explicit CallerLine(bool onSocket) {
    if (!onSocket) {
      testing::PtyPair pty = testing::OpenPtyPair();
      callerFd = pty.master;
      lineName = pty.slaveName;
      return;
    }
    int sockets[2];
    socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets);
    int small = 4096;
    setsockopt(sockets[1], SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
    setsockopt(sockets[0], SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    callerFd = sockets[0];
    doorFd = sockets[1];
    lineName = "fd:5";
  }
  ~CallerLine() {
    close(callerFd);
    if (doorFd >= 0) close(doorFd);
  }
  void HandedOver() {
    if (doorFd >= 0) close(doorFd);
    doorFd = -1;
  }
  int callerFd = -1;
  int doorFd = -1;
  std::string lineName;
};

class TimeUpOutputTest : public testing::RemoteCallHome, public ::testing::WithParamInterface<TimeUpCase> {
 protected:
  // A header of lines of 80 characters, at least `bytes` in all, as the
  // caller receives it.
  std::string WriteHeader(size_t bytes) {
    std::string header;
    for (int line = 0; header.size() < bytes; ++line) {
      std::string text = "line " + std::to_string(line) + " ";
      header += text + std::string(78 - text.size(), '.') + "\r\n";
    }
    home.Write("DOOR/quillby.ans", header);
    home.Write("DOOR/quillby.asc", header);
    return header;
  }
  testing::DoorStart StartOn(CallerLine& line, int16_t minutes) {
    drop.SetInteger(drop_field::kMinutesLeft, minutes);
    WriteDropFile();
    environment["QUILLBROOK_COM1"] = line.lineName;
    testing::DoorStart start = Start();
    if (line.doorFd >= 0) start.inherited = {{5, line.doorFd}};
    return start;
  }
  std::string DropPath() const { return home / "BBS/PCEDOOR.DA1"; }
};

TEST_P(TimeUpOutputTest, ACallerWhoReadsGetsEveryByteThenThePauseThenTheExpiry) {
  const TimeUpCase& c = GetParam();
  const std::string expected = testing::kCallGreeting + WriteHeader(c.headerBytes) + testing::kCallTable +
                               testing::kCallPause + testing::kCallExpiry;
  CallerLine line(c.onSocket);
  testing::DoorStart start = StartOn(line, c.minutes);
  testing::WriteCounter writes(DropPath());
  const auto started = Steady::now();
  testing::DoorProcess door(start);
  line.HandedOver();
  // The caller reads at its pace as long as the door runs; what the door
  // has handed to the line by its end is read at once then.
  std::atomic<bool> doorEnded = false;
  std::string received;
  bool lineClosed = false;
  std::thread caller([&] {
    lineClosed = testing::ReadToEnd(line.callerFd, received, 100000, c.bytesPerSecond, &doorEnded);
  });
  const int exitCode = door.Wait(90000);
  const double exitSecs = std::chrono::duration<double>(Steady::now() - started).count();
  doorEnded = true;
  caller.join();
  EXPECT_EQ(exitCode, 0) << door.output;
  EXPECT_TRUE(lineClosed);
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected) << "the caller's bytes differ from byte "
                                    << std::mismatch(received.begin(), received.end(), expected.begin(),
                                                     expected.end()).first - received.begin();
  EXPECT_EQ(writes.Writes(), 1);
  std::printf("[ figures  ] %s: %zu of %zu bytes received, exit after %.2f s\n", c.name, received.size(),
              expected.size(), exitSecs);
}

INSTANTIATE_TEST_SUITE_P(
    Callers, TimeUpOutputTest,
    ::testing::Values(TimeUpCase{"NoMinutesFullSpeed", 0, 400 * 1024, 0, false},
                      TimeUpCase{"MinusThreeMinutesFullSpeed", -3, 400 * 1024, 0, false},
                      TimeUpCase{"NoMinutesFullSpeedOnASocket", 0, 400 * 1024, 0, true},
                      // The pty holds about 20 KB and the door 5,000 bytes: with
                      // 28 KB the door waits for room at the caller's pace for
                      // about ten seconds, then for its last 5,000 bytes to go
                      // out after the expiry, as it would for 400 KB at the end
                      // of half an hour.
                      TimeUpCase{"NoMinutesAt2400Bps", 0, 28 * 1024, k2400Bps, false},
                      TimeUpCase{"MinusThreeMinutesAt2400Bps", -3, 28 * 1024, k2400Bps, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A caller who stopped reading, with the time up: the line takes nothing,
// and the call ends for the time limit once it has taken nothing for about
// thirty seconds, its texts on the local screen alone, the records written
// back.
TEST_F(TimeUpOutputTest, ACallerWhoStoppedReadingIsLetGoAfterTheLineStopped) {
  const std::string expected = testing::kCallGreeting + WriteHeader(400 * 1024);
  CallerLine line(false);
  testing::DoorStart start = StartOn(line, 0);
  testing::WriteCounter writes(DropPath());
  const auto started = Steady::now();
  testing::DoorProcess door(start);
  const int exitCode = door.Wait(100000);
  const double exitSecs = std::chrono::duration<double>(Steady::now() - started).count();
  EXPECT_EQ(exitCode, 0) << door.output;
  EXPECT_GE(exitSecs, 29.5);  // not before the line has stopped for thirty seconds
  EXPECT_LT(exitSecs, 90.0);  // and long before a line held for 180
  EXPECT_EQ(writes.Writes(), 1);
  const int16_t left = DropFileOnDisk().Integer(drop_field::kMinutesLeft);
  EXPECT_TRUE(left == 0 || left == -1) << left;
  EXPECT_NE(door.output.find("Your time limit has expired, please call back tomorrow."), std::string::npos);
  // What the line had taken is the start of the report, unbroken.
  std::string received;
  EXPECT_TRUE(testing::ReadToEnd(line.callerFd, received, 10000));
  EXPECT_GT(received.size(), 0u);
  EXPECT_EQ(received, expected.substr(0, received.size()));
  std::printf("[ figures  ] stopped reading: %zu bytes received, exit after %.2f s\n", received.size(), exitSecs);
}

}  // namespace
}  // namespace quillbrook
