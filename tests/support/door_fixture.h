#pragma once
// A door on real files in a scratch BBS home, with a recording local screen
// and standard error, a scripted keyboard and a clock the test sets.
#include <deque>
#include <functional>
#include <set>
#include <string>

#include "door/door.h"
#include "platform/files/files_linux.h"
#include "support/fake_clock.h"
#include "support/fake_environment.h"
#include "support/fake_error_output.h"
#include "support/fake_keyboard.h"
#include "support/fake_local_console.h"
#include "support/fake_program_launcher.h"
#include "support/fake_serial_line.h"
#include "support/fake_serial_line_layer.h"
#include "support/fake_sysop_console.h"
#include "support/scratch_directory.h"

namespace quillbrook::testing {

// Whether the door watches the carrier of a remote call's line.
enum class CarrierWatch { kOff, kOn };

struct DoorFixture {
  DoorFixture();
  // Host path of a file in the scratch home.
  std::string Path(std::string_view relative) const { return home / relative; }
  // Makes the call remote, as start-up does for a caller on a line: the
  // door holds a fresh fake line as its port and leaves local mode. Gives
  // the line, for the test to play the caller on.
  FakeSerialLine& MakeCallRemote(CarrierWatch watch = CarrierWatch::kOn);

  ScratchDirectory home;
  FakeEnvironment environment;
  LinuxFileSystem files{environment};
  FakeClock clock;
  FakeLocalConsole console;
  FakeKeyboard keyboard;
  FakeProgramLauncher launcher;
  FakeSerialLineLayer lines;
  FakeSysopConsole sysop;
  FakeErrorOutput errors;
  Door door{Platform{files, clock, environment, console, keyboard, launcher, lines, sysop, NoMonitor(), errors}};
};

}  // namespace quillbrook::testing
