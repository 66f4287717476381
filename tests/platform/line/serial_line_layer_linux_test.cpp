/*
 * Drives LinuxSerialLineLayer through a fake environment and clock and checks which opens it
 * refuses, with which status, and which it grants. A port index picks the variable QUILLBROOK_COM
 * plus index + 1, whose value names the line. The refusal tests share a fixture that opens a port
 * and then reads the layer's status; the last test runs one layer through its drivers in turn.
 */
#include "platform/line/serial_line_layer_linux.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "support/fake_clock.h"
#include "support/fake_environment.h"
#include "support/line_io.h"
#include "support/pty_pair.h"

namespace quillbrook {
namespace {

using namespace line_test;

// A plain file, which is no tty, in a directory of its own.
struct ScratchFile {
  ScratchFile() {
    // mkdtemp writes the final name over the X's in place, so pattern holds the real directory
    // name afterwards.
    std::string pattern = ::testing::TempDir() + "quillbrook-line-XXXXXX";
    directory = mkdtemp(pattern.data()) ? pattern : std::string();
    path = directory + "/plain";
    close(open(path.c_str(), O_CREAT | O_WRONLY, 0600));
  }
  ~ScratchFile() {
    // The file goes first, since rmdir removes only an empty directory.
    unlink(path.c_str());
    rmdir(directory.c_str());
  }
  std::string directory;
  std::string path;
};

class LayerRefusal : public ::testing::Test {
 protected:
  uint16_t OpenStatus(int portIndex) {
    auto line = layer.OpenPort(portIndex, 5000, 5000);
    EXPECT_FALSE(line);
    return layer.PortStatus();
  }
  // The layer is built from environment and clock, so both must be declared before it.
  testing::FakeEnvironment environment;
  testing::FakeClock clock;
  LinuxSerialLineLayer layer{environment, clock};
};

TEST_F(LayerRefusal, LinesThatCannotBeOpenedGiveTheDriversStatus) {
  ScratchFile notATty;
  struct Case {
    bool fossil;
    const char* value;  // nullptr: unset
    uint16_t status;
  };
  const Case cases[] = {
      {false, "/nonexistent/tty", port_status::kNoUart},
      {false, notATty.path.c_str(), port_status::kNoUart},
      {false, "fd:987", port_status::kNoUart},  // not an open descriptor
      {false, "ttyS0", port_status::kNoUart},
      {true, nullptr, port_status::kFossilNotLoaded},  // the FOSSIL line must be named
      {true, "/nonexistent/tty", port_status::kFossilNotLoaded},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "unset");
    if (c.fossil) layer.UseFossilDriver(); else layer.UseUartDriver();
    // Without the erase, the unset case would still see "ttyS0" from the case before it.
    environment.values.erase("QUILLBROOK_COM1");
    if (c.value) environment.values["QUILLBROOK_COM1"] = c.value;
    EXPECT_EQ(OpenStatus(0), c.status);
  }
  // The door's exit codes are the low bytes.
  EXPECT_EQ(port_status::kNoUart & 0xFF, 202);
  EXPECT_EQ(port_status::kFossilNotLoaded & 0xFF, 134);
}

TEST_F(LayerRefusal, NoPortIsGuessed) {
  testing::ObservedPty pty;
  // Indexes 0 to 7 all name a real pty, so the refusals below come from the index or the IRQ, not
  // from a missing line.
  for (int i = 1; i <= 8; ++i) environment.values["QUILLBROOK_COM" + std::to_string(i)] = pty.slaveName;
  EXPECT_EQ(OpenStatus(8), port_status::kNoSuchPort);
  EXPECT_EQ(OpenStatus(-1), port_status::kNoSuchPort);
  layer.SetPortAddress(2, 0x3E8, 1, 0);
  EXPECT_EQ(OpenStatus(2), port_status::kBadIrq);
  layer.SetPortAddress(3, 0x2E8, 16, 0);
  EXPECT_EQ(OpenStatus(3), port_status::kBadIrq);
  EXPECT_EQ(port_status::kNoSuchPort & 0xFF, 206);
  EXPECT_EQ(port_status::kBadIrq & 0xFF, 207);
}

TEST(SerialLineLayer, OpensTheNamedLineUnderEitherDriverAndTheNullLine) {
  testing::ObservedPty pty;
  testing::FakeEnvironment environment;
  environment.values["QUILLBROOK_COM3"] = pty.slaveName;
  testing::FakeClock clock;
  LinuxSerialLineLayer layer(environment, clock);
  layer.SetPortAddress(2, 0x2E8, 5, 0x0D);
  EXPECT_EQ(layer.PortBaseAddress(2), 0x2E8);
  EXPECT_EQ(layer.Driver(), PortDriver::kUart);  // current at start
  // UART runs first because it is current at start; the second pass reopens the same port after
  // ClosePort has emptied the pointer.
  for (bool fossil : {false, true}) {
    if (fossil) layer.UseFossilDriver();
    auto line = layer.OpenPort(2, 5000, 5000);
    ASSERT_TRUE(line);
    EXPECT_EQ(layer.PortStatus(), port_status::kOk);
    EXPECT_TRUE(line->CarrierPresent());
    layer.ClosePort(line);
    EXPECT_FALSE(line);
  }
  layer.UseNullDriver();
  auto null = layer.OpenPort(5, 5000, 5000);  // no variable needed
  ASSERT_TRUE(null);
  EXPECT_TRUE(null->CarrierPresent());
  EXPECT_FALSE(null->ByteWaiting());
  EXPECT_FALSE(layer.Registers().Reachable(layer.PortBaseAddress(0)));
}

}  // namespace
}  // namespace quillbrook
