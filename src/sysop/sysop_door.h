#pragma once
// What the sysop console asks of the door it watches: the caller's facts to
// show, the few fields it may change, and the door's own ways to print, wait
// for a key, show a file, run the shell and end.
#include <cstdint>
#include <string>
#include <string_view>

#include "call/typed_file.h"
#include "door/sysop_console.h"
#include "platform/transfer/file_transfer.h"
#include "records/caller.h"

namespace quillbrook {

// The caller as the status bar shows them, taken fresh from the door.
struct CallerFacts {
  Caller caller;  // as the door holds them: the level, Kill User and Vip as the sysop left them
  int node = 0;
  int16_t timeAllowed = 0;  // the minutes the call was given; Up and Down change it
  int16_t minutesLeft = 0;  // now, as the time limit counts them
  // While a node monitor watches: the node as the monitor names it, which
  // the first page shows in place of the name and location.
  std::string watchedAs;
};

// The board's texts the console's screens use. The chat colours are colour
// sequences put before each key; empty when the caller has no colour.
struct BoardTexts {
  std::string boardName;
  std::string displayFilePath;
  std::string chatSysopColour;
  std::string chatCallerColour;
};

// A key the door's wait delivered to the console.
struct WaitedKey {
  uint8_t code = 0;
  bool fromCaller = false;  // the caller's line; else the local keyboard
  bool extended = false;    // a local function, cursor or Alt key; else a typed character
};

class SysopDoor {
 public:
  virtual ~SysopDoor() = default;

  virtual CallerFacts Facts() = 0;
  virtual StatusBarColours Colours() = 0;
  virtual BoardTexts Board() = 0;
  virtual void SetTimeAllowed(int16_t minutes) = 0;
  virtual void SetSecurityLevel(uint16_t level) = 0;
  virtual void SetKillUser(bool on) = 0;
  virtual void SetVipFlag(bool on) = 0;

  // To both sides, through the door's output path.
  virtual void Print(std::string_view text) = 0;
  // A value from the records (the board's name) the same way; no macro
  // runs in it, its colour codes still colour.
  virtual void PrintValue(std::string_view value) = 0;
  // A display file to both sides, whole or with the More prompt after every
  // page of the caller's; false when no file of that name (or with one of
  // the display-file extensions) is a plain file, and nothing shown.
  enum class Paging : uint8_t { kWhole, kWithMore };
  virtual bool ShowDisplayFile(std::string_view name, Paging paging) = 0;
  // A file typed to both sides, found as ShowDisplayFile finds one, with
  // the More prompt after every page of the caller's, however long. Esc on
  // the local keyboard stops it, and so does a read that fails: neither
  // ends the call.
  virtual TypedFile TypeFile(std::string_view name) = 0;
  // The door's key wait, with its watches.
  virtual WaitedKey WaitKey() = 0;

  // Sends a host file to the caller with Z-Modem while the door's watches
  // run; Esc on the local keyboard aborts it. `shown` hears of the progress
  // as it goes. Gives what the sysop reads of the end: "sent" or why not.
  // A watch that ends the call (carrier, time limit, signal) ends the door.
  virtual std::string SendFile(std::string_view hostPath, const TransferShown& shown) = 0;

  // Whether the door's standard input or output is the caller's line: a
  // program on the local terminal would run on the caller's connection.
  virtual bool LocalTerminalIsCallersLine() = 0;
  // The sysop's shell on the sysop's terminal, the line handed over to it.
  virtual void RunShell() = 0;
  virtual void FlushAllPending() = 0;

  [[noreturn]] virtual void HangUpAndEnd() = 0;
  [[noreturn]] virtual void EndDoor(int exitCode) = 0;
};

}  // namespace quillbrook
