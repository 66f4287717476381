#include "support/door_fixture.h"

namespace quillbrook::testing {

void RecordingConsole::WriteChar(uint8_t byte) {
  written += static_cast<char>(byte);
  if (inEscape_) {
    if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')) inEscape_ = false;
  } else if (byte == 0x1b) {
    inEscape_ = true;
  } else if (byte == '\r') {
    column_ = 1;
  } else if (byte == '\n') {
    ++row_;
  } else {
    ++column_;
  }
}

void RecordingConsole::MoveCursor(int column, int row) {
  written += "<move " + std::to_string(column) + "," + std::to_string(row) + ">";
  column_ = column;
  row_ = row;
}

DoorFixture::DoorFixture() {
  // The BBS files lie in the home; PCEXPRESS names it as drive C.
  environment.values["QUILLBROOK_DRIVE_C"] = home.path();
  environment.values["PCEXPRESS"] = "C:\\";
  door.flags.homeDirectory = "C:\\";
  door.callTime = {60, clock.now.hour, clock.now.minute};  // an hour left
}

}  // namespace quillbrook::testing
