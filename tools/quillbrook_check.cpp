// quillbrook-check [-N<digit>]: run where the door runs, with the door's
// environment, it says what the door would use and what is wrong with it.
// Exit code 0 when a run would work, 1 when not, 2 for a bad argument.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "call/startup.h"
#include "console/make_local_console.h"
#include "door/door.h"
#include "door/sysop_console.h"
#include "home_check/home_check.h"
#include "platform/files/files_linux.h"
#include "platform/keyboard/make_local_keyboard.h"
#include "platform/line/serial_line_layer_linux.h"
#include "platform/system/clock_linux.h"
#include "platform/system/environment_linux.h"
#include "platform/system/program_options.h"
#include "platform/system/program_launcher_linux.h"

namespace {

constexpr const char* kHelp =
    "usage: quillbrook-check [-N<digit>]\n"
    "Run it in the door's directory with the door's environment (PCEXPRESS,\n"
    "QUILLBROOK_DRIVE_X, QUILLBROOK_COM<n>) and the door's node switch. It\n"
    "lists every file the door would use with its DOS name and host path, the\n"
    "upload directories of CONFER.CFG, the settings file's colour codes and the\n"
    "caller's line the drop file selects, and marks each fault with FAULT.\n"
    "Exit code: 0 a run would work, 1 a fault was found, 2 a bad argument.\n"
    "The door's other switches are accepted and passed over.\n"
    "--help (or -?): this text; --version: the version.\n";

// The node of a -N switch, as the door reads it; -1 for a bad one.
int NodeFrom(const std::vector<std::string>& arguments, bool& help) {
  // Stays 0 when no -N is given; with several, the last one wins.
  int node = 0;
  for (const std::string& argument : arguments) {
    // Tested before the switch rules, since "-?" would otherwise be passed over as one of the
    // door's other switches. A bad argument ahead of it still returns -1 first.
    if (argument == "--help" || argument == "-?" || argument == "/?") {
      help = true;
      return node;
    }
    if (argument.size() < 2 || (argument[0] != '-' && argument[0] != '/')) return -1;
    if (argument[1] != 'N' && argument[1] != 'n') continue;
    // "-N3" gives 3, "-N" and "-Nx" give 0, and "-N12" is refused for its length.
    if (argument.size() > 3) return -1;
    node = argument.size() == 3 && argument[2] >= '0' && argument[2] <= '9' ? argument[2] - '0' : 0;
  }
  return node;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillbrook;
  // Has to come before NodeFrom, which would pass over "--version" as an unrelated switch.
  if (FindProgramOption(std::vector<std::string>(argv + 1, argv + argc)) == ProgramOption::kVersion) {
    return AnswerProgramOption(ProgramOption::kVersion, "quillbrook-check", "");
  }
  bool help = false;
  int node = NodeFrom(std::vector<std::string>(argv + 1, argv + argc), help);
  if (help) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  // Must precede the cast to uint8_t below, which would turn -1 into node 255.
  if (node < 0) {
    std::fputs("quillbrook-check: the arguments are the door's switches, such as -N1 (--help)\n", stderr);
    return 2;
  }
  // These platform objects are declared before the door, so they are destroyed after it; keep that
  // order. The environment comes first because the file system and the serial lines are built on
  // it.
  ProcessEnvironment environment;
  LinuxFileSystem files(environment);
  LinuxClock clock;
  // The findings go to standard output, so the door gets no local screen, keyboard or sysop
  // console.
  std::unique_ptr<LocalConsole> console = MakeLocalConsole(LocalScreenTarget::kNone);
  NoLocalKeyboard keyboard;
  LinuxProgramLauncher launcher;
  LinuxSerialLineLayer lines(environment, clock);
  NoSysopConsole sysop;
  Door door(Platform{files, clock, environment, *console, keyboard, launcher, lines, sysop});
  // CheckHome needs both flags: the file names it checks depend on the home directory, and the
  // heading prints the node.
  door.flags.nodeNumber = static_cast<uint8_t>(node);
  door.flags.homeDirectory = BuildHomeDirectory(environment.Get("PCEXPRESS"));
  home_check::CheckReport report(std::cout);
  // The count is reduced to 0 or 1 because a process status keeps only its low eight bits: 256
  // faults returned as they are would read as success.
  return home_check::CheckHome(door, report) == 0 ? 0 : 1;
}
