// Sockets and pipes as the caller's line: fd:N, telnet:N and the door's
// standard input and output as a BBS hands them over.
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "platform/line/line_open.h"
#include "platform/line/modem.h"
#include "platform/line/serial_line_layer_linux.h"
#include "platform/line/serial_line_linux.h"
#include "platform/line/telnet_line_framing.h"
#include "support/descriptor_pairs.h"
#include "support/end_signals_installed.h"
#include "support/fake_clock.h"
#include "support/fake_environment.h"
#include "support/line_io.h"
#include "support/tcp_connection.h"

namespace quillbrook {
namespace {

using namespace line_test;

std::unique_ptr<LinuxSerialLine> OpenOn(int inFd, int outFd, testing::FakeClock& clock,
                                        bool standardIo = false, bool telnet = false) {
  LineDescriptors fds{inFd, outFd};
  auto end = standardIo ? OpenStandardIoEnd(fds, false, clock) : OpenLineEnd(fds, false, clock);
  if (!end) return nullptr;
  std::unique_ptr<LineFraming> framing = std::make_unique<LineFraming>();
  if (telnet) framing = std::make_unique<TelnetLineFraming>();
  return std::make_unique<LinuxSerialLine>(std::move(end), std::move(framing), 5000, 5000, clock);
}

class SocketLine : public ::testing::Test {
 protected:
  // The line owns door from here on; it is closed with the line.
  std::unique_ptr<LinuxSerialLine> Take(bool telnet = false) {
    int fd = sockets.door;
    sockets.door = -1;
    return OpenOn(fd, fd, clock, false, telnet);
  }
  testing::SocketPair sockets;
  testing::FakeClock clock;
};

TEST_F(SocketLine, InheritedDescriptorFromTheEnvironmentIsEightBitClean) {
  testing::FakeEnvironment environment;
  environment.values["QUILLBROOK_COM1"] = "fd:" + std::to_string(sockets.door);
  LinuxSerialLineLayer layer(environment, clock);
  auto line = layer.OpenPort(0, 5000, 5000);
  ASSERT_TRUE(line);
  sockets.door = -1;  // the line's now
  WriteAll(sockets.caller, AllByteValues());
  EXPECT_EQ(ReceiveFrom(*line, 256), AllByteValues());
  SendTo(*line, AllByteValues());
  EXPECT_EQ(ReadFrom(sockets.caller, 256), AllByteValues());
  EXPECT_TRUE(line->CarrierPresent());
  sockets.CloseCaller();
  EXPECT_FALSE(line->CarrierPresent());
  EXPECT_TRUE(line->CanSend());  // gone: nothing waits
  line->SendByte('x');
  // A dead line is no longer polled, so a wait on it blocks instead of
  // returning at once for ever; the keyboard still wakes it.
  EXPECT_FALSE(WaitOn(*line, 20));
  testing::Pipe keyboard;
  WriteAll(keyboard.writeEnd, "k");
  EXPECT_TRUE(WaitOn(*line, 20, keyboard.readEnd));
}

TEST_F(SocketLine, TelnetFramingOnBothDirections) {
  auto line = Take(true);
  ASSERT_TRUE(line);
  WriteAll(sockets.caller, std::string("a\xFF\xFF" "b\xFF\xFD\x01" "c\r\0", 11));
  EXPECT_EQ(ReceiveFrom(*line, 5), "a\xFF" "bc\r");
  SendTo(*line, "x\xFFy");
  EXPECT_EQ(ReadFrom(sockets.caller, 7), "\xFF\xFB\x01x\xFF\xFFy");
}

// A telnet:N line opens with the offers of a telnet server and waits for
// their answers no longer than it must: not at all once they are in, up to
// its bound when they never come, and not past the caller's hang-up. The
// answers to the client's own offers go out before the door prints, and
// the keys typed meanwhile stay keys. A BBS that negotiated gets no offers.
TEST_F(SocketLine, TelnetLineOpensWithTheOffersAndWaitsOnlyForTheirAnswers) {
  using namespace std::string_literals;
  const std::string offers = "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFB\x00\xFF\xFD\x00"s;
  const std::string answers = "\xFF\xFD\x01\xFF\xFD\x03\xFF\xFD\x00\xFF\xFB\x00"s;
  struct Case {
    const char* what;
    std::string suffix;
    std::string fromCaller;  // before the line opens
    bool hangsUp;
    uint64_t waitedMs;
    std::string onWire;
    std::string keys;
    bool endSignal = false;  // the BBS's SIGTERM came first
  } cases[] = {
      {"answers at once", "", answers + "x", false, 0, offers, "x"},
      {"answers and offers terminal type", "", "\xFF\xFB\x18" + answers, false, 0, offers + "\xFF\xFE\x18", ""},
      {"never answers", "", "", false, 500, offers, ""},
      {"answers half", "", "\xFF\xFD\x01\xFF\xFD\x03k", false, 500, offers, "k"},
      {"hangs up", "", "", true, 0, "", ""},
      {"an end signal came", "", "", false, 0, offers, "", true},
      {"BBS negotiated", ",negotiated", "k", false, 0, "", "k"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<testing::EndSignalsInstalled> handlers;
    if (c.endSignal) {
      handlers.emplace();
      raise(SIGTERM);
    }
    testing::SocketPair pair;
    WriteAll(pair.caller, c.fromCaller);
    if (c.hangsUp) pair.CloseCaller();
    testing::FakeClock fake;
    const int fd = pair.door;
    pair.door = -1;  // the line's now
    auto line = OpenLine(*ParseLineName("telnet:" + std::to_string(fd) + c.suffix), 5000, 5000, false, fake);
    ASSERT_TRUE(line);
    EXPECT_EQ(fake.Milliseconds(), c.waitedMs);
    if (c.hangsUp) continue;
    EXPECT_EQ(ReadFrom(pair.caller, c.onWire.size() + 1, 50), c.onWire);
    EXPECT_EQ(ReceiveFrom(*line, c.keys.size()), c.keys);
  }
}

// What a relay takes from the line, waiting between tries.
std::string RelayFrom(SerialLine& line, size_t count) {
  std::string got;
  uint8_t piece[64];
  for (int idle = 0; got.size() < count && idle < 200;) {
    size_t n = line.ReceiveBytes(piece);
    got.append(reinterpret_cast<const char*>(piece), n);
    if (n == 0 && !WaitOn(line, 10)) ++idle;
  }
  return got;
}

// The caller's Enter (CR LF or CR NUL) is one key, also when its LF comes
// in a read of its own; a relay (a file transfer) gets the same bytes as
// they were sent, with only telnet's own framing taken out.
TEST_F(SocketLine, TelnetEnterIsOneKeyAndARelaysBytesComeAsSent) {
  auto line = Take(true);
  ASSERT_TRUE(line);
  const std::string wire("a\r\nb\r\0c\xFF\xFF\r\xFF\xF1\n", 13);
  WriteAll(sockets.caller, wire);
  EXPECT_EQ(ReceiveFrom(*line, 7), std::string("a\rb\rc\xFF\r"));
  EXPECT_FALSE(line->ByteWaiting());  // the last LF was no key either
  WriteAll(sockets.caller, wire);
  EXPECT_EQ(RelayFrom(*line, 10), std::string("a\r\nb\r\0c\xFF\r\n", 10));
  WriteAll(sockets.caller, "x\r");
  EXPECT_EQ(ReceiveFrom(*line, 2), "x\r");
  WriteAll(sockets.caller, "\n");
  EXPECT_TRUE(WaitOn(*line, 2000));
  EXPECT_FALSE(line->ByteWaiting());
  WriteAll(sockets.caller, "\ny");
  EXPECT_EQ(ReceiveFrom(*line, 2), "\ny");
}

TEST_F(SocketLine, CanSendIsFalseOnlyWhileTheBufferIsFullAndTheCallerThere) {
  int bbsCopy = dup(sockets.door);
  auto line = Take();
  ASSERT_TRUE(line);
  // Fill the kernel's side first, so that the line's own buffer must hold.
  fcntl(bbsCopy, F_SETFL, O_NONBLOCK);
  std::string block(65536, 'k');
  while (write(bbsCopy, block.data(), block.size()) > 0) {
  }
  size_t sent = 0;
  while (line->CanSend() && sent < 6000) {
    line->SendByte('o');
    ++sent;
  }
  EXPECT_EQ(sent, 5000u);
  EXPECT_EQ(line->OutputHeld(), 5000u);
  EXPECT_FALSE(line->TransmitterEmpty());
  // The drain gives up after its ticks and keeps what it could not send.
  clock.ticksPerReading = 1;
  uint32_t before = clock.ticks;
  line->DrainOutput(10);
  EXPECT_GE(clock.ticks - before, 10u);
  EXPECT_EQ(line->OutputHeld(), 5000u);
  // The caller reads everything, and the drain finishes.
  std::string got;
  for (int round = 0; round < 1000 && got.find('o') == std::string::npos; ++round) {
    got += ReadFrom(sockets.caller, 1 << 20, 20);
    line->DrainOutput(10);
  }
  got += ReadFrom(sockets.caller, 1 << 24, 50);
  EXPECT_EQ(std::count(got.begin(), got.end(), 'o'), 5000);
  EXPECT_TRUE(line->TransmitterEmpty());
  close(bbsCopy);
}

TEST_F(SocketLine, FloodOfTenMegabytesNeverOverfillsTheInputBuffer) {
  auto line = Take();
  ASSERT_TRUE(line);
  fcntl(sockets.caller, F_SETFL, O_NONBLOCK);
  constexpr size_t kFlood = 10 * 1024 * 1024;
  auto pattern = [](size_t i) { return static_cast<uint8_t>(i * 7 % 251); };
  std::string piece(65536, '\0');
  size_t written = 0, received = 0, mostHeld = 0;
  bool inOrder = true;
  while (received < kFlood) {
    size_t count = std::min(piece.size(), kFlood - written);
    for (size_t i = 0; i < count; ++i) piece[i] = static_cast<char>(pattern(written + i));
    ssize_t n = count ? write(sockets.caller, piece.data(), count) : 0;
    if (n > 0) written += static_cast<size_t>(n);
    WaitOn(*line, 5);
    mostHeld = std::max(mostHeld, line->InputHeld());
    // The door takes a little at a time, as a slow reader would.
    for (int take = 0; take < 4096 && line->ByteWaiting(); ++take) {
      inOrder = inOrder && line->ReceiveByte() == pattern(received);
      ++received;
    }
    ASSERT_LE(line->InputHeld(), 5000u);
  }
  EXPECT_TRUE(inOrder);
  EXPECT_EQ(mostHeld, 5000u);  // filled to the brim, never past it
}

TEST_F(SocketLine, HangUpShutsTheSocketDownThoughTheBbsHoldsACopy) {
  int bbsCopy = dup(sockets.door);
  std::unique_ptr<SerialLine> port = Take();
  ASSERT_TRUE(port);
  auto modem = CreateModem(port.get(), clock);
  ASSERT_TRUE(modem);
  modem->HangUp();
  EXPECT_EQ(ReadFrom(sockets.caller, 1, 500), "");  // end of file, not a wait
  char byte;
  EXPECT_EQ(read(sockets.caller, &byte, 1), 0);
  EXPECT_FALSE(port->CarrierPresent());
  EXPECT_TRUE(clock.sleeps.empty());  // no DTR to hold down: no pause
  DisposeModem(modem);
  close(bbsCopy);
}

// The door's view of a connection's send side.
int Corked(int fd) {
  int corked = -1;
  socklen_t size = sizeof corked;
  getsockopt(fd, IPPROTO_TCP, TCP_CORK, &corked, &size);
  return corked;
}
int Unsent(int fd) {
  int unsent = -1;
  ioctl(fd, SIOCOUTQNSD, &unsent);
  return unsent;
}

// The ends of prints may wait in a corked connection for the next print,
// so that a screen goes out in full segments; whatever comes before a wait
// (a SendPending, the wait itself, a drain) goes out at once, and the
// connection goes back to the BBS uncorked.
TEST(TcpLine, PrintsAreCorkedAndEveryWaitOrPushSendsThem) {
  testing::TcpConnection tcp;
  ASSERT_TRUE(tcp.Connected());
  testing::FakeClock clock;
  int own = dup(tcp.bbs);  // the BBS keeps its copy
  auto line = OpenOn(own, own, clock);
  ASSERT_TRUE(line);
  EXPECT_EQ(Corked(tcp.bbs), 1);
  struct Step {
    const char* what;
    std::function<void(SerialLine&)> push;
  } steps[] = {
      {"a wait", [](SerialLine& l) { WaitOn(l, 0); }},
      {"SendPending", [](SerialLine& l) { l.SendPending(); }},
      {"a drain", [](SerialLine& l) { l.DrainOutput(18); }},
  };
  for (const Step& step : steps) {
    for (char byte : std::string("line\r\n")) line->SendByte(static_cast<uint8_t>(byte));
    line->SendPrinted();
    step.push(*line);
    EXPECT_EQ(Unsent(tcp.bbs), 0) << step.what;
    EXPECT_EQ(ReadFrom(tcp.caller, 6), "line\r\n") << step.what;
  }
  line.reset();
  EXPECT_EQ(Corked(tcp.bbs), 0);
}

// A push sends a print's end at once even while the end of the print
// before it still waits for the caller's acknowledgement, which a caller
// may delay by up to 200 ms; the connection goes back with the BBS's own
// Nagle setting.
TEST(TcpLine, APushDoesNotWaitForTheCallersAcknowledgement) {
  testing::TcpConnection tcp;
  ASSERT_TRUE(tcp.Connected());
  testing::FakeClock clock;
  int own = dup(tcp.bbs);
  auto line = OpenOn(own, own, clock);
  ASSERT_TRUE(line);
  // Two prints before the caller reads, past the first segments, which a
  // receiver acknowledges at once.
  for (int pair = 0; pair < 30; ++pair) {
    for (const char* print : {"one\r\n", "two\r\n"}) {
      SendTo(*line, print);  // ends with a push
      ASSERT_EQ(Unsent(tcp.bbs), 0) << "pair " << pair << ", " << print;
    }
    ASSERT_EQ(ReadFrom(tcp.caller, 10), "one\r\ntwo\r\n") << "pair " << pair;
  }
  line.reset();
  int noDelay = -1;
  socklen_t size = sizeof noDelay;
  getsockopt(tcp.bbs, IPPROTO_TCP, TCP_NODELAY, &noDelay, &size);
  EXPECT_EQ(noDelay, 0);
}

// The writes a line makes, each as it went: on a packet socket every write
// arrives as one packet.
std::vector<std::string> PacketsFrom(int fd) {
  std::vector<std::string> packets;
  char packet[65536];
  for (ssize_t n; (n = recv(fd, packet, sizeof packet, MSG_DONTWAIT)) > 0;) packets.emplace_back(packet, n);
  return packets;
}

// Bytes are held in the transmit buffer and go to the descriptor in one
// write when it is full or when the door sends on what is pending.
TEST(BatchedLine, BytesGoOutInOrderInOneWritePerFullBufferOrSend) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
  testing::FakeClock clock;
  auto line = OpenOn(fds[0], fds[0], clock);  // owns fds[0]
  ASSERT_TRUE(line);
  auto pattern = [](size_t i) { return static_cast<char>('a' + i % 26); };
  std::string given;
  for (size_t i = 0; i < 12000; ++i) {
    ASSERT_TRUE(line->CanSend());
    line->SendByte(static_cast<uint8_t>(pattern(i)));
    given += pattern(i);
  }
  std::vector<std::string> packets = PacketsFrom(fds[1]);
  ASSERT_EQ(packets.size(), 2u);  // two full buffers of 5000; 2000 still held
  EXPECT_EQ(packets[0].size(), 5000u);
  EXPECT_EQ(line->OutputHeld(), 2000u);
  line->SendPending();
  line->SendPending();  // nothing left: no empty write
  for (const std::string& packet : PacketsFrom(fds[1])) packets.push_back(packet);
  ASSERT_EQ(packets.size(), 3u);
  EXPECT_EQ(packets[0] + packets[1] + packets[2], given);
  close(fds[1]);
}

// The end of a print goes to the descriptor at once, unless the line was
// written in the same millisecond: then it waits for the first print of a
// later millisecond, or for a push, a wait or a hang-up, so that a burst of
// prints goes out in one write a millisecond.
TEST(BatchedLine, PrintsOfTheMillisecondOfTheLastWriteGoOutTogether) {
  int fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds), 0);
  testing::FakeClock clock;
  std::unique_ptr<SerialLine> line = OpenOn(fds[0], fds[0], clock);  // owns fds[0]
  ASSERT_TRUE(line);
  struct Step {
    const char* printed;
    std::function<void(SerialLine&)> then;  // what follows the print, if anything
    std::vector<std::string> writes;        // what reached the descriptor, a write each
  } steps[] = {
      {"one ", {}, {"one "}},
      {"two ", {}, {}},
      {"three ", {}, {}},
      {"four ", [&](SerialLine&) { clock.AdvanceMs(1); }, {}},
      {"five ", {}, {"two three four five "}},
      {"six ", [](SerialLine& l) { l.SendPending(); }, {"six "}},
      {"seven ", [](SerialLine& l) { WaitOn(l, 0); }, {"seven "}},
      {"eight ", [&](SerialLine& l) { CreateModem(&l, clock)->HangUp(); }, {"eight "}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.printed);
    for (const char* c = step.printed; *c != 0; ++c) line->SendByte(static_cast<uint8_t>(*c));
    line->SendPrinted();
    if (step.then) step.then(*line);
    EXPECT_EQ(PacketsFrom(fds[1]), step.writes);
  }
  close(fds[1]);
}

// What the door queued before it hangs up or closes the line reaches the
// caller before the line's end.
TEST(BatchedLine, QueuedBytesReachTheCallerBeforeAHangUpOrTheClose) {
  for (bool hangUp : {true, false}) {
    SCOPED_TRACE(hangUp ? "hang-up" : "close");
    testing::SocketPair sockets;
    testing::FakeClock clock;
    std::unique_ptr<SerialLine> line = OpenOn(sockets.door, sockets.door, clock);
    sockets.door = -1;
    ASSERT_TRUE(line);
    const std::string goodbye(3000, 'g');
    for (char byte : goodbye) line->SendByte(static_cast<uint8_t>(byte));
    if (hangUp) {
      CreateModem(line.get(), clock)->HangUp();
    } else {
      line.reset();
    }
    EXPECT_EQ(ReadFrom(sockets.caller, 1 << 20, 500), goodbye);
    char byte;
    EXPECT_EQ(read(sockets.caller, &byte, 1), 0);  // then the end
  }
}

// Standard input and output as two pipes, as a BBS that redirects them.
class StdioLine : public ::testing::Test {
 protected:
  std::unique_ptr<LinuxSerialLine> Open() {
    return OpenOn(fromCaller.readEnd, toCaller.writeEnd, clock, true);
  }
  testing::Pipe fromCaller, toCaller;
  testing::FakeClock clock;
};

TEST_F(StdioLine, BytesBothWaysAndCarrierUntilTheInputCloses) {
  auto line = Open();
  ASSERT_TRUE(line);
  WriteAll(fromCaller.writeEnd, AllByteValues());
  EXPECT_EQ(ReceiveFrom(*line, 256), AllByteValues());
  SendTo(*line, AllByteValues());
  EXPECT_EQ(ReadFrom(toCaller.readEnd, 256), AllByteValues());
  EXPECT_TRUE(line->CarrierPresent());
  fromCaller.CloseWrite();
  EXPECT_FALSE(line->CarrierPresent());
}

TEST_F(StdioLine, InheritedDescriptorsGetTheirFlagsBack) {
  int before = fcntl(fromCaller.readEnd, F_GETFL);
  auto line = Open();
  ASSERT_TRUE(line);
  EXPECT_NE(fcntl(fromCaller.readEnd, F_GETFL) & O_NONBLOCK, 0);
  line.reset();
  EXPECT_EQ(fcntl(fromCaller.readEnd, F_GETFL), before);
  EXPECT_EQ(fcntl(toCaller.writeEnd, F_GETFL) & O_NONBLOCK, 0);
  // Standard input and output stay open after the line is closed.
  EXPECT_GE(fcntl(fromCaller.readEnd, F_GETFD), 0);
}

TEST_F(StdioLine, HangUpLetsGoOfTheDescriptorsButKeepsTheirNumbers) {
  std::unique_ptr<SerialLine> port = Open();
  ASSERT_TRUE(port);
  auto modem = CreateModem(port.get(), clock);
  modem->HangUp();
  EXPECT_EQ(ReadFrom(toCaller.readEnd, 1, 500), "");
  char byte;
  EXPECT_EQ(read(toCaller.readEnd, &byte, 1), 0);  // the door's copy is gone
  EXPECT_GE(fcntl(toCaller.writeEnd, F_GETFD), 0);  // now /dev/null
  EXPECT_FALSE(port->CarrierPresent());
  EXPECT_TRUE(clock.sleeps.empty());
}

// Runs in a child with SIGPIPE at its default, which would kill it.
[[noreturn]] void WriteToGoneCallers() {
  signal(SIGPIPE, SIG_DFL);
  testing::FakeClock clock;
  testing::Pipe fromCaller;
  testing::Pipe toCaller;
  auto piped = OpenOn(fromCaller.readEnd, toCaller.writeEnd, clock, true);
  toCaller.CloseRead();
  piped->SendByte('x');
  bool pipeLost = !piped->CarrierPresent();
  testing::SocketPair sockets;
  auto socket = OpenOn(sockets.door, sockets.door, clock);
  sockets.door = -1;
  sockets.CloseCaller();
  socket->SendByte('x');
  socket->SendByte('y');
  bool socketLost = !socket->CarrierPresent();
  _exit(pipeLost && socketLost ? 0 : 1);
}

TEST(BrokenPipe, WritingToAGoneCallerIsALostCarrierNotADeath) {
  EXPECT_EXIT(WriteToGoneCallers(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quillbrook
