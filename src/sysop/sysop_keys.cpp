/*
 * Keeps the sysop's keys in one compile-time table and answers lookups from it. A local key code
 * goes into SysopKeyFor and comes out as the row that says what to do, while SysopKeys hands out
 * all rows in table order. Nothing here changes at run time.
 */
#include "sysop/sysop_keys.h"

#include <array>

namespace quillbrook {

namespace {

using enum SysopAction;

// An Alt key with a letter: the letter's scan code plus 128.
constexpr uint8_t Alt(uint8_t scan) { return static_cast<uint8_t>(scan + 128); }

// Down, PgDn and Alt-- keep row 0 because their partner's row already names both keys. Literals
// such as "Time\xF1" "1" are split so that the digit does not become part of the hex escape. Alt-=
// is written out as 131 + 6 = 137, since Alt(131) would make 259, which the cast wraps to 3.
constexpr std::array kKeys = {
    SysopKey{.code = 187, .name = "F1", .action = kShowPage, .page = BarPage::kCaller},
    SysopKey{.code = 188, .name = "F2", .action = kShowPage, .page = BarPage::kHistory},
    SysopKey{.code = 189, .name = "F3", .action = kShowPage, .page = BarPage::kTransfers},
    SysopKey{.code = 195, .name = "F9", .action = kShowPage, .page = BarPage::kKeys},
    SysopKey{.code = 200, .name = "Up", .action = kChangeTime, .step = 1,
             .listed = {1, "Time\xF1" "1", "Up/Dn"}},
    SysopKey{.code = 208, .name = "Down", .action = kChangeTime, .step = -1},
    SysopKey{.code = 201, .name = "PgUp", .action = kChangeTime, .step = 5,
             .listed = {1, "Time\xF1" "5", "PgUp/PgDn"}},
    SysopKey{.code = 209, .name = "PgDn", .action = kChangeTime, .step = -5},
    // Alt-= and Alt-- are scan codes 131 and 130.
    SysopKey{.code = 137, .name = "Alt-=", .action = kChangeLevel, .step = 5,
             .listed = {1, "LvL\xF1" "5", "Alt-=/-"}},
    SysopKey{.code = 136, .name = "Alt--", .action = kChangeLevel, .step = -5},
    SysopKey{.code = Alt(37), .name = "Alt-K", .action = kKillUser, .listed = {1, "Kill User"}},
    SysopKey{.code = Alt(47), .name = "Alt-V", .action = kVip, .listed = {1, "Vip"}},
    SysopKey{.code = 196, .name = "F10", .action = kBarOnOff, .listed = {1, "Bar"}},
    SysopKey{.code = Alt(46), .name = "Alt-C", .action = kChat, .listed = {2, "Chat"}},
    SysopKey{.code = Alt(35), .name = "Alt-H", .action = kHangUp, .listed = {2, "Hangup"}},
    SysopKey{.code = Alt(32), .name = "Alt-D", .action = kThrowOut, .listed = {2, "Drop"}},
    SysopKey{.code = Alt(38), .name = "Alt-L", .action = kLockout, .listed = {2, "Lock"}},
    SysopKey{.code = Alt(36), .name = "Alt-J", .action = kShell, .listed = {2, "Shell"}},
    SysopKey{.code = Alt(20), .name = "Alt-T", .action = kTypeFile, .listed = {2, "Type"}},
    SysopKey{.code = Alt(31), .name = "Alt-S", .action = kSendFile, .listed = {2, "Send"}},
};

// A code that two rows share would leave the second key dead.
constexpr bool CodesDiffer() {
  for (size_t i = 0; i < kKeys.size(); ++i) {
    // Starting at i + 1 compares each pair once and never a row with itself.
    for (size_t j = i + 1; j < kKeys.size(); ++j) {
      if (kKeys[i].code == kKeys[j].code) return false;
    }
  }
  return true;
}
static_assert(CodesDiffer(), "two sysop keys have one code");

}  // namespace

std::span<const SysopKey> SysopKeys() { return kKeys; }

// Takes the first row that matches: 187 gives the F1 row, and 190, which no row has, gives null.
// The pointer leads into the static table, so it stays valid for the whole run and is not the
// caller's to free.
const SysopKey* SysopKeyFor(uint8_t code) {
  for (const SysopKey& key : kKeys) {
    if (key.code == code) return &key;
  }
  return nullptr;
}

}  // namespace quillbrook
