// quillbrook-check [-N<digit>]: run where the door runs, with the door's
// environment, it says what the door would use and what is wrong with it.
// Exit code 0 when a run would work, 1 when not, 2 for a wrong argument.
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "call/startup.h"
#include "console/make_local_console.h"
#include "door/door.h"
#include "door/sysop_console.h"
#include "home_check/check_command.h"
#include "home_check/home_check.h"
#include "platform/files/files_linux.h"
#include "platform/keyboard/make_local_keyboard.h"
#include "platform/line/serial_line_layer_linux.h"
#include "platform/system/clock_linux.h"
#include "platform/system/environment_linux.h"
#include "platform/system/program_options.h"
#include "platform/system/program_launcher_linux.h"

namespace {

// Printed from two places in main: for the options found by FindProgramOption, and for the -? and
// /? that ParseCheckCommand recognises.
constexpr const char* kHelp =
    "usage: quillbrook-check [-N<digit>] [SWITCH...] [-- SWITCH...]\n"
    "Run it in the door's directory with the door's environment (PCEXPRESS,\n"
    "QUILLBROOK_DRIVE_X, QUILLBROOK_COM<n>, QUILLBROOK_LOG) and the door's node\n"
    "switch. It lists every file the door would use with its DOS name and host\n"
    "path, the upload directories of CONFER.CFG, the settings file's colour codes,\n"
    "the caller's line the drop file selects and the call log, and marks each\n"
    "fault with FAULT.\n"
    "The door's other switches are accepted and passed over. -h is this help: a\n"
    "-h of the door's command line (which the door passes over) is written /h, or\n"
    "after --, where every argument is one of the door's switches.\n"
    "  -h, --help (or -?)  this text\n"
    "  --version           the version\n"
    "Exit code: 0 a run would work, 1 a fault was found, 2 a wrong argument.\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace quillbrook;
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // Has to come before ParseCheckCommand, which would refuse --help and --version as unknown
  // options and pass over -h as one of the door's letters.
  if (std::optional<ProgramOption> option = FindProgramOption(arguments, HelpSwitches::kLongAndMinusH)) {
    return AnswerProgramOption(*option, "quillbrook-check", kHelp);
  }
  const home_check::CheckCommand command = home_check::ParseCheckCommand(arguments);
  // The node counts only when there is neither an error nor a help request, because the parser
  // stops at the first of either.
  if (!command.error.empty()) return RefuseArgument("quillbrook-check", command.error);
  if (command.help) return AnswerProgramOption(ProgramOption::kHelp, "quillbrook-check", kHelp);
  // The environment is declared first because the file system and the serial lines are built from
  // it; locals are destroyed in reverse order, so it also outlives them.
  ProcessEnvironment environment;
  LinuxFileSystem files(environment);
  LinuxClock clock;
  std::unique_ptr<LocalConsole> console = MakeLocalConsole(LocalScreenTarget::kNone);
  NoLocalKeyboard keyboard;
  LinuxProgramLauncher launcher;
  LinuxSerialLineLayer lines(environment, clock);
  NoSysopConsole sysop;
  Door door(Platform{files, clock, environment, *console, keyboard, launcher, lines, sysop});
  // The node is 0 to 9 here, so the cast loses nothing.
  door.flags.nodeNumber = static_cast<uint8_t>(command.node);
  // The checks put file names straight after this string, as in homeDirectory + "CONFER.CFG", so
  // any separator must already be at its end.
  door.flags.homeDirectory = BuildHomeDirectory(environment.Get("PCEXPRESS"));
  home_check::CheckReport report(std::cout);
  // The count is reduced to 0 or 1: passed on as it is, 2 faults would look like a wrong argument,
  // and 256 would reach the shell as 0, since only the low eight bits are kept.
  return home_check::CheckHome(door, report) == 0 ? 0 : 1;
}
