#pragma once
// What the report run keeps: the settings, the counts of the upload log and
// the two dates the log is counted for.
#include <array>
#include <cstdint>
#include <string>

#include "records/conference_entry.h"
#include "report/settings.h"

namespace quillbrook {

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

struct Report {
  ReportSettings settings;
  Tallies tallies;
  std::string todayText, yesterdayText;  // "YYYY-MM-DD"
};

}  // namespace quillbrook
