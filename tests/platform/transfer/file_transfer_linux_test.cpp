// Z-Modem sending with the real sz, received by the real rz on the caller's
// side of a pty and of a telnet socket.
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <random>
#include <sstream>

#include "platform/line/line_open.h"
#include "platform/line/utf8_serial_line.h"
#include "platform/system/clock_linux.h"
#include "platform/transfer/file_transfer_linux.h"
#include "platform/transfer/sender_process.h"
#include "support/descriptor_pairs.h"
#include "support/fake_clock.h"
#include "support/fake_environment.h"
#include "support/fake_serial_line.h"
#include "support/fake_transfer_watch.h"
#include "support/line_io.h"
#include "support/pty_pair.h"
#include "support/scratch_directory.h"
#include "support/tcp_connection.h"
#include "support/test_text.h"
#include "support/zmodem_caller.h"

namespace quillbrook {
namespace {

using testing::FakeEnvironment;

std::string RandomBytes(size_t count) {
  std::mt19937 random(13);
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// The bytes Z-Modem must escape or that a line may take for its own: ZDLE,
// XON, XOFF and CR, with their high-bit forms, and FFh between them.
std::string ControlDense(size_t count) {
  const std::string pattern = "\x18\x11\x13\x0d\x91\x93\x8d\xff\x18\x18\x0d\x0a\x10\x90";
  std::string bytes;
  while (bytes.size() < count) bytes += pattern;
  bytes.resize(count);
  return bytes;
}

struct LineKind {
  const char* name;
  bool telnet;
  bool utf8;  // the line translates the caller's text to UTF-8
};

class TransferToRzTest : public ::testing::TestWithParam<LineKind> {
 protected:
  testing::ScratchDirectory outbox, inbox;
  testing::FakeEnvironment environment;
  LinuxClock clock;
  LinuxFileTransfer transfer{environment, clock};
};

// Every file of a batch arrives byte for byte, on a tty and with telnet
// framing, and the line is left as it was found.
TEST_P(TransferToRzTest, EveryFileArrivesByteForByte) {
  environment.values["PATH"] = "/usr/local/bin:/usr/bin:/bin";
  const std::vector<std::pair<std::string, std::string>> files = {
      {"random.bin", RandomBytes(1 << 20)},
      {"ff.bin", std::string(100000, '\xff')},
      {"control.bin", ControlDense(70000)},
      {"empty.bin", ""},
  };
  std::vector<std::string> paths;
  for (const auto& [name, contents] : files) paths.push_back(outbox.Write(name, contents));

  testing::ObservedPty pty;
  testing::SocketPair sockets;
  std::string name;
  int callerFd = -1;
  if (GetParam().telnet) {
    name = "telnet:" + std::to_string(sockets.door);
    sockets.door = -1;  // the line owns it now
    callerFd = sockets.caller;
    sockets.caller = -1;
  } else {
    int slave = open(pty.slaveName.c_str(), O_RDWR | O_NOCTTY);
    name = "fd:" + std::to_string(slave);
    callerFd = pty.master;
    pty.master = -1;
  }
  std::unique_ptr<SerialLine> line = OpenLine(*ParseLineName(name), 5000, 5000, false, clock);
  ASSERT_TRUE(line);
  if (GetParam().utf8) line = std::make_unique<Utf8SerialLine>(std::move(line));
  termios before = pty.Settings();
  int flagsBefore = fcntl(pty.observer, F_GETFL);

  testing::ZmodemCaller caller(callerFd, GetParam().telnet, inbox.path());
  // A sysop's terminal gone during the transfer: the watch hears of it.
  int gone[2];
  ASSERT_EQ(pipe2(gone, O_CLOEXEC), 0);
  close(gone[1]);
  testing::FakeTransferWatch watch;
  watch.ownFd = gone[0];
  TransferResult result = transfer.Send(*line, paths, watch);
  close(gone[0]);
  EXPECT_EQ(TransferResultText(result), "sent");
  EXPECT_TRUE(watch.sawHangUp);
  EXPECT_EQ(caller.Finish(), 0);
  for (const auto& [name, contents] : files) {
    EXPECT_TRUE(testing::ReadFileBytes(inbox / name) == contents) << name;
  }
  // sz's own count of the big file shows on the way.
  bool partWay = false;
  for (const TransferProgress& p : watch.seen) {
    if (p.fileNumber == 1 && p.fileSize == (1u << 20) && p.bytesSent > 0 && p.bytesSent < p.fileSize) {
      partWay = true;
    }
  }
  EXPECT_TRUE(partWay);
  EXPECT_EQ(testing::ChildrenNamed("sz"), 0);
  if (!GetParam().telnet) {
    termios after = pty.Settings();
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(fcntl(pty.observer, F_GETFL), flagsBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(Lines, TransferToRzTest,
                         ::testing::Values(LineKind{"Pty", false, false}, LineKind{"Telnet", true, false},
                                           LineKind{"TelnetUtf8", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A receiver that ends its hex headers with CR LF, on a TCP connection as
// fd:N and as telnet:N. sz takes the LF after the CR of the receiver's last header
// and answers it at once; without that LF sz waits a second for it. The
// session is the receiver's time from the start of the send to its end.
TEST(TransferLineEndsTest, ACrLfReceiverOnTelnetIsDoneAsSoonAsOnAPlainSocket) {
  testing::ScratchDirectory outbox;
  std::string file = outbox.Write("one.bin", "1");
  testing::FakeEnvironment environment;
  environment.values["PATH"] = "/usr/local/bin:/usr/bin:/bin";
  LinuxClock clock;
  LinuxFileTransfer transfer(environment, clock);
  auto session = [&](bool telnet) {
    testing::ScratchDirectory inbox;
    testing::TcpConnection connection;
    EXPECT_TRUE(connection.Connected());
    std::unique_ptr<SerialLine> line =
        OpenLine(*ParseLineName((telnet ? "telnet:" : "fd:") + std::to_string(connection.bbs)), 5000, 5000,
                 false, clock);
    connection.bbs = -1;  // the line's now
    testing::ZmodemCaller caller(connection.TakeCaller(), telnet, inbox.path(), testing::HeaderEnd::kCrLf);
    testing::FakeTransferWatch watch;
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(TransferResultText(transfer.Send(*line, {file}, watch)), "sent");
    EXPECT_EQ(caller.Finish(), 0);
    EXPECT_EQ(testing::ReadFileBytes(inbox / "one.bin"), "1");
    return std::chrono::duration<double>(caller.EndedAt() - start).count();
  };
  double plain = session(false);
  double telnet = session(true);
  RecordProperty("fd_session_ms", static_cast<int>(plain * 1000));
  RecordProperty("telnet_session_ms", static_cast<int>(telnet * 1000));
  EXPECT_LT(telnet, plain + 0.5) << "fd:N " << plain << " s, telnet:N " << telnet << " s";
}

// Refused before any sender starts: nothing reaches the caller.
TEST(FileTransferRefusalTest, NamesThatAreNoPlainFileOrNoSenderSendNothing) {
  testing::ScratchDirectory dir;
  std::string fifo = dir / "fifo";
  mkfifo(fifo.c_str(), 0600);
  std::string plain = dir.Write("plain.txt", "hello");
  struct Case {
    const char* what;
    std::string path;
    std::string sender;  // QUILLBROOK_SZ
    TransferOutcome outcome;
    std::string text;
  } cases[] = {
      {"directory", dir.path(), "", TransferOutcome::kNotAFile, dir.path() + " is not a plain file"},
      {"fifo", fifo, "", TransferOutcome::kNotAFile, fifo + " is not a plain file"},
      {"device", "/dev/null", "", TransferOutcome::kNotAFile, "/dev/null is not a plain file"},
      {"missing", dir / "gone", "", TransferOutcome::kUnreadable,
       "cannot read " + dir / "gone" + ": No such file or directory"},
      {"no sz at the path", plain, dir / "sz", TransferOutcome::kSenderMissing,
       "Z-Modem sender not found (install lrzsz)"},
      {"no sz on PATH", plain, "lrzsz-not-here", TransferOutcome::kSenderMissing,
       "Z-Modem sender not found (install lrzsz)"},
  };
  for (const Case& c : cases) {
    testing::FakeEnvironment environment;
    environment.values["QUILLBROOK_SZ"] = c.sender;
    LinuxClock clock;
    LinuxFileTransfer transfer(environment, clock);
    testing::FakeSerialLine line;
    testing::FakeTransferWatch watch;
    TransferResult result = transfer.Send(line, {c.path}, watch);
    EXPECT_EQ(result.outcome, c.outcome) << c.what;
    EXPECT_EQ(TransferResultText(result), c.text) << c.what;
    EXPECT_EQ(line.sent, "") << c.what;
    EXPECT_EQ(watch.seen.size(), 0u) << c.what;
  }
}

// A sender that gives up, as sz does when the caller never answers, ends
// the transfer with its last word, or with its status when it said
// nothing; the result comes back to the door, which goes on.
TEST(FileTransferFailureTest, ASenderThatGivesUpTellsWhy) {
  testing::ScratchDirectory dir;
  std::string file = dir.Write("file.txt", "data");
  struct Case {
    const char* what;
    const char* script;
    std::string text;
  } cases[] = {
      {"says why",
       "#!/bin/sh\nprintf 'Sending: %s\\r\\nBytes Sent:      0   BPS:0\\rTransfer incomplete\\n' \"$4\" >&2\n"
       "exit 128\n",
       "not sent: Transfer incomplete"},
      {"silent", "#!/bin/sh\nexit 3\n", "not sent: sz ended with status 3"},
  };
  for (const Case& c : cases) {
    std::string script = dir.Write("gives-up", c.script);
    chmod(script.c_str(), 0755);
    testing::FakeEnvironment environment;
    environment.values["QUILLBROOK_SZ"] = script;
    LinuxClock clock;
    LinuxFileTransfer transfer(environment, clock);
    testing::FakeSerialLine line;
    testing::FakeTransferWatch watch;
    TransferResult result = transfer.Send(line, {file}, watch);
    EXPECT_EQ(result.outcome, TransferOutcome::kFailed) << c.what;
    EXPECT_EQ(TransferResultText(result), c.text) << c.what;
    EXPECT_EQ(testing::ChildrenNamed("gives-up"), 0) << c.what;
  }
}

// A sender that ignores SIGTERM is killed after the grace time (on the
// fake clock), with everything in its process group.
TEST(FileTransferStopTest, ASenderThatIgnoresTermIsKilledWithItsGroup) {
  testing::ScratchDirectory dir;
  std::string script = dir.Write("stubborn", "#!/bin/sh\ntrap '' TERM\nsleep 30 &\nsleep 30\n");
  chmod(script.c_str(), 0755);
  std::string file = dir.Write("file.txt", "data");
  testing::FakeEnvironment environment;
  environment.values["QUILLBROOK_SZ"] = script;
  testing::FakeClock clock;
  LinuxFileTransfer transfer(environment, clock);
  testing::FakeSerialLine line;
  testing::FakeTransferWatch watch;
  pid_t group = -1;
  watch.onCheck = [&](const TransferProgress&) {
    // Let the script start its second sleep before the stop.
    if (group < 0) usleep(100000);
    watch.stop = TransferStop::kQuit;
    group = 0;
  };
  auto start = std::chrono::steady_clock::now();
  TransferResult result = transfer.Send(line, {file}, watch);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(result.outcome, TransferOutcome::kStopped);
  EXPECT_GE(clock.TotalSleptMs(), kSenderGraceMs);
  EXPECT_EQ(testing::ChildrenNamed("stubborn"), 0);
  usleep(50000);
  EXPECT_EQ(testing::ChildrenNamed("sleep"), 0);
  EXPECT_EQ(line.sent, "");  // a caller who is gone gets no cancel
}

// A sender that floods its standard error: each pass reads a piece of it,
// and a pass that found only that waits, as a quiet one does, instead of
// going round at once; the watch is asked on every pass meanwhile.
TEST(FileTransferFloodTest, ASenderFloodingItsStandardErrorLeavesTheRelayWaiting) {
  testing::ScratchDirectory dir;
  std::string script = dir.Write("chatty", "#!/bin/sh\nexec yes 'Sending: flood' >&2\n");
  chmod(script.c_str(), 0755);
  std::string file = dir.Write("file.txt", "data");
  testing::FakeEnvironment environment;
  environment.values["QUILLBROOK_SZ"] = script;
  testing::FakeClock clock;
  clock.ticksPerReading = 1;  // every pass is a tick of its own, so the watch is asked on each
  LinuxFileTransfer transfer(environment, clock);
  testing::FakeSerialLine line;
  testing::FakeTransferWatch watch;
  constexpr int kFloodedPasses = 40;
  int flooded = 0;
  size_t waitsBefore = 0;
  watch.onCheck = [&](const TransferProgress& progress) {
    if (progress.fileNumber == 0) return;  // the flood has not begun
    if (flooded++ == 0) waitsBefore = clock.waits.size();
    if (flooded == kFloodedPasses) watch.stop = TransferStop::kQuit;
  };
  TransferResult result = transfer.Send(line, {file}, watch);
  EXPECT_EQ(result.outcome, TransferOutcome::kStopped);
  EXPECT_GE(clock.waits.size() - waitsBefore, kFloodedPasses / 2u);
  EXPECT_EQ(testing::ChildrenNamed("yes"), 0);
}

}  // namespace
}  // namespace quillbrook
