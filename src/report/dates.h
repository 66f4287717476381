#pragma once
// Today's and yesterday's dates in the upload log's form, "YYYY-MM-DD".
#include <string>

namespace quillbrook {

struct ReportDates {
  std::string today, yesterday;
};

// Yesterday steps back one day; on the first of a month it is the last day of
// the month before, February having 29 days in every year divisible by 4.
// Only the first of January changes the year. Months outside 1..12 are not
// dates the clock gives; their first day steps back to day 31 of month - 1.
ReportDates BuildReportDates(int year, int month, int day);

}  // namespace quillbrook
