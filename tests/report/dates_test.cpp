/*
 * Runs BuildReportDates over a table of year, month and day values and compares its two
 * zero-padded year-month-day strings, the given day and the day before, with the expected text.
 */
#include "report/dates.h"

#include <gtest/gtest.h>

namespace quillbrook {
namespace {

TEST(ReportDates, TodayAndYesterday) {
  struct Case {
    int year, month, day;
    const char* today;
    const char* yesterday;
  };
  // Most rows are first days, where yesterday needs the previous month's length; 1996-01-01 also
  // steps back a year, and 1995-07-10 must regain a leading zero as 09.
  const Case cases[] = {
      {1996, 3, 1, "1996-03-01", "1996-02-29"},  // leap year
      {1995, 3, 1, "1995-03-01", "1995-02-28"},
      {2000, 3, 1, "2000-03-01", "2000-02-29"},
      {2100, 3, 1, "2100-03-01", "2100-02-29"},  // divisibility by 4 alone
      {1996, 1, 1, "1996-01-01", "1995-12-31"},
      {1996, 5, 1, "1996-05-01", "1996-04-30"},
      {1995, 7, 5, "1995-07-05", "1995-07-04"},
      {1995, 7, 10, "1995-07-10", "1995-07-09"},
      {1995, 12, 1, "1995-12-01", "1995-11-30"},
      {1995, 10, 1, "1995-10-01", "1995-09-30"},
      {1995, 11, 1, "1995-11-01", "1995-10-31"},
      {1995, 8, 1, "1995-08-01", "1995-07-31"},
      {1995, 2, 1, "1995-02-01", "1995-01-31"},
      {1995, 12, 31, "1995-12-31", "1995-12-30"},
  };
  for (const auto& c : cases) {
    const ReportDates dates = BuildReportDates(c.year, c.month, c.day);
    EXPECT_EQ(dates.today, c.today);
    EXPECT_EQ(dates.yesterday, c.yesterday) << c.today;
  }
}

}  // namespace
}  // namespace quillbrook
