#include "platform/line/line_buffer.h"

#include <algorithm>

namespace quillbrook {

bool LineBuffer::Push(uint8_t byte) {
  if (Free() == 0) return false;
  bytes_[(head_ + size_) % bytes_.size()] = byte;
  ++size_;
  return true;
}

uint8_t LineBuffer::Pop() {
  uint8_t byte = bytes_[head_];
  Drop(1);
  return byte;
}

std::span<const uint8_t> LineBuffer::FrontPiece() const {
  size_t piece = std::min(size_, bytes_.size() - head_);
  return {bytes_.data() + head_, piece};
}

std::span<const uint8_t> LineBuffer::SecondPiece() const {
  size_t first = std::min(size_, bytes_.size() - head_);
  return {bytes_.data(), size_ - first};
}

void LineBuffer::Drop(size_t count) {
  count = std::min(count, size_);
  size_ -= count;
  head_ = size_ == 0 ? 0 : (head_ + count) % bytes_.size();
}

}  // namespace quillbrook
