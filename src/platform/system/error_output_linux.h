#pragma once
// Lines on the process's standard error (descriptor 2).
#include "platform/system/error_output.h"

namespace quillbrook {

class StandardErrorOutput : public ErrorOutput {
 public:
  void WriteLine(std::string_view line) override;
};

}  // namespace quillbrook
