#pragma once
// The sysop's hot keys: local key codes as the wait loop delivers them
// (extended keys are their scan code plus 128, or plus 6 from scan 128 on).
#include <cstdint>

namespace quillbrook {

enum class HotKey {
  kNone,
  kCallerPage,     // F1
  kHistoryPage,    // F2
  kTransfersPage,  // F3
  kKeysPage,       // F9
  kBarOnOff,       // F10
  kMinuteMore,     // Up
  kMinuteLess,     // Down
  kFiveMore,       // PgUp
  kFiveLess,       // PgDn
  kLevelUp,        // Alt-=
  kLevelDown,      // Alt--
  kChat,           // Alt-C
  kHangUp,         // Alt-H
  kThrowOut,       // Alt-D
  kLockout,        // Alt-L
  kKillUser,       // Alt-K
  kVip,            // Alt-V
  kShell,          // Alt-J
  kTypeFile,       // Alt-T
  kSendFile,       // Alt-S
};

namespace key_code {
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kEscape = 27;
constexpr uint8_t kDelete = 127;  // what many terminals send for Backspace
constexpr uint8_t kAltC = 46 + 128;
}  // namespace key_code

HotKey HotKeyFor(uint8_t code);

// F1, F2, F3, F9 and F10: keys that only change what the bar shows.
bool IsBarKey(HotKey key);

}  // namespace quillbrook
