#pragma once
// An open file whose bytes are in memory, handed out in pieces so that the
// edges of a reader's chunks fall where a test wants them. It takes no
// writes, and can fail a read with a DOS error.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files/files.h"

namespace quillbrook::testing {

class MemoryFile : public File {
 public:
  // Each read hands out at most the next of the given read sizes (in turn,
  // 0 counting as 1), so that the edges fall anywhere.
  MemoryFile(std::string bytes, std::vector<uint8_t> readSizes)
      : bytes_(std::move(bytes)), readSizes_(std::move(readSizes)) {}
  // The bytes of the pieces one after another; a read hands out at most the
  // rest of the piece it starts in (cut further when the reader asks for
  // less).
  explicit MemoryFile(const std::vector<std::string>& pieces);

  long Read(uint8_t* buffer, size_t count) override;
  long Write(const uint8_t*, size_t) override { return -1; }
  bool Seek(uint64_t offset) override;
  int64_t Position() override { return static_cast<int64_t>(position_); }
  int64_t Size() override { return static_cast<int64_t>(bytes_.size()); }
  bool Close() override { return true; }
  uint8_t LastError() const override { return lastError_; }

  // The read that would hand out this piece (counted from 0) fails, with
  // DOS error 30 (a read fault).
  size_t failAtPiece = SIZE_MAX;
  size_t largestRequest = 0;  // the most any read that gave bytes asked for

 private:
  std::string bytes_;
  std::vector<uint8_t> readSizes_;
  std::vector<size_t> pieceEnds_;
  size_t nextRead_ = 0;
  size_t position_ = 0;
  uint8_t lastError_ = 0;
};

}  // namespace quillbrook::testing
