/*
 * Holds a door in its scratch home while a fuzz input runs, and serves bytes in memory as a file
 * whose reads can come up short.
 */
#include "fuzz_door.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace quillbrook::fuzz {

FuzzDoor::FuzzDoor() {
  char buffer[PATH_MAX];
  if (getcwd(buffer, sizeof buffer)) savedDirectory_ = buffer;
  if (chdir(fx.home.path().c_str()) != 0) std::abort();
  // No caller's line, no clock limits: the inputs alone decide the run.
  door.flags.localMode = true;
  door.flags.timeLimitOn = false;
  door.flags.carrierWatch = false;
}

FuzzDoor::~FuzzDoor() {
  if (!savedDirectory_.empty()) (void)!chdir(savedDirectory_.c_str());
}

long MemoryFile::Read(uint8_t* buffer, size_t count) {
  size_t limit = count;
  if (!readSizes_.empty()) {
    // The sizes take turns, with 0 raised to 1 so it can't pass for the end of the file: {0, 3}
    // hands out five bytes as 1, 3, 1.
    limit = std::min<size_t>(count, std::max<uint8_t>(1, readSizes_[nextRead_ % readSizes_.size()]));
    ++nextRead_;
  }
  size_t got = std::min(limit, bytes_.size() - std::min(position_, bytes_.size()));
  std::memcpy(buffer, bytes_.data() + position_, got);
  position_ += got;
  return static_cast<long>(got);
}

bool MemoryFile::Seek(uint64_t offset) {
  // An offset past the end stops at the end; Read relies on position_ staying within bytes_.
  position_ = static_cast<size_t>(std::min<uint64_t>(offset, bytes_.size()));
  return true;
}

}  // namespace quillbrook::fuzz
