/*
 * Starts the door: reads the switches, loads the drop file and the system configuration, settles
 * whether the call is local or remote and has the line set up for a remote one. DoorInit drives it
 * all. ReadCommandLine walks the arguments twice through EachSwitch, once before the records load
 * and once after, and both passes write into door.flags, which the later steps read. Bad arguments
 * and the help screen end the start by throwing ProgramEnd with the exit code.
 */
#include "call/startup.h"

#include "call/node_watch.h"
#include "call/serial_setup.h"
#include "door/call_log_lines.h"
#include "door/door.h"
#include "door/door_records.h"
#include "door/ending.h"
#include "door/local_screen.h"
#include "output/colour_codes.h"
#include "platform/system/ascii.h"
#include "platform/system/program_end.h"
#include "records/bbs_records.h"

namespace quillbrook {

namespace {

constexpr size_t kArgumentLimit = 255;
constexpr uint8_t kMonochromeVideoMode = 7;
constexpr size_t kHomeDirectoryLimit = 79;

// The start-up failure for a bad argument, its cause told on standard
// error first.
// Where the start-up tells of a bad argument: the sysop's line on standard
// error, the failure on the local screen.
struct StartupNotices {
  LocalConsole& local;
  ErrorOutput& errors;
};

[[noreturn]] void BadArgument(const StartupNotices& notices, uint8_t errorNumber, std::string_view argument) {
  const std::string quoted = "\"" + std::string(argument) + "\"";
  if (errorNumber == 2) {
    TellSysop(notices.errors, "invalid node switch " + quoted + ": -N takes one digit, 0 to 9, as in -N1; exit code 2");
  } else {
    TellSysop(notices.errors, "unknown or incorrect argument " + quoted +
                        ": each argument is a switch, - or / and a letter (quillbrook --help); exit code 1");
  }
  StartupFailure(notices.local, errorNumber, "");
}

// The switch letter of an argument, or 0 when the argument is malformed.
char SwitchLetter(std::string_view argument) {
  // The size is tested first, so a lone - or an empty argument never reaches argument[1]; -n1 and
  // /N1 both give N.
  if (argument.size() < 2 || (argument[0] != '/' && argument[0] != '-')) return 0;
  char letter = argument[1];
  return AsciiUpper(letter);
}

void FirstPassSwitch(DoorFlags& flags, const StartupNotices& notices, char letter, std::string_view argument) {
  switch (letter) {
    // ShowSwitches throws, so control does not fall into the next case.
    case '?': ShowSwitches(notices.local);
    case 'D': flags.directScreen = false; break;
    case 'Q': flags.quietLocal = true; break;
    case 'N':
      // -N3 has three characters and gives node 3; -N12 has four and ends the start with error 2;
      // a bare -N gives node 0.
      if (argument.size() > 3) BadArgument(notices, 2, argument);
      flags.nodeNumber =
          argument.size() == 3 && argument[2] >= '0' && argument[2] <= '9' ? argument[2] - '0' : 0;
      break;
    // Letters of the second pass also come through here, so one not known to this pass is no
    // error.
    default: break;
  }
}

// Runs after the records load, so these switches have the last word over flags set there.
void SecondPassSwitch(DoorFlags& flags, char letter) {
  switch (letter) {
    case 'A': flags.ansiOn = false; break;
    case 'C': flags.noCarrierSwitch = true; break;
    case 'L': flags.localMode = true; break;
    case 'T': flags.timeLimitOn = false; break;
    default: break;  // -I: the door's own emulation is always in use
  }
}

// Calls act for one argument after another and ends the start at the first malformed one, when
// those before it have already acted. The argument handed to act is a view into the vector's
// string, cut to 255 characters.
template <typename Act>
void EachSwitch(const StartupNotices& notices, const std::vector<std::string>& arguments, Act act) {
  for (const std::string& full : arguments) {
    std::string_view argument = std::string_view(full).substr(0, kArgumentLimit);
    char letter = SwitchLetter(argument);
    if (letter == 0) BadArgument(notices, 1, argument);
    act(letter, argument);
  }
}

// Without a system configuration the theme and chat colours are those of
// pipe codes 07, 09, 15, 01, 14 and 11.
BoardColours DefaultColours() {
  auto colour = [](uint8_t number) { return AnsiForeground(number) + "m"; };
  return {{colour(7), colour(9), colour(15), colour(1)}, colour(14), colour(11)};
}

// The drop file asks for the caller's line, but without the system
// configuration the call runs local. Where standard I/O is the caller's
// line, a local call would wait for keys nobody can give: the door ends.
void RemoteCallTurnsLocal(Door& door) {
  std::string line = "the drop file says a remote call, but the system configuration " + door.configMissing +
                     ", so the call runs local";
  if (!door.callerOnStandardIo) {
    TellSysop(door.platform.errors, line);
    return;
  }
  TellSysop(door.platform.errors, line + " while standard I/O is the caller's line; the door ends at once");
  DecideReason(door.outcome, "a remote call without the system configuration, on standard I/O");
  throw ProgramEnd(0);
}

}  // namespace

std::string BuildHomeDirectory(std::string_view pcexpress) {
  std::string home(pcexpress.substr(0, kArgumentLimit));
  if (!home.empty() && home.back() != '\\') home += '\\';
  return home.substr(0, kHomeDirectoryLimit);
}

void ReadCommandLine(Door& door, const std::vector<std::string>& arguments) {
  const StartupNotices notices{door.platform.local, door.platform.errors};
  EachSwitch(notices, arguments,
             [&](char letter, std::string_view argument) { FirstPassSwitch(door.flags, notices, letter, argument); });
  door.platform.local.SetDirectScreen(door.flags.directScreen);
  door.flags.homeDirectory = BuildHomeDirectory(door.platform.environment.Get("PCEXPRESS"));
  LoadDropFile(door);
  LoadSystemConfig(door, DefaultColours());
  EachSwitch(notices, arguments, [&](char letter, std::string_view) { SecondPassSwitch(door.flags, letter); });
}

void DoorInit(Door& door, const std::vector<std::string>& arguments) {
  LocalConsole& local = door.platform.local;
  // Saved before ReadCommandLine, which may already write to the local screen and end the door
  // there.
  door.localScreen.savedTextAttribute = local.TextAttribute();
  door.localScreen.savedVideoMode = local.VideoMode();
  door.flags.monoScreen = door.localScreen.savedVideoMode == kMonochromeVideoMode;
  ReadCommandLine(door, arguments);
  // Comes after the records load, so that colours set there do not replace these.
  if (door.flags.monoScreen) door.statusBarColours = {0, 0, 15};
  DoorFlags& flags = door.flags;
  // Must be worked out before localMode is set below, which would make it false. It is true when
  // the drop file was read, the configuration was not and local mode was not already on.
  const bool turnsLocal = !(flags.dropFileRead && flags.configRead) && flags.dropFileRead && !flags.localMode;
  if (flags.dropFileRead && flags.configRead) {
    flags.carrierWatch = !flags.noCarrierSwitch;
  } else {
    flags.localMode = true;
  }
  // Logged before the steps below that can end the door, so that the log holds the start of such a
  // call too. localMode has its final value here.
  LogCallStart(CallLogOf(door), flags.dropFileRead ? std::optional(door.caller.name) : std::nullopt,
               CallLineKind(flags.localMode, door.caller.line.comPort, door.platform.environment));
  if (turnsLocal) RemoteCallTurnsLocal(door);
  if (flags.localMode) {
    flags.carrierWatch = false;
  } else {
    SetUpSerialPort(door);
  }
  door.platform.sysop.Refresh();  // the status bar shows the call from here on
  // Comes last, because a line that cannot be set up ends the door before its node is offered.
  OfferNodeToMonitors(door);
}

void ShowSwitches(LocalConsole& local) {
  static constexpr const char* kHelpLines[] = {
      " -A  Force no ANSI color switch",
      " -C  Force no carrier checking switch",
      " -D  Force no direct screen writes switch",
      " -L  Force local mode switch",
      " -I  Force internal ansi emulation switch",
      " -N  Node number switch",
      " -T  Time limit override switch",
      " -Q  Local quiet mode switch",
      " -?  This help screen switch",
  };
  constexpr std::string_view kNotice = "[ PCEKiT 2.70 (C) 1995-1997 ]";
  // One space, 25 dashes, the 29 characters of the notice and 24 dashes make 79, one short of an
  // 80-column row.
  static_assert(1 + 25 + kNotice.size() + 24 == 79, "the closing rule is 79 characters");
  std::string text = "\r\n Valid command line switches for all doors written with PCEKiT Version 2.70\r\n\r\n";
  for (const char* line : kHelpLines) text += std::string(line) + "\r\n";
  text += "\r\n " + std::string(25, '\xC4') + std::string(kNotice) + std::string(24, '\xC4') + "\r\n";
  WriteLocalMessage(local, text);
  throw ProgramEnd(0);
}

// Numbers 1 and 2 have texts of their own; for another number only extraText explains the failure.
void StartupFailure(LocalConsole& local, uint8_t errorNumber, std::string_view extraText) {
  std::string text = "\r\nPCEKiT 2.70: Abnormal termination.\r\nERROR #" +
                     std::to_string(errorNumber) + " ";
  if (!extraText.empty()) text += std::string(extraText) + "\r\n";
  if (errorNumber == 1) text += "Unknown or incorrect argument on command line.";
  if (errorNumber == 2) text += "Invalid or missing value in -N:x. \"x\" should be 0..9";
  text += "\r\n\r\nUse /? or -? for help with command line switches...\r\n\r\n";
  WriteLocalMessage(local, text);
  throw ProgramEnd(errorNumber);
}

}  // namespace quillbrook
