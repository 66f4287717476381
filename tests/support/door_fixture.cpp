#include "support/door_fixture.h"

namespace quillbrook::testing {

DoorFixture::DoorFixture() {
  // The BBS files lie in the home; PCEXPRESS names it as drive C.
  environment.values["QUILLBROOK_DRIVE_C"] = home.path();
  environment.values["PCEXPRESS"] = "C:\\";
  door.flags.homeDirectory = "C:\\";
  door.callTime = {60, clock.now.hour, clock.now.minute};  // an hour left
}

}  // namespace quillbrook::testing
