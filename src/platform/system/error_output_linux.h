#pragma once
// Lines on the process's standard error (descriptor 2), or on the
// descriptor given; -1 is nobody, for a standard error that goes where the
// local screen or the caller's line goes already. A line never holds the
// call: one that standard error does not take in a short while (a BBS
// that stopped reading it) is dropped, and once it takes lines again the
// first of them says how many went (bounded_write_linux.h). Each line is
// shown with its control characters as stand-ins and goes out whole.
#include <unistd.h>

#include <cstddef>

#include "platform/system/bounded_write_linux.h"
#include "platform/system/error_output.h"

namespace quillbrook {

class StandardErrorOutput : public ErrorOutput {
 public:
  explicit StandardErrorOutput(int fd = STDERR_FILENO) : writer_(fd) {}
  void WriteLine(std::string_view line) override;

 private:
  LineWriter writer_;
  size_t dropped_ = 0;
  bool droppedTold_ = false;
};

}  // namespace quillbrook
