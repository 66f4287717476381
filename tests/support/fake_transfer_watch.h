#pragma once
// A file transfer's watch for the tests: it records the progress it is shown
// of a file under way, counts its checks and notes whether each of them saw
// the transfer over, and stops the transfer when told to. Like the local
// keyboard, it may wake the transfer's wait on a descriptor of its own, and
// drops it once the wait tells it that the descriptor has hung up.
#include <poll.h>

#include <functional>
#include <vector>

#include "platform/transfer/file_transfer.h"

namespace quillbrook::testing {

class FakeTransferWatch : public TransferWatch {
 public:
  void AddToWait(WaitSet& set) override { slot = sawHangUp ? -1 : set.Add(ownFd, POLLIN); }
  void TakeReady(const WaitSet& set) override {
    if (set.Ready(slot) & POLLHUP) sawHangUp = true;
    slot = -1;
  }
  TransferStop Check(const TransferProgress& progress) override {
    ++checks;
    over = over && progress.over;
    if (progress.fileNumber > 0) seen.push_back(progress);
    if (onCheck) onCheck(progress);
    return stop;
  }

  std::vector<TransferProgress> seen;
  int checks = 0;
  bool over = true;  // every check was shown the transfer over
  TransferStop stop = TransferStop::kNone;
  std::function<void(const TransferProgress&)> onCheck;
  int ownFd = -1;  // -1: none
  int slot = -1;
  bool sawHangUp = false;
};

}  // namespace quillbrook::testing
