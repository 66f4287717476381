#pragma once
// A file transfer for the door's tests: it plays a script of progress steps
// to the watch, as the real relay asks it on every pass, and stops where the
// watch says so.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/transfer/file_transfer.h"

namespace quillbrook::testing {

class FakeFileTransfer : public FileTransfer {
 public:
  TransferResult Send(SerialLine&, const std::vector<std::string>& hostPaths, TransferWatch& watch) override {
    asked.push_back(hostPaths);
    for (size_t step = 0; step < steps.size(); ++step) {
      if (beforeStep) beforeStep(step);
      TransferStop stop = watch.Check(steps[step]);
      if (stop != TransferStop::kNone) {
        stopped = stop;
        return {TransferOutcome::kStopped, "", ""};
      }
    }
    return result;
  }

  std::vector<TransferProgress> steps;
  TransferResult result;  // when the script runs to its end
  std::function<void(size_t step)> beforeStep;
  std::vector<std::vector<std::string>> asked;
  std::optional<TransferStop> stopped;
};

}  // namespace quillbrook::testing
