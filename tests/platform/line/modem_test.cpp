#include "platform/line/modem.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "support/fake_serial_line.h"

namespace quillbrook {
namespace {

using testing::FakeClock;
using testing::FakeSerialLine;

TEST(ModemObject, HangUpDropsDtrForEightTicks) {
  FakeClock clock;
  auto line = std::make_unique<FakeSerialLine>();
  FakeSerialLine& fake = *line;
  std::unique_ptr<SerialLine> port = std::move(line);
  auto modem = CreateModem(port.get(), clock);
  ASSERT_TRUE(modem);
  modem->HangUp();
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"SetDtr(0)", "SetDtr(1)"}));
  EXPECT_EQ(clock.sleeps, (std::vector<uint32_t>{439}));  // 8 ticks
  // After the port is closed the modem object has nothing to hang up.
  modem->LineClosed();
  port.reset();
  modem->HangUp();
  EXPECT_EQ(clock.sleeps.size(), 1u);
  DisposeModem(modem);
  EXPECT_FALSE(modem);
}

TEST(ModemObject, NoPortNoModem) {
  FakeClock clock;
  std::unique_ptr<SerialLine> port;
  auto modem = CreateModem(port.get(), clock);
  EXPECT_FALSE(modem);
  DisposeModem(modem);  // nothing to free, nothing happens
}

}  // namespace
}  // namespace quillbrook
