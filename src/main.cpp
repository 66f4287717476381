// Quillbrook: today's and yesterday's uploads, conference by conference.
#include <string>
#include <vector>

#include "door/door.h"
#include "door/exit.h"
#include "platform/environment.h"
#include "platform/linux_clock.h"
#include "platform/linux_files.h"
#include "platform/make_local_console.h"
#include "platform/make_local_keyboard.h"
#include "platform/program_launcher.h"
#include "platform/serial_linux_layer.h"
#include "platform/sysop_console.h"

int main(int argc, char** argv) {
  using namespace quillbrook;
  ProcessEnvironment environment;
  LinuxFileSystem files(environment);
  LinuxClock clock;
  std::unique_ptr<LocalConsole> console = MakeLocalConsole(PickLocalScreenTarget());
  std::unique_ptr<Keyboard> keyboard = MakeLocalKeyboard();
  LinuxProgramLauncher launcher;
  LinuxSerialLineLayer lines(environment, clock);
  NoSysopConsole sysop;
  Door door(Platform{files, clock, environment, *console, *keyboard, launcher, lines, sysop});
  std::vector<std::string> arguments(argv + 1, argv + argc);
  return RunDoor(door, arguments);
}
