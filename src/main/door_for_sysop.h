#pragma once
// The door as the sysop console sees it: its records, its output path, its
// key wait and its ends, behind the console's own interface.
#include "door/door.h"
#include "platform/sysop/sysop_door.h"

namespace quillbrook {

class DoorForSysop : public SysopDoor {
 public:
  explicit DoorForSysop(Door& door) : door_(door) {}

  CallerFacts Facts() override;
  BarColours Colours() override;
  BoardTexts Board() override;
  void SetTimeAllowed(int16_t minutes) override { door_.callTime.timeAllowed = minutes; }
  void SetSecurityLevel(uint16_t level) override;
  void SetKillUser(bool on) override;
  void SetVipFlag(bool on) override;

  void Print(std::string_view text) override;
  bool ShowDisplayFile(std::string_view name, bool withMore) override;
  uint8_t WaitKey() override;
  bool KeyFromRemote() override { return door_.flags.keyFromRemote; }
  void RunShell() override;
  void FlushAllPending() override;
  [[noreturn]] void HangUpAndEnd() override;
  [[noreturn]] void EndDoor(int exitCode) override;

 private:
  Door& door_;
};

}  // namespace quillbrook
