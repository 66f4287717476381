/*
 * Answers from getenv(), whose null result tells an unset variable from an empty one.
 */
#include "platform/system/environment_linux.h"

#include <cstdlib>

namespace quillbrook {

std::string ProcessEnvironment::Get(std::string_view name) const {
  // getenv() needs a terminated string, which a string_view does not promise.
  const char* value = std::getenv(std::string(name).c_str());
  return value ? std::string(value) : std::string();
}

bool ProcessEnvironment::IsSet(std::string_view name) const {
  return std::getenv(std::string(name).c_str()) != nullptr;
}

}  // namespace quillbrook
