#pragma once
// The door as the sysop console sees it: its caller and board, its output
// path, its key wait and its ends, behind the console's own interface.
#include "door/door.h"
#include "platform/transfer/file_transfer.h"
#include "sysop/sysop_door.h"

namespace quillbrook {

class DoorForSysop : public SysopDoor {
 public:
  DoorForSysop(Door& door, FileTransfer& transfer) : door_(door), transfer_(transfer) {}

  CallerFacts Facts() override;
  StatusBarColours Colours() override;
  BoardTexts Board() override;
  void SetTimeAllowed(int16_t minutes) override { door_.callTime.timeAllowed = minutes; }
  void SetSecurityLevel(uint16_t level) override;
  void SetKillUser(bool on) override;
  void SetVipFlag(bool on) override;

  void Print(std::string_view text) override;
  void PrintValue(std::string_view value) override;
  bool ShowDisplayFile(std::string_view name, bool withMore) override;
  TypedFile TypeFile(std::string_view name) override;
  WaitedKey WaitKey() override;
  std::string SendFile(std::string_view hostPath, const TransferShown& shown) override;
  bool LocalTerminalIsCallersLine() override;
  void RunShell() override;
  void FlushAllPending() override;
  [[noreturn]] void HangUpAndEnd() override;
  [[noreturn]] void EndDoor(int exitCode) override;

 private:
  Door& door_;
  FileTransfer& transfer_;
};

}  // namespace quillbrook
