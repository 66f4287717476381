/*
 * Serves reads from a string; Seek stops at its end, where a read gives 0 bytes.
 */
#include "support/memory_file.h"

#include <algorithm>
#include <cstring>

namespace quillbrook::testing {

long MemoryFile::Read(uint8_t* buffer, size_t count) {
  size_t limit = count;
  if (!readSizes_.empty()) {
    // With sizes 3 and 0, reads of 10 bytes give at most 3, 1, 3 and so on.
    limit = std::min<size_t>(count, std::max<uint8_t>(1, readSizes_[nextRead_ % readSizes_.size()]));
    ++nextRead_;
  }
  size_t got = std::min(limit, bytes_.size() - std::min(position_, bytes_.size()));
  std::memcpy(buffer, bytes_.data() + position_, got);
  position_ += got;
  return static_cast<long>(got);
}

bool MemoryFile::Seek(uint64_t offset) {
  position_ = static_cast<size_t>(std::min<uint64_t>(offset, bytes_.size()));
  return true;
}

}  // namespace quillbrook::testing
