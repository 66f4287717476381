#pragma once
// The sysop console as the door's lower levels see it: the wait loop offers
// it the local keys and has it refresh, the start-up sets its colours. The
// console itself (status bar, hot keys, chat) stands above the call.
#include <cstdint>
#include <string_view>

#include "platform/keyboard/keyboard.h"

namespace quillbrook {

// The sysop's hot keys. The wait loop offers it every local key first; it
// answers whether it used the key (and may change the code it was given).
// Hot keys are extended keys only: a typed character goes on to the door as
// the key it is, whatever its code. What a console needs of the door it is
// given when it is made.
class SysopConsole {
 public:
  virtual ~SysopConsole() = default;
  virtual bool HandleHotKey(LocalKey& key) = 0;
  // Whether the key is a hot key that ends the call (hang-up, throw-out,
  // lockout): where the door does not wait for keys (a long phase, a
  // transfer) only these act at once, the rest wait for the next wait.
  virtual bool EndsCall(const LocalKey&) const { return false; }
  // Brings what the console shows up to date; every pass of the wait loop
  // and the end of the start-up call it.
  virtual void Refresh() {}
  // A line for the sysop that must stay readable (the screen below may be
  // cleared at once): true when the console shows it, until the next hot key.
  virtual bool Notice(std::string_view) { return false; }
};

// The status-bar colours: PC colour numbers of the labels, the values and
// the bar's background; a monochrome screen changes them.
struct StatusBarColours {
  uint8_t text = 0;
  uint8_t highlight = 4;
  uint8_t background = 15;
};

// No hot keys: every local key goes on to the caller of the wait.
class NoSysopConsole : public SysopConsole {
 public:
  bool HandleHotKey(LocalKey&) override { return false; }
};

}  // namespace quillbrook
