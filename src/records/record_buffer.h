#pragma once
// A binary record held whole in a fixed buffer; fields are read and written
// at their offsets, every other byte is carried as it is.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillbrook {

// A counted string: one length byte, then room for `size - 1` characters.
// Texts longer than 255 never exist, whatever room the field has.
struct TextField {
  size_t offset;
  size_t size;
  constexpr size_t Capacity() const { return std::min<size_t>(size - 1, 255); }
};

// The text where it lies in the record: no copy.
inline std::string_view CountedStringView(const uint8_t* field, size_t capacity) {
  return {reinterpret_cast<const char*>(field + 1), std::min<size_t>(field[0], capacity)};
}

inline std::string ReadCountedString(const uint8_t* field, size_t capacity) {
  return std::string(CountedStringView(field, capacity));
}

// Writes the length byte and the characters; bytes behind the text are left.
inline void WriteCountedString(uint8_t* field, size_t capacity, std::string_view text) {
  size_t length = std::min(text.size(), capacity);
  field[0] = static_cast<uint8_t>(length);
  std::copy_n(text.data(), length, field + 1);
}

template <size_t N>
class RecordBuffer {
 public:
  static constexpr size_t kSize = N;
  // For a record about to be read whole from its file (the conference
  // file's entry for every record of the log): its bytes are left unset
  // until the read fills them, rather than cleared first.
  struct Unfilled {};

  RecordBuffer() : bytes{} {}  // every byte 0
  explicit RecordBuffer(Unfilled) {}

  std::array<uint8_t, N> bytes;

  std::string Text(TextField f) const { return ReadCountedString(&bytes[f.offset], f.Capacity()); }
  std::string_view TextView(TextField f) const { return CountedStringView(&bytes[f.offset], f.Capacity()); }
  void SetText(TextField f, std::string_view text) {
    WriteCountedString(&bytes[f.offset], f.Capacity(), text);
  }
  uint8_t Byte(size_t offset) const { return bytes[offset]; }
  void SetByte(size_t offset, uint8_t value) { bytes[offset] = value; }
  uint16_t Word(size_t offset) const {
    return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
  }
  void SetWord(size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
  }
  int16_t Integer(size_t offset) const { return static_cast<int16_t>(Word(offset)); }
  void SetInteger(size_t offset, int16_t value) { SetWord(offset, static_cast<uint16_t>(value)); }
  int32_t Long(size_t offset) const {
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[offset + i];
    return static_cast<int32_t>(value);
  }
  void SetLong(size_t offset, int32_t value) {
    auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
  }
};

}  // namespace quillbrook
