#pragma once
// The state of one run of the door, made once in main and passed by reference.
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "door/activity.h"
#include "door/call_log_lines.h"
#include "door/carrier_watch.h"
#include "door/door_flags.h"
#include "door/ending.h"
#include "door/local_keys.h"
#include "door/local_screen.h"
#include "door/macro_actions.h"
#include "door/output_switches.h"
#include "door/sysop_console.h"
#include "platform/files/files.h"
#include "platform/keyboard/keyboard.h"
#include "platform/line/modem.h"
#include "platform/line/serial_line.h"
#include "platform/line/serial_line_layer.h"
#include "platform/monitor/node_monitor.h"
#include "platform/screen/local_console.h"
#include "platform/system/call_log.h"
#include "platform/system/clock.h"
#include "platform/system/environment.h"
#include "platform/system/error_output.h"
#include "platform/system/program_launcher.h"
#include "records/board.h"
#include "records/caller.h"
#include "records/conference_entry.h"
#include "records/records.h"

namespace quillbrook {

// Everything the door asks of the machine, and the sysop console that
// watches it.
struct Platform {
  FileSystem& files;
  Clock& clock;
  Environment& environment;
  LocalConsole& local;
  Keyboard& keyboard;
  ProgramLauncher& launcher;
  SerialLineLayer& lines;
  SysopConsole& sysop;
  NodeMonitor& monitor = NoMonitor();
  ErrorOutput& errors = NoErrors();
  CallLog& callLog = NoLog();
};

struct Door {
  explicit Door(Platform machine) : platform(machine) {}

  Platform platform;
  DoorFlags flags;
  CallTime callTime;
  Caller caller;                // from the drop file
  Board board;                  // from the system configuration
  ConferenceEntry conference;   // the entry read last
  DropFileRecord dropAsRead;    // the records module's: the drop file as loaded, for the write-back
  // Why the drop file or the system configuration was not read: the file
  // and what was wrong with it, for standard error. Empty once it was read.
  std::string dropFileMissing;
  std::string configMissing;
  OutputSwitches output;
  std::unique_ptr<SerialLine> port;                // the caller's line; empty in a local call
  std::unique_ptr<Modem> modem;                    // hangs the caller up; empty in a local call
  LocalKey localKey;                               // the last wait's key, when not flags.keyFromRemote
  // Local keys taken where the door was not waiting for a key (a long
  // phase, a transfer), oldest first: the next wait takes them before the
  // keyboard's.
  std::deque<LocalKey> keptKeys;
  bool timeWarningShown = false;                   // once per run
  CarrierQuestion carrierQuestion;                 // the carrier watch's
  CallOutcome outcome;                             // the ending's
  std::optional<int16_t> minutesWrittenBack;       // the minutes the write-back put in the drop file
  CallLogLines callLogLines;                       // the call log's lines'
  LocalScreen localScreen;                         // the local cursor's
  StatusBarColours statusBarColours;
  NodeActivity activity;                           // the activity scopes'
  std::string bbsHome;  // the home's host path, as monitors name the door
  // Standard input or output is the caller's line, by whatever name (a BBS
  // that hands the caller over on standard I/O): a local call there has no
  // keyboard.
  bool callerOnStandardIo = false;
  // What "@RUNDOOR:" and "@PROMPTFILE:" do; without them the two are taken
  // out of the line and do nothing.
  MacroActions* macroActions = nullptr;
};

// The caller's line while it is in use: a remote call with its line open.
// None in a local call, where a line may be open but is never used.
inline SerialLine* CallerLine(const Door& door) {
  return door.flags.localMode ? nullptr : door.port.get();
}

// The sysop's keys, kept ones first.
inline LocalKeys LocalKeysOf(Door& door) { return {door.platform.keyboard, door.keptKeys}; }

// Where an ending met now is decided, and what it keeps.
inline EndingPlace EndingOf(Door& door) { return {door.outcome, door.output, door.activity}; }

// Where the call log's lines of this node go.
inline CallLogWriter CallLogOf(Door& door) {
  return {door.platform.callLog, door.platform.clock, door.platform.errors, door.callLogLines, door.flags.nodeNumber};
}

// The carrier watch of the door's line.
inline CarrierWatch CarrierWatchOf(Door& door) {
  return {door.flags, door.port, door.platform.clock, door.carrierQuestion, EndingOf(door)};
}

}  // namespace quillbrook
