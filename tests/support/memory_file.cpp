/*
 * Serves reads from bytes held in memory, each cut short either by the piece that holds the
 * position or by the next size in a repeating list.
 */
#include "support/memory_file.h"

#include <algorithm>
#include <cstring>

namespace quillbrook::testing {

MemoryFile::MemoryFile(const std::vector<std::string>& pieces) {
  for (const std::string& piece : pieces) {
    bytes_ += piece;
    pieceEnds_.push_back(bytes_.size());
  }
}

long MemoryFile::Read(uint8_t* buffer, size_t count) {
  size_t limit = count;
  if (!pieceEnds_.empty()) {
    // A position on a boundary belongs to the piece after it: with ends 3 and 5, position 3 gives
    // index 1 and at most 2 bytes.
    const auto end = std::upper_bound(pieceEnds_.begin(), pieceEnds_.end(), position_);
    if (static_cast<size_t>(end - pieceEnds_.begin()) == failAtPiece) {
      lastError_ = 30;
      return -1;
    }
    if (end != pieceEnds_.end()) limit = std::min(count, *end - position_);
  } else if (!readSizes_.empty()) {
    limit = std::min<size_t>(count, std::max<uint8_t>(1, readSizes_[nextRead_ % readSizes_.size()]));
    ++nextRead_;
  }
  size_t got = std::min(limit, bytes_.size() - std::min(position_, bytes_.size()));
  if (got > 0) largestRequest = std::max(largestRequest, count);
  std::memcpy(buffer, bytes_.data() + position_, got);
  position_ += got;
  return static_cast<long>(got);
}

bool MemoryFile::Seek(uint64_t offset) {
  // Clamping keeps the pointer Read copies from inside the bytes.
  position_ = static_cast<size_t>(std::min<uint64_t>(offset, bytes_.size()));
  return true;
}

}  // namespace quillbrook::testing
