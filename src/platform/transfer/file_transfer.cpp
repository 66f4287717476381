/*
 * Turns a transfer's progress into a percentage and its result into a line of text.
 */
#include "platform/transfer/file_transfer.h"

namespace quillbrook {

// An empty file has nothing left to send once it has started.
int TransferPercent(const TransferProgress& progress) {
  if (progress.fileSize == 0) return progress.fileNumber > 0 ? 100 : 0;
  // A count above the size is capped, so 150 of 100 bytes gives 100, not 150.
  uint64_t sent = progress.bytesSent < progress.fileSize ? progress.bytesSent : progress.fileSize;
  // Multiplying first keeps the fraction: 1 of 3 bytes gives 33, while dividing first would give
  // 0.
  return static_cast<int>(sent * 100 / progress.fileSize);
}

std::string TransferResultText(const TransferResult& result) {
  switch (result.outcome) {
    case TransferOutcome::kSent: return "sent";
    case TransferOutcome::kSenderMissing: return "Z-Modem sender not found (install lrzsz)";
    case TransferOutcome::kNotAFile: return result.file + " is not a plain file";
    case TransferOutcome::kUnreadable: return "cannot read " + result.file + ": " + result.reason;
    case TransferOutcome::kStopped: return "aborted";
    case TransferOutcome::kFailed:
      return result.reason.empty() ? "not sent" : "not sent: " + result.reason;
  }
  return "not sent";
}

}  // namespace quillbrook
