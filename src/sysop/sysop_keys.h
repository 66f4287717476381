#pragma once
// The sysop's keys, one row each in a table that the hot-key dispatch, the
// chat and the F9 page read: the local key code as the wait loop delivers
// it (extended keys are their scan code plus 128, or plus 6 from scan 128
// on), the key's name, what it does and how the F9 page lists it.
#include <cstdint>
#include <span>
#include <string_view>

#include "sysop/bar_page.h"

namespace quillbrook {

enum class SysopAction {
  kShowPage,     // the bar shows the key's page
  kBarOnOff,     // the bar off, or on again
  kChangeTime,   // the call's minutes by the key's step
  kChangeLevel,  // the security level by the key's step
  kKillUser,     // the Kill User flag on or off
  kVip,          // the Vip flag on or off
  kChat,         // until the same key (or Esc) ends it
  kHangUp,
  kThrowOut,  // back to the BBS, exit code 1
  kLockout,
  kShell,
  kTypeFile,
  kSendFile,
};

// Where the F9 page lists a key: on its first or second row, its label
// (what it does) after the keys shown, which are the key's own name unless
// given ("Up/Dn" for a pair). Row 0: not listed, or listed with the other
// key of its pair.
struct KeysPageItem {
  int row = 0;
  std::string_view label = {};
  std::string_view keys = {};
};

struct SysopKey {
  uint8_t code = 0;
  std::string_view name;  // as the man page and the README name the key
  SysopAction action = SysopAction::kShowPage;
  int step = 0;                     // of kChangeTime and kChangeLevel
  BarPage page = BarPage::kCaller;  // of kShowPage
  KeysPageItem listed = {};
};

// Every sysop key, in the order the F9 page lists them.
std::span<const SysopKey> SysopKeys();

// The sysop key of the code; null when the code is no sysop key's.
const SysopKey* SysopKeyFor(uint8_t code);

// The keys that edit a chat line or a name on the bar, with Esc
// (platform/system/ascii.h).
namespace key_code {
constexpr uint8_t kBackspace = 8;
constexpr uint8_t kEnter = 13;
constexpr uint8_t kDelete = 127;  // what many terminals send for Backspace
}  // namespace key_code

}  // namespace quillbrook
