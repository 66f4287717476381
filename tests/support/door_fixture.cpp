#include "support/door_fixture.h"

#include <memory>

namespace quillbrook::testing {

DoorFixture::DoorFixture() {
  // The BBS files lie in the home; PCEXPRESS names it as drive C.
  environment.values["QUILLBROOK_DRIVE_C"] = home.path();
  environment.values["PCEXPRESS"] = "C:\\";
  door.flags.homeDirectory = "C:\\";
  door.callTime = {60, clock.now.hour, clock.now.minute};  // an hour left
}

FakeSerialLine& DoorFixture::MakeCallRemote(CarrierWatch watch) {
  auto line = std::make_unique<FakeSerialLine>();
  FakeSerialLine& held = *line;
  door.port = std::move(line);
  door.flags.localMode = false;
  door.flags.carrierWatch = watch == CarrierWatch::kOn;
  return held;
}

}  // namespace quillbrook::testing
