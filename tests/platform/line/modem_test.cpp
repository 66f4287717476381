#include "platform/line/modem.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "support/fake_serial_line.h"

namespace quillbrook {
namespace {

using testing::FakeClock;
using testing::FakeSerialLine;

// DTR drops for 8 ticks on a line with modem lines; on one without, the
// drop is the hang-up itself and nothing is waited for.
TEST(ModemObject, HangUpDropsDtrForEightTicksWhereTheLineHasIt) {
  struct Case {
    bool modemLines;
    std::vector<std::string> calls;
    std::vector<uint32_t> sleeps;
  } cases[] = {
      {true, {"SetDtr(0)", "SetDtr(1)"}, {439}},  // 8 ticks
      {false, {"SetDtr(0)"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modemLines ? "modem lines" : "no modem lines");
    FakeClock clock;
    auto line = std::make_unique<FakeSerialLine>();
    FakeSerialLine& fake = *line;
    fake.modemLines = c.modemLines;
    std::unique_ptr<SerialLine> port = std::move(line);
    auto modem = CreateModem(port.get(), clock);
    ASSERT_TRUE(modem);
    modem->HangUp();
    EXPECT_EQ(fake.calls, c.calls);
    EXPECT_EQ(clock.sleeps, c.sleeps);
    // After the port is closed the modem object has nothing to hang up.
    modem->LineClosed();
    port.reset();
    modem->HangUp();
    EXPECT_EQ(clock.sleeps, c.sleeps);
    DisposeModem(modem);
    EXPECT_FALSE(modem);
  }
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
