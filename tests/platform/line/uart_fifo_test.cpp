/*
 * Runs PrepareReceiveFifo against simulated UARTs that log register accesses, so the tests can
 * check both the state left behind and the exact order of FIFO control writes. Single tests add
 * the scratch register and bases that cannot be reached. The last two check the port table: IRQ to
 * vector, starting addresses and changes to them.
 */
#include "platform/line/uart_fifo.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/line/uart_port_table.h"
#include "platform/line/uart_registers.h"
#include "support/fake_uart_registers.h"

namespace quillbrook {
namespace {

using testing::FakeUartRegisters;

struct FifoCase {
  const char* name;
  FakeUartRegisters uart;
  bool fifoOnAfter;
  int triggerAfter;
  std::vector<uint8_t> fifoControlWrites;
};

// A failing case is reported by its name, not as a dump of its bytes.
void PrintTo(const FifoCase& c, std::ostream* out) { *out << c.name; }

class ReceiveFifo : public ::testing::TestWithParam<FifoCase> {};

TEST_P(ReceiveFifo, PreparedAsTheUartAllows) {
  // A copy, because the call changes the fake and GetParam returns a const reference.
  FifoCase c = GetParam();
  uint8_t scratchBefore = c.uart.scratch;
  ASSERT_TRUE(PrepareReceiveFifo(c.uart, c.uart.base));
  EXPECT_EQ(c.uart.fifoEnabled, c.fifoOnAfter);
  // With the FIFO off the trigger is not compared, so the 1 in those two cases has no effect.
  if (c.fifoOnAfter) {
    EXPECT_EQ(c.uart.trigger, c.triggerAfter);
  }
  EXPECT_EQ(c.uart.FifoControlWrites(), c.fifoControlWrites);
  if (c.uart.hasScratch) {
    EXPECT_EQ(c.uart.scratch, scratchBefore);
  }
}

// Bit 0 of a write turns the FIFO on and the top two bits pick the trigger: 0xC1 asks for 14
// bytes, 0x81 for 8. A FIFO found on needs the first write alone; the other cases end with 0x81.
INSTANTIATE_TEST_SUITE_P(
    Uarts, ReceiveFifo,
    ::testing::Values(
        FifoCase{"FifoOffIsSwitchedOnWithTrigger8", FakeUartRegisters::Uart16550(false), true, 8,
                 {0xC1, 0x01, 0x00, 0x01, 0x81}},
        FifoCase{"FifoOnStaysOnWithTrigger14", FakeUartRegisters::Uart16550(true), true, 14, {0xC1}},
        FifoCase{"NoScratchRegisterSkipsTheFirstTry", FakeUartRegisters(false, true, false), true, 8,
                 {0x01, 0x81}},
        FifoCase{"NoFifoIgnoresTheWrites", FakeUartRegisters::Uart16450(), false, 1,
                 {0xC1, 0x01, 0x00, 0x01, 0x81}},
        FifoCase{"Uart8250", FakeUartRegisters::Uart8250(), false, 1, {0x01, 0x81}}),
    [](const auto& info) { return info.param.name; });

TEST(ReceiveFifo, ScratchValueThatFailedIsNotWrittenBack) {
  FakeUartRegisters uart(false, true, false);
  PrepareReceiveFifo(uart, uart.base);
  std::vector<FakeUartRegisters::Access> scratchWrites;
  for (auto& access : uart.accesses) {
    if (access.write && access.offset == uart_register::kScratch) scratchWrites.push_back(access);
  }
  // A second entry would mean that a value read from a chip without the register was written to
  // it.
  EXPECT_EQ(scratchWrites, (std::vector<FakeUartRegisters::Access>{{true, 7, 0xF0}}));
}

TEST(ReceiveFifo, UnreachableRegistersAreLeftAlone) {
  FakeUartRegisters uart = FakeUartRegisters::Uart16550(false);
  EXPECT_FALSE(PrepareReceiveFifo(uart, 0x2F8));  // no UART at that base
  NoUartRegisters onLinux;
  EXPECT_FALSE(PrepareReceiveFifo(onLinux, 0x3F8));
  EXPECT_TRUE(uart.accesses.empty());
}

TEST(UartPortTable, IrqVectors) {
  // IRQ 2 to 7 give IRQ + 8 and 8 to 15 give IRQ + 0x68, so IRQ 8 gives 0x70.
  const uint8_t expected[] = {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x70,
                              0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77};
  for (uint8_t irq = 2; irq <= 15; ++irq) EXPECT_EQ(IrqVector(irq), expected[irq - 2]) << int(irq);
  for (uint8_t irq : {0, 1, 16, 255}) EXPECT_FALSE(IrqVector(irq).has_value()) << int(irq);
}

TEST(UartPortTable, StartValuesAndSetPortAddress) {
  UartPortTable table;
  const uint16_t bases[] = {0x3F8, 0x2F8, 0x3E8, 0x2E8, 0x4220, 0x4228, 0x5220, 0x5228};
  for (int i = 0; i < kPortCount; ++i) {
    EXPECT_EQ(PortBaseAddress(table, i), bases[i]);
    EXPECT_EQ(table.ports[i].vector, *IrqVector(table.ports[i].irq));
  }
  // 0x2E8 is also port 3's starting address: the table accepts two ports on one base.
  SetPortAddress(table, 1, 0x2E8, 5, 0x0D);
  EXPECT_EQ(PortBaseAddress(table, 1), 0x2E8);
  EXPECT_EQ(table.ports[1].irq, 5);
  EXPECT_EQ(table.ports[1].vector, 0x0D);
  SetPortAddress(table, 8, 0x1234, 5, 0x0D);  // no such port: nothing changes
  EXPECT_EQ(PortBaseAddress(table, 8), 0);
  EXPECT_EQ(PortBaseAddress(table, -1), 0);
}

}  // namespace
}  // namespace quillbrook
