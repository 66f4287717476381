#pragma once
// The wait for a key: the local keyboard and the caller's line, the pause
// between passes, and the watches that run on every pass and may end the
// door.
#include <cstdint>

#include "door/local_keys.h"
#include "output/printer.h"
#include "platform/keyboard/keyboard.h"
#include "platform/line/serial_line.h"
#include "platform/screen/local_console.h"
#include "platform/system/clock.h"
#include "platform/system/event_timer.h"

namespace quillbrook {

struct Door;

// Where a key comes from, and what a pass of a wait sleeps on.
struct KeySides {
  LocalKeys keys;
  SerialLine* line;  // the caller's line in use; none in a local call
  LocalConsole& local;
  Clock& clock;
};
KeySides KeySidesOf(Door& door);

// Local keys.

// Reads one local key (one must be waiting): its code alone
// (TakeLocalKey, door/local_keys.h, gives the whole key).
uint8_t ReadLocalKey(Keyboard& keyboard);

// Takes every local key that waits, kept ones first; true when the sysop
// typed Esc among them. The other keys mean nothing where this is asked.
bool LocalEscapeTyped(const LocalKeys& keys);

// What waits on both sides.

// Whether a local key or, in a remote call, a byte from the caller waits.
bool KeyOrByteWaiting(const LocalKeys& keys, SerialLine* line);
// Empties the local keyboard (kept keys too) and, in a remote call, the
// line's input.
void FlushAllInput(const LocalKeys& keys, SerialLine* line);
// In a remote call, empties the line's output.
void FlushLineOutput(SerialLine* line);
void FlushAllPending(const LocalKeys& keys, SerialLine* line);

// The pause of one pass.

// Gives the rest of the time slice away. The screen and the line's output
// are brought up to date first. A pass that has taken a key gives the slice
// away without sleeping; otherwise the door blocks in the one wait, on the
// local keyboard and the line, until input comes, an ending signal arrives
// or deadlineMs (the next watch's) have passed. Local output held for a
// full standard output goes out in the same wait as soon as there is room.
void ReleaseTimeSlice(const KeySides& sides, bool keyTaken, int deadlineMs);

// The watches.

constexpr int32_t kInactivityLimit = 180;    // seconds
constexpr int32_t kInactivityWarning = 120;  // seconds

// The watches of one pass of the wait loop, in the loop's order, after the
// carrier watch (door/carrier_watch.h). Each may print or end the call.
// The time limit's warning is given once a run: warningShown says whether
// it was.
void InactivityWarningStep(const Printer& print, const EventTimer& timer, bool& warned);
void TimeLimitStep(const Printer& print, bool& warningShown);
void InactivityTimeoutStep(const Printer& print, const EventTimer& timer);

// Milliseconds until the next watch of the wait has something to do: the
// inactivity warning (unless given) and end, the time limit's next minute.
int NextWatchDeadlineMs(Clock& clock, bool timeLimitOn, const EventTimer& timer, bool warned);

// The watches of one wait for a key, the inactivity timer started with it.
// The wait loop runs them, and so does every other wait for a key (the
// frames of a prompt animation).
class KeyWaitWatches {
 public:
  KeyWaitWatches(const Printer& print, bool& timeWarningShown);
  // The inactivity warning, the time limit and the inactivity time-out, in
  // this order; each may print or end the call.
  void Run();
  // Milliseconds until the next of them has something to do.
  int DeadlineMs() const;

 private:
  const Printer print_;
  bool& timeWarningShown_;
  EventTimer inactivity_;
  bool warned_ = false;
};

// The wait.

// One key from the local keyboard or the caller, with the caller's ANSI
// cursor keys turned into the local keys' codes. The watches run while it
// waits and may end the door.
uint8_t WaitKey(Door& door);

// The raw wait: one key or byte, no cursor-key decoding.
uint8_t KeyWaitLoop(Door& door);

// The byte the line has just reported waiting; a line error empties the
// line's input, the byte is delivered all the same.
uint8_t ReceiveRemoteByte(SerialLine& line);

// How long the byte after a caller's ESC is waited for: the bytes of a
// cursor key may come apart on a slow link or in two TCP segments.
constexpr int kEscapeWaitMs = 100;

}  // namespace quillbrook
