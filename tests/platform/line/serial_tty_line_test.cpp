// A pty pair as the caller's tty line: the master is the caller.
#include <gtest/gtest.h>

#include "platform/line/line_identity.h"
#include "platform/line/line_open.h"
#include "platform/line/modem.h"
#include "platform/line/serial_line_layer_linux.h"
#include "platform/line/serial_line_linux.h"
#include "support/fake_clock.h"
#include "support/fake_environment.h"
#include "support/line_io.h"
#include "support/pty_pair.h"

namespace quillbrook {
namespace {

using namespace line_test;

class TtyLine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(pty.master, 0);
    ASSERT_GE(pty.observer, 0);
    environment.values["QUILLBROOK_COM2"] = pty.slaveName;
  }
  std::unique_ptr<SerialLine> Open() {
    auto line = layer.OpenPort(1, 5000, 5000);
    EXPECT_EQ(layer.PortStatus(), port_status::kOk);
    return line;
  }
  // A BBS left the line at 2400 bps, cooked, echoing, with HUPCL.
  void SetCooked(bool clocal) {
    termios found = pty.Settings();
    cfsetspeed(&found, B2400);
    found.c_lflag |= ECHO | ICANON | ISIG;
    found.c_iflag |= ICRNL | IXON;
    found.c_oflag |= OPOST | ONLCR;
    found.c_cflag |= HUPCL | CSTOPB;
    found.c_cflag = clocal ? found.c_cflag | CLOCAL : found.c_cflag & ~CLOCAL;
    pty.Apply(found);
  }

  testing::ObservedPty pty;
  testing::FakeEnvironment environment;
  testing::FakeClock clock;
  LinuxSerialLineLayer layer{environment, clock};
};

TEST_F(TtyLine, EveryByteValueCrossesBothWaysUnchanged) {
  SetCooked(true);
  auto line = Open();
  ASSERT_TRUE(line);
  WriteAll(pty.master, AllByteValues());
  EXPECT_EQ(ReceiveFrom(*line, 256), AllByteValues());
  SendTo(*line, AllByteValues());
  // Nothing echoed, no LF added after the CR.
  EXPECT_EQ(ReadFrom(pty.master, 256), AllByteValues());
  EXPECT_EQ(ReadFrom(pty.master, 1, 50), "");
}

TEST_F(TtyLine, KeepsSpeedFramingAndClocalAndSwitchesOffTheProcessing) {
  for (bool clocal : {true, false}) {
    SCOPED_TRACE(clocal ? "CLOCAL on" : "CLOCAL off");
    SetCooked(clocal);
    termios found = pty.Settings();
    auto line = Open();
    ASSERT_TRUE(line);
    termios running = pty.Settings();
    EXPECT_EQ(cfgetispeed(&running), B2400);
    EXPECT_EQ(cfgetospeed(&running), B2400);
    EXPECT_EQ(running.c_cflag, found.c_cflag);
    EXPECT_EQ(running.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(running.c_iflag & (ICRNL | INLCR | IGNCR | IXON), 0u);
    EXPECT_EQ(running.c_oflag & OPOST, 0u);
    layer.ClosePort(line);
    EXPECT_FALSE(line);
    EXPECT_EQ(pty.Settings().c_lflag, found.c_lflag);  // given back as found
  }
}

TEST_F(TtyLine, ClearingOption20ClearsHupclForGood) {
  SetCooked(true);
  auto line = Open();
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->PortOptionsSet(port_option::kDropLinesOnClose));
  line->ClearPortOptions(port_option::kDropLinesOnClose);
  EXPECT_FALSE(line->PortOptionsSet(port_option::kDropLinesOnClose));
  EXPECT_EQ(pty.Settings().c_cflag & HUPCL, 0u);
  line->SetPortOptions(port_option::kFossilAlmostEmptyIsEmpty | port_option::kFossilOption2000);
  EXPECT_TRUE(line->PortOptionsSet(0xA000));
  EXPECT_EQ(pty.Settings().c_cflag & HUPCL, 0u);
  layer.ClosePort(line);
  termios after = pty.Settings();
  EXPECT_EQ(after.c_cflag & HUPCL, 0u);
  EXPECT_NE(after.c_lflag & ECHO, 0u);
}

TEST_F(TtyLine, HardwareFlowSetsCrtsctsWhileTheDoorHasTheLine) {
  SetCooked(true);
  auto line = Open();
  ASSERT_TRUE(line);
  line->EnableHardwareFlow(4000, 500, flow_option::kRtsReceiveFlow | flow_option::kCtsHoldsSending);
  EXPECT_NE(pty.Settings().c_cflag & CRTSCTS, 0u);
  layer.ClosePort(line);
  EXPECT_EQ(pty.Settings().c_cflag & CRTSCTS, 0u);
}

TEST_F(TtyLine, CarrierIsLostWhenTheOtherEndCloses) {
  auto line = Open();
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->CarrierPresent());
  pty.CloseMaster();
  EXPECT_FALSE(line->CarrierPresent());
  // Nothing waits for a caller who is gone.
  EXPECT_TRUE(line->CanSend());
  line->SendByte('x');
  EXPECT_TRUE(line->TransmitterEmpty());
}

// The caller hangs up just before the door waits: the read that finds the
// line's end ends the next wait at once, so that the carrier watch sees the
// hang-up now, not at the wait's deadline; later waits block as before.
TEST_F(TtyLine, AHangUpFoundByAReadEndsTheNextWaitAtOnce) {
  auto line = Open();
  ASSERT_TRUE(line);
  EXPECT_TRUE(line->CarrierPresent());
  pty.CloseMaster();
  EXPECT_FALSE(line->ByteWaiting());  // the read finds the end
  for (int expected : {0, 60000, 60000}) {
    WaitSet set;
    set.WakeWithin(60000);
    line->AddToWait(set);
    EXPECT_EQ(set.timeoutMs, expected);
    EXPECT_EQ(set.count, 0u);
    line->TakeReady(set);
  }
  EXPECT_FALSE(line->CarrierPresent());
}

TEST_F(TtyLine, SuspendedLineIsGivenBackAndNotRead) {
  SetCooked(true);
  auto line = Open();
  ASSERT_TRUE(line);
  PortState state;
  line->SavePortState(state);
  line->SuspendPort(SerialLine::Suspend::kGiveBack);
  EXPECT_NE(pty.Settings().c_lflag & ECHO, 0u);
  WriteAll(pty.master, "k");
  EXPECT_FALSE(line->ByteWaiting());
  EXPECT_FALSE(WaitOn(*line, 10));
  line->RestorePortState(state);
  line->ResumePort(SerialLine::Resume::kTakeAgain);
  EXPECT_EQ(pty.Settings().c_lflag & ECHO, 0u);
  EXPECT_EQ(ReceiveFrom(*line, 1), "k");
}

// The same terminal as a tty the door holds and as the door's standard I/O:
// raw while the door has it either way. A hang-up is nothing a door can do
// on a pty, and it waits for nothing there, but standard I/O it gives back
// as found and lets go of, and the BBS's descriptor is never closed.
TEST_F(TtyLine, AsStandardIoAHangUpGivesTheTerminalBackAndLetsGoOfIt) {
  for (bool standardIo : {false, true}) {
    SCOPED_TRACE(standardIo ? "standard I/O" : "a tty");
    SetCooked(true);
    int fd = open(pty.slaveName.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    LineDescriptors fds{fd, fd};
    auto end = standardIo ? OpenStandardIoEnd(fds, false, clock) : OpenLineEnd(fds, false, clock);
    ASSERT_TRUE(end);
    auto line = std::make_unique<LinuxSerialLine>(std::move(end), std::make_unique<LineFraming>(),
                                                  5000, 5000, clock);
    EXPECT_EQ(pty.Settings().c_lflag & ECHO, 0u);
    CreateModem(line.get(), clock)->HangUp();
    EXPECT_TRUE(clock.sleeps.empty());
    EXPECT_EQ(line->CarrierPresent(), !standardIo);
    EXPECT_EQ((pty.Settings().c_lflag & ECHO) != 0, standardIo);
    EXPECT_EQ(IdentifyDescriptor(fd) == IdentifyDescriptor(pty.observer), !standardIo);
    line.reset();
    EXPECT_EQ(fcntl(fd, F_GETFD) >= 0, standardIo);
    if (standardIo) close(fd);
  }
}

}  // namespace
}  // namespace quillbrook
