#pragma once
// The working text of one print: macros, pipe codes and "@X" codes are all
// expanded in it, and it never grows past its limit.
#include <cstddef>
#include <string>

namespace quillbrook {

// A WorkLine holds at most 1024 characters.
constexpr size_t kWorkLineLimit = 1024;

// Whatever lies behind the limit is lost.
inline void CutToWorkLine(std::string& line) {
  if (line.size() > kWorkLineLimit) line.resize(kWorkLineLimit);
}

}  // namespace quillbrook
