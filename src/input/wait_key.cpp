#include "input/wait_key.h"

#include "door/door.h"
#include "input/key_waiting.h"
#include "input/read_local_key.h"
#include "input/time_slice.h"
#include "input/watchdogs.h"

namespace quillbrook {

namespace {

constexpr uint8_t kEscape = 27;

uint8_t CursorKeyCode(uint8_t final) {
  if (final >= 'a' && final <= 'z') final = static_cast<uint8_t>(final - 'a' + 'A');
  switch (final) {
    case 'A': return 200;  // up
    case 'B': return 208;  // down
    case 'C': return 205;  // right
    case 'D': return 203;  // left
    case 'H': return 199;  // home
    case 'K': return 207;  // end
    default: return final;
  }
}

// One pass's key intake: the local keyboard first, at most one key.
uint8_t TakeKey(Door& door, bool& usedBySysop) {
  Keyboard& keyboard = door.platform.keyboard;
  if (keyboard.KeyWaiting()) {
    uint8_t code = ReadLocalKey(keyboard);
    door.flags.keyFromRemote = false;
    usedBySysop = door.platform.sysop.HandleHotKey(code);
    return usedBySysop ? 0 : code;
  }
  if (!door.flags.localMode && door.port && door.port->ByteWaiting()) return ReceiveRemoteByte(door);
  return 0;
}

}  // namespace

uint8_t ReceiveRemoteByte(Door& door) {
  uint8_t byte = door.port->ReceiveByte();
  if (door.port->PortStatus() != 0) door.port->FlushInput();
  return byte;
}

uint8_t KeyWaitLoop(Door& door) {
  for (;;) {
    door.flags.keyFromRemote = true;
    EventTimer inactivity;
    StartTimerSecs(inactivity, door.platform.clock, kInactivityLimit);
    bool warned = false;
    bool usedBySysop = false;
    // A hot key the sysop console takes starts the whole wait again.
    while (!usedBySysop) {
      CarrierWatchStep(door);
      uint8_t code = TakeKey(door, usedBySysop);
      ReleaseTimeSlice(door);
      InactivityWarningStep(door, inactivity, warned);
      TimeLimitStep(door);
      InactivityTimeoutStep(door, inactivity);
      if (code != 0) return code;
    }
  }
}

uint8_t WaitKey(Door& door) {
  uint8_t code = KeyWaitLoop(door);
  if (!door.flags.keyFromRemote || code != kEscape) return code;
  for (int test = 0; test < kEscapeWait && !KeyOrByteWaiting(door); ++test) {
  }
  if (!KeyOrByteWaiting(door)) return kEscape;
  uint8_t second = KeyWaitLoop(door);
  if (second != '[') return second;
  return CursorKeyCode(KeyWaitLoop(door));
}

}  // namespace quillbrook
