#pragma once
// What the report run keeps: the settings, the counts of the upload log and
// the two dates the log is counted for.
#include <string>

#include "report/settings.h"
#include "report/tally.h"

namespace quillbrook {

struct Report {
  ReportSettings settings;
  Tallies tallies;
  std::string todayText, yesterdayText;  // "YYYY-MM-DD"
};

}  // namespace quillbrook
