/*
 * Maps a local key's code to the sysop's hot key and tells which hot keys touch only the bar.
 * HotKeyFor sees the code alone, so whether the key was extended must be settled before the call:
 * 200 is Up here, but also a plain CP437 character.
 */
#include "sysop/hot_keys.h"

namespace quillbrook {

HotKey HotKeyFor(uint8_t code) {
  switch (code) {
    case 187: return HotKey::kCallerPage;
    case 188: return HotKey::kHistoryPage;
    case 189: return HotKey::kTransfersPage;
    case 195: return HotKey::kKeysPage;
    case 196: return HotKey::kBarOnOff;
    case 200: return HotKey::kMinuteMore;
    case 208: return HotKey::kMinuteLess;
    case 201: return HotKey::kFiveMore;
    case 209: return HotKey::kFiveLess;
    // Scan 131 plus 128 would be 259, too big for a byte, so 6 is added instead: 137.
    case 137: return HotKey::kLevelUp;    // scan 131
    case 136: return HotKey::kLevelDown;  // scan 130
    case key_code::kAltC: return HotKey::kChat;
    case 35 + 128: return HotKey::kHangUp;
    case 32 + 128: return HotKey::kThrowOut;
    case 38 + 128: return HotKey::kLockout;
    case 37 + 128: return HotKey::kKillUser;
    case 47 + 128: return HotKey::kVip;
    case 36 + 128: return HotKey::kShell;
    case 20 + 128: return HotKey::kTypeFile;
    case 31 + 128: return HotKey::kSendFile;
    default: return HotKey::kNone;
  }
}

bool IsBarKey(HotKey key) {
  switch (key) {
    case HotKey::kCallerPage:
    case HotKey::kHistoryPage:
    case HotKey::kTransfersPage:
    case HotKey::kKeysPage:
    case HotKey::kBarOnOff: return true;
    default: return false;
  }
}

}  // namespace quillbrook
