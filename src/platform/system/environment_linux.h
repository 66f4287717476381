#pragma once
// The door's own process environment.
#include "platform/system/environment.h"

namespace quillbrook {

class ProcessEnvironment : public Environment {
 public:
  std::string Get(std::string_view name) const override;
  bool IsSet(std::string_view name) const override;
};

}  // namespace quillbrook
