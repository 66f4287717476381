#pragma once
// Finding the few bytes a parser acts on among the many it passes over:
// sixteen bytes are compared at once (where the processor has no vectors,
// the compiler does the same a byte at a time), and a set of bytes is a type
// whose tests are known when compiling.
#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace quillbrook {

namespace byte_scan {

using Lanes = uint8_t __attribute__((vector_size(16)));

// Sixteen lanes of one byte.
inline Lanes Broadcast(uint8_t byte) { return Lanes{} + byte; }

// The lanes of a and b taken in turn: a0 b0 a1 b1 ... from the first eight
// of each, or from the last eight.
inline Lanes InterleaveLow(Lanes a, Lanes b) {
#if defined(__clang__)
  return __builtin_shufflevector(a, b, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
#else
  return __builtin_shuffle(a, b, Lanes{0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23});
#endif
}
inline Lanes InterleaveHigh(Lanes a, Lanes b) {
#if defined(__clang__)
  return __builtin_shufflevector(a, b, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
#else
  return __builtin_shuffle(a, b, Lanes{8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31});
#endif
}

// Whether any lane is set.
template <typename Hits>
bool AnyHit(Hits hits) {
  uint64_t halves[2];
  static_assert(sizeof hits == sizeof halves);
  std::memcpy(halves, &hits, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// Where the first lane that is set lies, or 16 when none is.
template <typename Hits>
size_t FirstHit(Hits hits) {
  uint64_t halves[2];
  static_assert(sizeof hits == sizeof halves);
  std::memcpy(halves, &hits, sizeof halves);
  for (size_t half = 0; half < 2; ++half) {
    if (halves[half] == 0) continue;
    const int bit = std::endian::native == std::endian::little ? std::countr_zero(halves[half])
                                                               : std::countl_zero(halves[half]);
    return half * 8 + static_cast<size_t>(bit) / 8;
  }
  return 16;
}

}  // namespace byte_scan

// The bytes given.
template <uint8_t... Members>
struct AnyOfBytes {
  static constexpr bool Has(uint8_t byte) { return ((byte == Members) || ...); }
  static auto Match(byte_scan::Lanes lanes) {
    // Text holds few control bytes: where every member is one, a single
    // test passes over sixteen bytes that are none.
    constexpr uint8_t kHighest = std::max({Members...});
    if constexpr (kHighest < 0x20) {
      if (!byte_scan::AnyHit(lanes <= kHighest)) return decltype(lanes == kHighest){};
    }
    return ((lanes == Members) | ...);
  }
};

// Every control byte (below 20h) but those given, and every byte from
// highFrom up.
template <int HighFrom, uint8_t... Kept>
struct ControlBytesBut {
  static constexpr bool Has(uint8_t byte) { return (byte < 0x20 && ((byte != Kept) && ...)) || byte >= HighFrom; }
  static auto Match(byte_scan::Lanes lanes) {
    return ((lanes < 0x20) & ((lanes != Kept) & ...)) | (lanes >= static_cast<uint8_t>(HighFrom));
  }
};

// The index of the first byte of the set in the text, or its size when none
// is there.
template <typename Set>
size_t FindFirstOf(std::string_view text) {
  const size_t size = text.size();
  size_t at = 0;
  byte_scan::Lanes lanes;
  for (; at + sizeof lanes <= size; at += sizeof lanes) {
    std::memcpy(&lanes, text.data() + at, sizeof lanes);
    const size_t hit = byte_scan::FirstHit(Set::Match(lanes));
    if (hit < sizeof lanes) return at + hit;
  }
  if (at == size) return size;
  if (size >= sizeof lanes) {
    // The last lanes again, ending with the text: those before `at` hold
    // no member, as seen above.
    const size_t last = size - sizeof lanes;
    std::memcpy(&lanes, text.data() + last, sizeof lanes);
    const size_t hit = byte_scan::FirstHit(Set::Match(lanes));
    return hit < sizeof lanes ? last + hit : size;
  }
  for (; at < size; ++at) {
    if (Set::Has(static_cast<uint8_t>(text[at]))) return at;
  }
  return size;
}

}  // namespace quillbrook
