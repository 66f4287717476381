#pragma once
// What a print uses of the run: the caller's line with its carrier watch and
// the place where an ending met on the way is decided, the output switches,
// the local console, the call's time (a line that stops taking bytes once
// the time is up ends the call) and what the macros read. The output path,
// and what does nothing but print, take it in place of the door.
#include "door/carrier_watch.h"
#include "door/door_flags.h"
#include "door/output_switches.h"
#include "output/macro_values.h"
#include "platform/screen/local_console.h"

namespace quillbrook {

struct Printer {
  CarrierWatch watch;
  OutputSwitches& output;
  LocalConsole& local;
  const CallTime& callTime;
  MacroSource macros;

  const DoorFlags& Flags() const { return watch.flags; }
  // The caller's line while it is in use: none in a local call.
  SerialLine* CallerLine() const { return watch.flags.localMode ? nullptr : watch.port.get(); }
};

}  // namespace quillbrook
