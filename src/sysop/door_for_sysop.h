#pragma once
// The door as the sysop console sees it: its caller and board, its output
// path, its key wait and its ends, behind the console's own interface.
#include "door/door.h"
#include "platform/transfer/file_transfer.h"
#include "sysop/sysop_door.h"

namespace quillbrook {

class DoorForSysop : public SysopDoor {
 public:
  // terminalIsCallersLine: standard input, output or error was found to be
  // the caller's line (or could not be told apart from it) before the line
  // was opened; the line opened is asked as well.
  DoorForSysop(Door& door, FileTransfer& transfer, bool terminalIsCallersLine = false)
      : door_(door), transfer_(transfer), terminalIsCallersLine_(terminalIsCallersLine) {}

  CallerFacts Facts() override;
  StatusBarColours Colours() override;
  BoardTexts Board() override;
  void SetTimeAllowed(int16_t minutes) override { door_.callTime.timeAllowed = minutes; }
  void SetSecurityLevel(uint16_t level) override;
  void SetKillUser(bool on) override;
  void SetVipFlag(bool on) override;

  void Print(std::string_view text) override;
  void PrintValue(std::string_view value) override;
  bool ShowDisplayFile(std::string_view name, Paging paging) override;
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
  bool terminalIsCallersLine_;
};

}  // namespace quillbrook
