// Which line the drop file selects (ComPort n and QUILLBROOK_COM<n>) and
// whether the door's own port set-up can open it.
#include <string>

#include "call/serial_setup.h"
#include "door/door.h"
#include "home_check/home_check.h"
#include "platform/line/line_name.h"
#include "platform/system/program_end.h"

namespace quillbrook::home_check {

namespace {

constexpr uint8_t kPortDriverFossil = 3;

std::string SelectedLine(Door& door, int comPort, bool fossil) {
  const std::string variable = LineVariable(comPort - 1);
  if (door.platform.environment.IsSet(variable)) return variable + "=" + door.platform.environment.Get(variable);
  if (fossil) return variable + " unset (a FOSSIL line needs it)";
  return variable + " unset, so " + DefaultUartDevice(comPort - 1);
}

// Unset, the variable leaves the door this machine's serial port: right for
// a modem on that port, wrong for a BBS that hands the caller over any
// other way, whose door would then talk to the port instead of the caller.
void WarnOfTheDefaultPort(Door& door, int comPort, bool fossil, CheckReport& report) {
  const std::string variable = LineVariable(comPort - 1);
  if (fossil || door.platform.environment.IsSet(variable)) return;
  report.Warn("line: " + variable + " is unset, so the door opens this machine's serial port " +
              DefaultUartDevice(comPort - 1) + " for ComPort " + std::to_string(comPort) +
              "; that is the caller's line only when the call comes in on a modem there. A BBS that hands "
              "the caller over another way names the line in " + variable +
              ": stdio, fd:N, telnet:N or the device");
}

}  // namespace

void CheckCallersLine(Door& door, CheckReport& report) {
  if (!door.flags.dropFileRead) return;
  if (door.caller.localCall) {
    report.Ok("line: the drop file says a local call (LocalCall set); no line is used");
    return;
  }
  if (!door.flags.configRead) {
    report.Fault("line: the drop file says a remote call, but without the system configuration it runs local");
    return;
  }
  const int comPort = door.caller.line.comPort;
  if (comPort < 1 || comPort > 8) {
    report.Fault("line: ComPort " + std::to_string(comPort) + " is not 1 to 8; the door would end with exit code 206");
    return;
  }
  const bool fossil = door.caller.line.driverType == kPortDriverFossil;
  WarnOfTheDefaultPort(door, comPort, fossil, report);
  const std::string selected = "line: ComPort " + std::to_string(comPort) + (fossil ? " (FOSSIL)" : "") +
                               ", " + SelectedLine(door, comPort, fossil);
  try {
    SetUpSerialPort(door);
    door.port.reset();
    report.Ok(selected + ": opens");
  } catch (const ProgramEnd& end) {
    // The port set-up's reason names the line again; the line says it already.
    std::string why = door.platform.lines.OpenFailure();
    const std::string named = SelectedLine(door, comPort, fossil) + ": ";
    if (why.starts_with(named)) why.erase(0, named.size());
    report.Fault(selected + ": cannot be opened" + (why.empty() ? "" : " (" + why + ")") +
                 "; the door would end with exit code " + std::to_string(end.exitCode));
  }
}

}  // namespace quillbrook::home_check
