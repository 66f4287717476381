// Telnet framing: the input state machine on any bytes, and data framed by
// TelnetEncode coming back out of it unchanged.
#include "fuzz_door.h"
#include "platform/line/telnet_framing.h"

using namespace quillbrook;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider input(data, size);
  const bool offered = input.ConsumeBool();
  std::string wire = input.ConsumeRandomLengthString(size);
  std::string payload = input.ConsumeRemainingBytesAsString();

  // With or without the door's offers of character mode first; every
  // answer is one WILL, WONT, DO or DONT.
  TelnetInput peer;
  if (offered) {
    for (uint8_t option : {telnet::kEcho, telnet::kSuppressGoAhead, telnet::kBinary}) {
      FUZZ_CHECK(peer.Options().AskOn(TelnetSide::kDoor, option).has_value());
    }
    FUZZ_CHECK(peer.Options().AskOn(TelnetSide::kClient, telnet::kBinary).has_value());
  }
  size_t dataBytes = 0;
  for (char c : wire) {
    TelnetStep step = peer.Feed(static_cast<uint8_t>(c));
    if (step.hasData) ++dataBytes;
    if (step.hasReply) {
      FUZZ_CHECK(step.reply[0] == telnet::kIac);
      FUZZ_CHECK(step.reply[1] >= telnet::kWill && step.reply[1] <= telnet::kDont);
    }
  }
  FUZZ_CHECK(dataBytes <= wire.size());

  // Every data byte comes through, a CR's NUL or LF included: what makes an
  // Enter key of them is the key input's business.
  TelnetInput fresh;
  std::string received;
  for (char c : payload) {
    std::array<uint8_t, 2> framed;
    int count = TelnetEncode(static_cast<uint8_t>(c), framed);
    FUZZ_CHECK(count == (static_cast<uint8_t>(c) == telnet::kIac ? 2 : 1));
    for (int i = 0; i < count; ++i) {
      TelnetStep step = fresh.Feed(framed[i]);
      if (step.hasData) received.push_back(static_cast<char>(step.data));
    }
  }
  FUZZ_CHECK(received == payload);
  return 0;
}
