/*
 * Keeps bytes in a fixed ring described by head_ and size_. The write position is their sum modulo
 * the capacity. Readers take the front and second pieces, then Drop what they used.
 */
#include "platform/line/line_buffer.h"

#include <algorithm>

namespace quillbrook {

bool LineBuffer::Push(uint8_t byte) {
  if (Free() == 0) return false;
  bytes_[(head_ + size_) % bytes_.size()] = byte;
  ++size_;
  return true;
}

size_t LineBuffer::PushAll(std::span<const uint8_t> bytes) {
  const size_t count = std::min(bytes.size(), Free());
  const size_t tail = (head_ + size_) % bytes_.size();
  // With capacity 8, head_ 5 and size_ 2, tail is 7: of four bytes, one lands at index 7 and three
  // from index 0.
  const size_t beforeWrap = std::min(count, bytes_.size() - tail);
  std::copy_n(bytes.data(), beforeWrap, bytes_.data() + tail);
  std::copy_n(bytes.data() + beforeWrap, count - beforeWrap, bytes_.data());
  size_ += count;
  return count;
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
  // An emptied ring rewinds to index 0, so the next bytes stored lie in one piece.
  head_ = size_ == 0 ? 0 : (head_ + count) % bytes_.size();
}

}  // namespace quillbrook
