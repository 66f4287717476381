#pragma once
// Sending files to the caller with Z-Modem. The transfer runs on the
// caller's line through the line layer, so telnet framing and flow control
// hold as for any output; a watch of the door's is asked on every pass and
// may stop it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/line/serial_line.h"

namespace quillbrook {

struct TransferProgress {
  int fileNumber = 0;       // 1 for the first file; 0 before any has started
  std::string file;         // the host path being sent
  uint64_t bytesSent = 0;   // of that file, as the sender reports it
  uint64_t fileSize = 0;
  // The sender is done; what is left is the caller's side falling quiet,
  // so there is no transfer left to cancel.
  bool over = false;
};

// Hears of the progress as a transfer goes.
using TransferShown = std::function<void(const TransferProgress&)>;

// Percent of the current file, 0..100.
int TransferPercent(const TransferProgress& progress);

enum class TransferStop {
  kNone,    // go on
  kCancel,  // the Z-Modem cancel goes to the caller, the sender is ended
  kQuit,    // the caller is gone: the sender is ended, nothing more is sent
};

class TransferWatch {
 public:
  virtual ~TransferWatch() = default;
  // What else should wake the transfer's wait (the local keyboard), and
  // what that wait found on it.
  virtual void AddToWait(WaitSet&) {}
  virtual void TakeReady(const WaitSet&) {}
  virtual TransferStop Check(const TransferProgress& progress) = 0;
};

enum class TransferOutcome {
  kSent,
  kSenderMissing,  // no sender program to start
  kNotAFile,       // a directory, FIFO or device: refused before the start
  kUnreadable,     // missing, or not readable by the door
  kFailed,         // the sender ended without success
  kStopped,        // the watch stopped it
};

struct TransferResult {
  TransferOutcome outcome = TransferOutcome::kSent;
  std::string file;    // the file refused, when one was
  std::string reason;  // the sender's last word, or the system's error text
};

// What the sysop reads about the result: "sent", or why not.
std::string TransferResultText(const TransferResult& result);

class FileTransfer {
 public:
  virtual ~FileTransfer() = default;
  // Sends the host files in order. The line is left in the state it had;
  // what the caller sent that the sender did not take is dropped, and so is
  // what the caller's side sends after the end until it falls quiet.
  virtual TransferResult Send(SerialLine& line, const std::vector<std::string>& hostPaths,
                              TransferWatch& watch) = 0;
};

}  // namespace quillbrook
