#pragma once
// What the kernel counts of a live process: its processor time, its
// wake-ups, its write calls.
#include <sys/types.h>

#include <string>

namespace quillbrook::testing {

// One field of /proc/<pid>/status or /proc/<pid>/io
// ("voluntary_ctxt_switches", "syscw"); -1 when the file has none.
long ProcessField(pid_t pid, const std::string& file, const std::string& field);

// The processor time (user and system) used so far, in clock ticks.
double ProcessorSeconds(pid_t pid);

// The time all threads of the process have run on a processor so far, as
// the scheduler counts it (in nanoseconds, where clock ticks would round a
// millisecond of work to nothing or to ten).
double RunSeconds(pid_t pid);

// The state letter of /proc/<pid>/stat: 'R' running or runnable, 'S'
// asleep in a wait, 'Z' ended and not reaped...; 0 when there is no such
// process.
char ProcessState(pid_t pid);

// Times the process went to sleep or was put off the processor: its
// wake-ups, for a process that waits.
long ContextSwitches(pid_t pid);

}  // namespace quillbrook::testing
