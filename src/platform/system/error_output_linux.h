#pragma once
// Lines on the process's standard error (descriptor 2), or on the
// descriptor given; -1 is nobody, for a standard error that goes where the
// local screen or the caller's line goes already.
#include <unistd.h>

#include "platform/system/error_output.h"

namespace quillbrook {

class StandardErrorOutput : public ErrorOutput {
 public:
  explicit StandardErrorOutput(int fd = STDERR_FILENO) : fd_(fd) {}
  void WriteLine(std::string_view line) override;

 private:
  int fd_;
};

}  // namespace quillbrook
