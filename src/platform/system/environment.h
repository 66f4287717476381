#pragma once
#include <string>
#include <string_view>

namespace quillbrook {

// The door's environment: the value of a variable, empty when it is unset.
class Environment {
 public:
  virtual ~Environment() = default;
  virtual std::string Get(std::string_view name) const = 0;
  // True for a variable that is set, even to an empty value.
  virtual bool IsSet(std::string_view name) const { return !Get(name).empty(); }
};

}  // namespace quillbrook
