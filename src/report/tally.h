#pragma once
#include <array>
#include <cstdint>

namespace quillbrook {

struct Door;
struct Report;

constexpr int kConferenceCount = 200;

// Per-conference counts of today's and yesterday's uploads, indexed by
// conference number (index 0 is unused). Counters saturate at their largest
// value instead of wrapping.
struct Tallies {
  std::array<int16_t, kConferenceCount + 1> todayCount{};
  std::array<int16_t, kConferenceCount + 1> yesterdayCount{};
  std::array<int16_t, kConferenceCount + 1> goneCount{};
  std::array<int32_t, kConferenceCount + 1> byteTotal{};
  int16_t countedRecords = 0;
};

enum class TallyResult { Counted, CouldNotOpen };

// Reads the upload log once and counts every record into the report's
// tallies (see tally.cpp).
TallyResult TallyUploadLog(Door& door, Report& report);

}  // namespace quillbrook
