#pragma once
// The door's number, date and time texts, for macros, prompt files and the
// watchdogs' messages.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/system/ascii.h"
#include "platform/system/clock.h"

namespace quillbrook {

// Index 0..6 as the clock numbers weekdays, 0 is Sunday.
inline constexpr std::array<std::string_view, 7> kDayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Index 1..12; index 0 is unused so that the month number is the index.
inline constexpr std::array<std::string_view, 13> kMonthNames = {
    "",     "January", "February",  "March",   "April",    "May",     "June",
    "July", "August",  "September", "October", "November", "December"};

// Decimal, "-" before a negative value, spaces in front up to `width`
// (taken as 0..255); a longer text is never cut.
std::string NumberText(int32_t value, int width);

// Decimal with a "0" in front of a single digit: 7 gives "07", 123 "123".
std::string TwoDigitText(uint16_t value);

// Leading spaces, an optional sign, then decimal digits to the end of the
// text; anything else gives 0. A value beyond 16 bits wraps modulo 65536, as
// a 16-bit Val with range checks off would: "40000" gives -25536.
int16_t TextToInt(std::string_view text);

// The first n characters, or the whole text when it is shorter.
std::string LeftText(std::string_view text, size_t n);

// n copies of c; n beyond 255 gives 255, the most a counted string holds.
std::string CharRun(char c, size_t n);


// 24-hour "H:MM:SS", the hour without a leading zero: "9:05:03".
std::string TimeText(const LocalTime& now);

// 'L' or 'l': "Saturday December 21, 1996". 'M' or 'm', and any other
// letter: "Sat 1996-12-21". A weekday or month out of range gives an empty
// name rather than reading past the tables.
std::string DateText(char style, const LocalTime& now);

}  // namespace quillbrook
