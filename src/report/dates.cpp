#include "report/dates.h"

#include <array>

namespace quillbrook {
namespace {

struct Date {
  int year, month, day;
};

// The leap rule is divisibility by 4 alone; it agrees with the calendar over
// every year the system clock can hold (1980 to 2099).
int LastDayOf(int month, int year) {
  constexpr std::array<int, 13> kDays = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && year % 4 == 0) return 29;
  return month >= 1 && month <= 12 ? kDays[month] : 31;
}

Date DayBefore(Date today) {
  if (today.day > 1) return {today.year, today.month, today.day - 1};
  if (today.month == 1) return {today.year - 1, 12, 31};
  return {today.year, today.month - 1, LastDayOf(today.month - 1, today.year)};
}

// Month and day get a "0" in front while they are shorter than two digits.
std::string TwoDigits(int value) {
  std::string digits = std::to_string(value);
  return digits.size() < 2 ? std::string(2 - digits.size(), '0') + digits : digits;
}

std::string DateKey(Date date) {
  return std::to_string(date.year) + "-" + TwoDigits(date.month) + "-" + TwoDigits(date.day);
}

}  // namespace

ReportDates BuildReportDates(int year, int month, int day) {
  const Date today{year, month, day};
  return {DateKey(today), DateKey(DayBefore(today))};
}

}  // namespace quillbrook
