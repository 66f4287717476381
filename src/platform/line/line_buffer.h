#pragma once
// A ring of bytes whose room is fixed when it is made: the line's input and
// output buffers. Nothing the caller sends can make it grow.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace quillbrook {

class LineBuffer {
 public:
  explicit LineBuffer(size_t capacity) : bytes_(capacity) {}

  size_t Capacity() const { return bytes_.size(); }
  size_t Size() const { return size_; }
  size_t Free() const { return bytes_.size() - size_; }
  bool Empty() const { return size_ == 0; }

  // False, and nothing stored, when there is no room.
  bool Push(uint8_t byte);
  // Push of each byte while there is room, in one copy: the count stored.
  size_t PushAll(std::span<const uint8_t> bytes);
  uint8_t Pop();  // the buffer must not be empty
  // The oldest bytes that lie in one piece, for a write().
  std::span<const uint8_t> FrontPiece() const;
  // The bytes after FrontPiece that wrapped round to the start; often none.
  std::span<const uint8_t> SecondPiece() const;
  void Drop(size_t count);
  void Clear() { head_ = size_ = 0; }

 private:
  std::vector<uint8_t> bytes_;
  size_t head_ = 0;  // oldest byte
  size_t size_ = 0;
};

}  // namespace quillbrook
