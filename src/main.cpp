// Quillbrook: today's and yesterday's uploads, conference by conference.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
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
#include "platform/line/callers_line.h"
#include "platform/line/line_identity.h"
#include "platform/line/serial_line_layer_linux.h"
#include "platform/monitor/monitor_keyboard.h"
#include "platform/monitor/node_monitor_linux.h"
#include "platform/system/call_log_linux.h"
#include "platform/system/clock_linux.h"
#include "platform/system/environment_linux.h"
#include "platform/system/error_output_linux.h"
#include "platform/system/system_log_error_output.h"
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
    "stdio, fd:N, telnet:N or telnet:N,negotiated, optionally ,utf8),\n"
    "QUILLBROOK_LOG (a file, or syslog), QUILLBROOK_MONITOR_DIR, QUILLBROOK_SZ.\n"
    "Exit codes: 0 normal end, 1 bad argument, 2 bad -N, 99 carrier lost,\n"
    "202 the line cannot be opened (134 a FOSSIL line), 206 a ComPort outside\n"
    "1 to 8, 207 an IRQ outside 2 to 15 in the system configuration. A fault's\n"
    "cause goes to standard error. See quillbrook(1).\n";

// Lines for the sysop go to standard error, unless it goes where the local
// screen goes already (they would be said twice, or in the middle of the
// drawing). Where it is the caller's line by any name, or cannot be told
// apart from it, or is not open, the system log hears them instead: the
// caller never gets them, and a door wired to the caller on all of its
// standard I/O is not silent. A standard error that is not open is held
// on /dev/null, so that no file the door opens takes its number.
std::unique_ptr<quillbrook::ErrorOutput> MakeErrorOutput(const quillbrook::CallersLine& named) {
  using namespace quillbrook;
  if (fcntl(STDERR_FILENO, F_GETFD) < 0) {
    const int nowhere = open("/dev/null", O_WRONLY);
    if (nowhere >= 0 && nowhere != STDERR_FILENO) {
      dup2(nowhere, STDERR_FILENO);
      close(nowhere);
    }
    return std::make_unique<SystemLogErrorOutput>();
  }
  if (named.Reaches(STDERR_FILENO)) return std::make_unique<SystemLogErrorOutput>();
  const std::optional<LineIdentity> error = IdentifyDescriptor(STDERR_FILENO);
  if (error && error == IdentifyDescriptor(STDOUT_FILENO)) return std::make_unique<StandardErrorOutput>(-1);
  return std::make_unique<StandardErrorOutput>(STDERR_FILENO);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace quillbrook;
  std::vector<std::string> arguments(argv + 1, argv + argc);
  if (std::optional<ProgramOption> option = FindProgramOption(arguments)) {
    return AnswerProgramOption(*option, "quillbrook", kUsage);
  }
  ProcessEnvironment environment;
  // Which of standard I/O is the caller's line is told by what the
  // descriptors are, each line the COM variables name resolved as opening it
  // would give it (/dev/tty the controlling terminal): never by a name's text.
  // The caller's terminal gets no local screen and gives no sysop keys; it
  // is the node monitors' alone to watch.
  const CallersLine named = NamedLines(environment);
  const bool screenIsCallers = named.Reaches(STDOUT_FILENO);
  const bool keysAreCallers = named.Reaches(STDIN_FILENO);
  const bool callerOnStandardIo = screenIsCallers || keysAreCallers;
  std::unique_ptr<ErrorOutput> errors = MakeErrorOutput(named);
  LinuxFileSystem files(environment);
  LinuxClock clock;
  LocalScreenTarget target = screenIsCallers ? LocalScreenTarget::kNone : PickLocalScreenTarget(environment);
  LinuxNodeMonitor monitor(environment, clock);
  std::unique_ptr<ScreenConsole> console = MakeLocalConsole(target, 1, &monitor);
  // The sysop's keys and status bar need the sysop's terminal, or a node
  // monitor: with the caller on standard I/O the screen is the monitors' alone.
  bool sysopAtTerminal = target == LocalScreenTarget::kTerminal;
  std::unique_ptr<Keyboard> keyboard = std::make_unique<MonitorKeyboard>(
      sysopAtTerminal && !keysAreCallers ? MakeLocalKeyboard() : std::make_unique<NoLocalKeyboard>(), monitor);
  LinuxProgramLauncher launcher;
  LinuxSerialLineLayer lines(environment, clock);
  NoSysopConsole noSysopConsole;
  std::optional<ScreenSysopConsole> sysopConsole;
  if (sysopAtTerminal || callerOnStandardIo) sysopConsole.emplace(console->Screen());
  SysopConsole& sysop = sysopConsole ? static_cast<SysopConsole&>(*sysopConsole) : noSysopConsole;
  std::unique_ptr<CallLog> callLog = MakeCallLog(environment.Get("QUILLBROOK_LOG"));
  Door door(
      Platform{files, clock, environment, *console, *keyboard, launcher, lines, sysop, monitor, *errors, *callLog});
  door.callerOnStandardIo = callerOnStandardIo;
  CallMacroActions macroActions{door};
  door.macroActions = &macroActions;
  LinuxFileTransfer transfer(environment, clock);
  // A program on the door's terminal (the sysop's shell) would talk to the
  // caller where any of standard I/O is the line.
  DoorForSysop doorForSysop(door, transfer, named.ReachesStandardIo());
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
