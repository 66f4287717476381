#pragma once
#include <string>
#include <string_view>

namespace quillbrook {

// The door's environment: the value of a variable, empty when it is unset.
class Environment {
 public:
  virtual ~Environment() = default;
  virtual std::string Get(std::string_view name) const = 0;
};

}  // namespace quillbrook
