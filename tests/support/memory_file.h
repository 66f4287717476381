#pragma once
// An open file whose bytes are in memory; each read hands out at most the
// next of the given read sizes (in turn, 0 counting as 1), so that the edges
// of a reader's chunks fall anywhere. It takes no writes.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/files.h"

namespace quillbrook::testing {

class MemoryFile : public File {
 public:
  MemoryFile(std::string bytes, std::vector<uint8_t> readSizes)
      : bytes_(std::move(bytes)), readSizes_(std::move(readSizes)) {}
  long Read(uint8_t* buffer, size_t count) override;
  long Write(const uint8_t*, size_t) override { return -1; }
  bool Seek(uint64_t offset) override;
  int64_t Position() override { return static_cast<int64_t>(position_); }
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
  bool Close() override { return true; }
  uint8_t LastError() const override { return 0; }

 private:
  std::string bytes_;
  std::vector<uint8_t> readSizes_;
  size_t nextRead_ = 0;
  size_t position_ = 0;
};

}  // namespace quillbrook::testing
