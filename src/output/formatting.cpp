/*
 * Turns numbers and clock readings into the texts that macros and messages print, and reads a
 * number back from text. The functions share no state, so they can be called in any order. An
 * index outside a name table gives an empty name, and text that is not a number gives 0.
 */
#include "output/formatting.h"

#include <algorithm>

namespace quillbrook {
namespace {

constexpr size_t kCountedStringLimit = 255;

std::string_view DayName(int weekday) {
  return weekday >= 0 && weekday < 7 ? kDayNames[weekday] : std::string_view();
}

std::string_view MonthName(int month) {
  return month >= 1 && month <= 12 ? kMonthNames[month] : std::string_view();
}

}  // namespace

std::string NumberText(int32_t value, int width) {
  std::string digits = std::to_string(value);
  const size_t wanted = static_cast<size_t>(std::clamp(width, 0, 255));
  // Also keeps the subtraction below from wrapping: at width 3, 1234 stays as it is and 42 gets
  // one space in front.
  if (digits.size() >= wanted) return digits;
  return std::string(wanted - digits.size(), ' ') + digits;
}

std::string TwoDigitText(uint16_t value) {
  std::string digits = std::to_string(value);
  return digits.size() < 2 ? "0" + digits : digits;
}

int16_t TextToInt(std::string_view text) {
  size_t i = text.find_first_not_of(' ');
  if (i == std::string_view::npos) return 0;
  bool negative = false;
  if (text[i] == '+' || text[i] == '-') {
    negative = text[i] == '-';
    ++i;
  }
  if (i == text.size()) return 0;
  // Unsigned arithmetic modulo 2^16 keeps any length of digits defined.
  uint16_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    // One stray character voids the whole number, even a trailing space: "12 " gives 0, not 12.
    if (c < '0' || c > '9') return 0;
    // "70000" stands at 7000 before its last digit, then 70000 wraps to 4464.
    value = static_cast<uint16_t>(value * 10u + static_cast<unsigned>(c - '0'));
  }
  // For "-5", 0 - 5 wraps to 65531, which is -5 once taken as a signed 16-bit value.
  if (negative) value = static_cast<uint16_t>(0u - value);
  return static_cast<int16_t>(value);
}

std::string LeftText(std::string_view text, size_t n) {
  return std::string(text.substr(0, n));
}

std::string CharRun(char c, size_t n) {
  return std::string(std::min(n, kCountedStringLimit), c);
}

std::string TimeText(const LocalTime& now) {
  return std::to_string(now.hour) + ":" + TwoDigitText(static_cast<uint16_t>(now.minute)) + ":" +
         TwoDigitText(static_cast<uint16_t>(now.second));
}

std::string DateText(char style, const LocalTime& now) {
  if (style == 'L' || style == 'l') {
    return std::string(DayName(now.weekday)) + " " + std::string(MonthName(now.month)) + " " +
           std::to_string(now.day) + ", " + std::to_string(now.year);
  }
  return LeftText(DayName(now.weekday), 3) + " " + std::to_string(now.year) + "-" +
         TwoDigitText(static_cast<uint16_t>(now.month)) + "-" +
         TwoDigitText(static_cast<uint16_t>(now.day));
}

}  // namespace quillbrook
