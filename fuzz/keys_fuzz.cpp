// Key decoding on both sides: the terminal keyboard's KeyDecoder on any
// byte stream, and WaitKey's ESC decoding of the caller's bytes over a fake
// line, which ends when the bytes are used up and the carrier goes.
#include "fuzz_door.h"
#include "input/wait_key.h"
#include "output/ending_texts.h"
#include "platform/keyboard/key_decoder.h"
#include "platform/system/program_end.h"

using namespace quillbrook;

namespace {

void DecodeTerminalKeys(const std::string& bytes, const std::vector<uint8_t>& pauses) {
  KeyDecoder decoder;
  KeyReads reads;
  for (size_t i = 0; i < bytes.size(); ++i) {
    decoder.Feed(static_cast<uint8_t>(bytes[i]), reads);
    // An extended key is always 0 and its scan code.
    if (!pauses.empty() && pauses[i % pauses.size()] == 0) decoder.Expire(reads);
  }
  decoder.Expire(reads);
  FUZZ_CHECK(!decoder.Pending());
  FUZZ_CHECK(reads.size() <= 2 * bytes.size() + 2);
}

void WaitForCallerKeys(const std::string& bytes) {
  fuzz::FuzzDoor run;
  Door& door = run.door;
  door.flags.localMode = false;
  door.flags.carrierWatch = true;
  auto line = std::make_unique<testing::FakeSerialLine>();
  testing::FakeSerialLine& fake = *line;
  fake.QueueIncoming(bytes);
  // A wait with nothing left to read is the caller gone.
  run.fx.clock.onWait = [&fake](WaitSet&) {
    if (!fake.incoming.empty()) return false;
    fake.DropCarrier();
    return true;
  };
  door.port = std::move(line);
  size_t keys = 0;
  try {
    WithEndingShown(door, [&] {
      for (;;) {
        WaitKey(door);
        FUZZ_CHECK(++keys <= bytes.size());
        if (fake.incoming.empty()) fake.DropCarrier();
      }
    });
  } catch (const ProgramEnd& end) {
    FUZZ_CHECK(end.exitCode == 99);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::vector<uint8_t> pauses = input.ConsumeBytes<uint8_t>(input.ConsumeIntegralInRange(0, 4));
  std::string bytes = input.ConsumeRemainingBytesAsString();
  DecodeTerminalKeys(bytes, pauses);
  WaitForCallerKeys(bytes);
  return 0;
}
