#pragma once
#include <map>
#include <string>
#include <string_view>

#include "platform/system/environment.h"

namespace quillbrook::testing {

// An environment the test fills; an unset variable is empty, and a variable
// in the map is set, even to an empty value.
class FakeEnvironment : public Environment {
 public:
  std::string Get(std::string_view name) const override {
    auto found = values.find(std::string(name));
    return found == values.end() ? std::string() : found->second;
  }
  bool IsSet(std::string_view name) const override { return values.count(std::string(name)) != 0; }
  std::map<std::string, std::string> values;
};

}  // namespace quillbrook::testing
