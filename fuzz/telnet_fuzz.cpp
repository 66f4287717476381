// Telnet framing: the input state machine on any bytes, and data framed by
// TelnetEncode coming back out of it unchanged.
#include "fuzz_door.h"
#include "platform/line/telnet_framing.h"

using namespace quillbrook;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  std::string wire = input.ConsumeRandomLengthString(size);
  std::string payload = input.ConsumeRemainingBytesAsString();

  TelnetInput peer;
  size_t dataBytes = 0;
  for (char c : wire) {
    TelnetStep step = peer.Feed(static_cast<uint8_t>(c));
    if (step.hasData) ++dataBytes;
    if (step.hasReply) FUZZ_CHECK(step.reply[0] == telnet::kIac);
  }
  FUZZ_CHECK(dataBytes <= wire.size());

  // CR is the Enter key's own framing; any other data byte must come through.
  TelnetInput fresh;
  std::string received;
  for (char c : payload) {
    if (c == '\r') continue;
    std::array<uint8_t, 2> framed;
    int count = TelnetEncode(static_cast<uint8_t>(c), framed);
    FUZZ_CHECK(count == (static_cast<uint8_t>(c) == telnet::kIac ? 2 : 1));
    for (int i = 0; i < count; ++i) {
      TelnetStep step = fresh.Feed(framed[i]);
      if (step.hasData) received.push_back(static_cast<char>(step.data));
    }
  }
  std::string expected;
  for (char c : payload) {
    if (c != '\r') expected.push_back(c);
  }
  FUZZ_CHECK(received == expected);
  return 0;
}
