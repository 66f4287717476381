// Quillbrook: today's and yesterday's uploads, conference by conference.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "call/call_macros.h"
#include "call/exit.h"
#include "console/make_local_console.h"
#include "door/door.h"
#include "door/long_phase.h"
#include "door/sysop_console.h"
#include "platform/files/files_linux.h"
#include "platform/keyboard/make_local_keyboard.h"
#include "platform/line/line_name.h"
#include "platform/line/serial_line_layer_linux.h"
#include "platform/line/standard_io.h"
#include "platform/monitor/monitor_keyboard.h"
#include "platform/monitor/node_monitor_linux.h"
#include "platform/system/call_log_linux.h"
#include "platform/system/clock_linux.h"
#include "platform/system/environment_linux.h"
#include "platform/system/error_output_linux.h"
#include "platform/system/program_options.h"
#include "platform/system/program_launcher_linux.h"
#include "platform/transfer/file_transfer_linux.h"
#include "report/report_run.h"
#include "sysop/door_for_sysop.h"
#include "sysop/screen_sysop_console.h"

// AddressSanitizer checks for leaks at exit() (GCC says so by a macro, clang
// by a feature).
#if defined(__SANITIZE_ADDRESS__)
#define QUILLBROOK_LEAKS_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLBROOK_LEAKS_CHECKED 1
#endif
#endif
#ifndef QUILLBROOK_LEAKS_CHECKED
#define QUILLBROOK_LEAKS_CHECKED 0
#endif

namespace {

constexpr const char* kUsage =
    "usage: quillbrook [-N<digit>] [-A] [-C] [-D] [-L] [-I] [-T] [-Q] [-?]\n"
    "A BBS door: shows the caller the uploads of today and yesterday, conference\n"
    "by conference. The BBS starts it for one caller on one node, in the door's\n"
    "directory (QUILLBY.INI, quillby.ans, quillby.asc), with PCEXPRESS naming the\n"
    "BBS home (PCEDOOR.DA<node>, EXPRESS.CF<node>, CONFER.CFG, bramblix.dat).\n"
    "  -N<digit>  node number, 0 to 9 (-N1)\n"
    "  -A  no ANSI colour          -C  no carrier checking\n"
    "  -D  no batched screen writes  -L  local mode: no line is used\n"
    "  -I  internal ANSI emulation (always on)\n"
    "  -T  no time limit           -Q  no bells\n"
    "  -?  the switch list of the door kit\n"
    "  --help  this text           --version  the version\n"
    "Switches may start with / too; other letters are passed over.\n"
    "Environment: PCEXPRESS, QUILLBROOK_DRIVE_<X>, QUILLBROOK_COM<n> (a device,\n"
    "stdio, fd:N or telnet:N, optionally ,utf8), QUILLBROOK_LOG (a file, or\n"
    "syslog), QUILLBROOK_MONITOR_DIR, QUILLBROOK_SZ.\n"
    "Exit codes: 0 normal end, 1 bad argument, 2 bad -N, 99 carrier lost,\n"
    "202 or 134 the line cannot be opened. A fault's cause goes to standard\n"
    "error. See quillbrook(1).\n";

// A BBS that hands the caller over on standard I/O ("stdio", or a line that
// names the very descriptor or terminal standard I/O is): standard output is
// the caller's line, so the local screen is kept but never shown, and
// standard input holds the caller's keys, not the sysop's.
bool CallerOnStandardIo(const quillbrook::Environment& environment) {
  for (int port = 0; port < 8; ++port) {
    std::optional<quillbrook::LineName> line =
        quillbrook::ParseLineName(environment.Get(quillbrook::LineVariable(port)));
    if (line && quillbrook::NamesStandardIo(*line)) return true;
  }
  return false;
}

// Standard error hears what the sysop must not miss, unless it is where the
// local screen goes already, where it would be said twice or in the middle
// of the drawing, or the caller's line by any name (standard output or
// input for stdio, the descriptor, the terminal): the caller never gets it.
int StandardErrorApart(const quillbrook::Environment& environment) {
  struct stat error {};
  if (fstat(STDERR_FILENO, &error) != 0) return -1;
  if (quillbrook::SameFileOrDevice(STDERR_FILENO, STDOUT_FILENO)) return -1;
  for (int port = 0; port < 8; ++port) {
    std::optional<quillbrook::LineName> line =
        quillbrook::ParseLineName(environment.Get(quillbrook::LineVariable(port)));
    if (line && quillbrook::LineReaches(*line, STDERR_FILENO)) return -1;
  }
  return STDERR_FILENO;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillbrook;
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (std::optional<ProgramOption> option = FindProgramOption(arguments)) {
    return AnswerProgramOption(*option, "quillbrook", kUsage);
  }
  ProcessEnvironment environment;
  bool callerOnStandardIo = CallerOnStandardIo(environment);
  LinuxFileSystem files(environment);
  LinuxClock clock;
  LocalScreenTarget target = callerOnStandardIo ? LocalScreenTarget::kNone : PickLocalScreenTarget();
  const int errorFd = StandardErrorApart(environment);
  LinuxNodeMonitor monitor(environment, clock, errorFd);
  std::unique_ptr<ScreenConsole> console = MakeLocalConsole(target, 1, &monitor);
  // The sysop's keys and status bar need the sysop's terminal, or a node
  // monitor: with the caller on standard I/O the screen is the monitors' alone.
  bool sysopAtTerminal = target == LocalScreenTarget::kTerminal;
  std::unique_ptr<Keyboard> keyboard = std::make_unique<MonitorKeyboard>(
      sysopAtTerminal ? MakeLocalKeyboard() : std::make_unique<NoLocalKeyboard>(), monitor);
  LinuxProgramLauncher launcher;
  LinuxSerialLineLayer lines(environment, clock);
  NoSysopConsole noSysopConsole;
  std::optional<ScreenSysopConsole> sysopConsole;
  if (sysopAtTerminal || callerOnStandardIo) sysopConsole.emplace(console->Screen());
  SysopConsole& sysop = sysopConsole ? static_cast<SysopConsole&>(*sysopConsole) : noSysopConsole;
  StandardErrorOutput errors(errorFd);
  std::unique_ptr<CallLog> callLog = MakeCallLog(environment.Get("QUILLBROOK_LOG"));
  Door door(
      Platform{files, clock, environment, *console, *keyboard, launcher, lines, sysop, monitor, errors, *callLog});
  door.callerOnStandardIo = callerOnStandardIo;
  CallMacroActions macroActions;
  door.macroActions = &macroActions;
  LinuxFileTransfer transfer(environment, clock);
  DoorForSysop doorForSysop(door, transfer);
  if (sysopConsole) sysopConsole->Attach(doorForSysop);
  // A scan of a huge directory ends on a signal or a hang-up like any long
  // phase, but only while the call runs: once it is over, the exit's own
  // look-ups (the drop file found by a scan) must not end it a second time.
  files.SetScanCheck(LongPhaseCheck(door));
  const int exitCode = RunDoor(door, [&] { RunReport(door, arguments); }, [&] { files.SetScanCheck({}); });
  // The exit handling has run: what is left to take down (the memory, the
  // descriptors, the directory indexes) the kernel takes down with the
  // process, so nothing is taken apart one by one first. The door writes
  // nothing through the C library's buffered streams. A build with
  // AddressSanitizer ends through exit(), whose leak check needs it.
#if QUILLBROOK_LEAKS_CHECKED
  std::exit(exitCode);
#else
  _exit(exitCode);
#endif
}
