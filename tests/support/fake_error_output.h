#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/error_output.h"

namespace quillbrook::testing {

// A standard error that keeps every line written to it.
class FakeErrorOutput : public ErrorOutput {
 public:
  void WriteLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

}  // namespace quillbrook::testing
