#pragma once
// The caller's end of a line in the tests: collects what the door sends and
// sends the caller's keys, a send the line does not take failing the test. This part of the
// kit needs GoogleTest; LineEnd is the same end without it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "support/line_end.h"

namespace quillbrook::testing {

class CallerEnd : public LineEnd {
 public:
  using LineEnd::LineEnd;
  void Send(const std::string& bytes) { ASSERT_TRUE(SendAll(bytes)) << "the door's end of the line is closed"; }
};

}  // namespace quillbrook::testing
