/*
 * Tests the small text helpers: padded numbers, text to 16-bit integer, cutting and repeating,
 * upper case, and dates and times. Most cases are tables of input and exact text, and they lean
 * towards the limits: width, 255 characters, integer overflow and clock fields out of range.
 */
#include "output/formatting.h"

#include <gtest/gtest.h>

namespace quillbrook {
namespace {

// The width is a minimum: 1234 at width 3 keeps all its digits, and a negative width pads nothing.
// Padding stops at 255 characters, so width 300 gives 254 spaces and the "1".
TEST(Formatting, NumberText) {
  struct Case {
    int32_t value;
    int width;
    std::string text;
  };
  const Case cases[] = {
      {5, 3, "  5"},          {1234, 3, "1234"},       {-7, 0, "-7"},   {0, 0, "0"},
      {-7, 3, " -7"},         {INT32_MIN, 0, "-2147483648"},            {INT32_MAX, 11, " 2147483647"},
      {1, -4, "1"},           {1, 300, std::string(254, ' ') + "1"},
  };
  for (const auto& c : cases) EXPECT_EQ(NumberText(c.value, c.width), c.text) << c.value << "/" << c.width;
}

TEST(Formatting, TwoDigitText) {
  EXPECT_EQ(TwoDigitText(0), "00");
  EXPECT_EQ(TwoDigitText(7), "07");
  EXPECT_EQ(TwoDigitText(12), "12");
  EXPECT_EQ(TwoDigitText(123), "123");
  EXPECT_EQ(TwoDigitText(65535), "65535");
}

// Leading spaces and one sign are accepted; any other stray character, even a trailing space,
// makes the result 0. Large values wrap to 16 bits: 40000 - 65536 = -25536. Twenty nines are one
// less than a multiple of 65536, hence -1.
TEST(Formatting, TextToInt) {
  const std::pair<std::string, int16_t> cases[] = {
      {"07", 7},        {" 5", 5},          {"5 ", 0},          {"", 0},         {"x1", 0},
      {"   ", 0},       {"+", 0},           {"-", 0},           {" -12", -12},   {"+9", 9},
      {"+-5", 0},       {"1x", 0},          {"\t5", 0},         {"32767", 32767}, {"-32768", -32768},
      {"40000", -25536}, {"65536", 0},      {"-32769", 32767},  {"99999999999999999999", -1},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(TextToInt(text), value) << '"' << text << '"';
}

TEST(Formatting, TextHelpers) {
  EXPECT_EQ(LeftText("Sunday", 3), "Sun");
  EXPECT_EQ(LeftText("Ab", 3), "Ab");
  EXPECT_EQ(LeftText("Ab", 0), "");
  EXPECT_EQ(CharRun(' ', 0), "");
  EXPECT_EQ(CharRun('-', 4), "----");
  EXPECT_EQ(CharRun('=', 1000).size(), 255u);
  EXPECT_EQ(UpperText("abc-Z9"), "ABC-Z9");
  // Only a to z change. The last two characters are the neighbours of z and a in ASCII, which a
  // range one too wide would alter.
  EXPECT_EQ(UpperText("\x82t\xe9{`"), "\x82T\xe9{`");  // accented and neighbouring bytes stay
}

// Weekdays count from 0 for Sunday, and the time is midnight unless given. The weekday is not
// worked out from the date, so a case must pass a matching one.
LocalTime At(int year, int month, int day, int weekday, int hour = 0, int minute = 0, int second = 0) {
  return LocalTime{year, month, day, weekday, hour, minute, second};
}

// Hours have no leading zero, while minutes and seconds have two digits.
TEST(Formatting, TimeText) {
  const std::pair<LocalTime, std::string> cases[] = {
      {At(1996, 1, 1, 1, 9, 5, 3), "9:05:03"},
      {At(1996, 1, 1, 1, 14, 15, 0), "14:15:00"},
      {At(1996, 1, 1, 1, 0, 0, 7), "0:00:07"},
      {At(1996, 1, 1, 1, 23, 59, 59), "23:59:59"},
  };
  for (const auto& [time, text] : cases) EXPECT_EQ(TimeText(time), text);
}

// The style letter works in either case, and an unknown one such as 'Q' gives the same form as
// 'M'.
TEST(Formatting, DateText) {
  const LocalTime marchFirst = At(2000, 3, 1, 3);
  const LocalTime christmasWeek = At(1996, 12, 21, 6);
  struct Case {
    char style;
    LocalTime date;
    std::string text;
  };
  const Case cases[] = {
      {'M', marchFirst, "Wed 2000-03-01"},
      {'m', marchFirst, "Wed 2000-03-01"},
      {'L', marchFirst, "Wednesday March 1, 2000"},
      {'l', marchFirst, "Wednesday March 1, 2000"},
      {'L', christmasWeek, "Saturday December 21, 1996"},
      {'M', christmasWeek, "Sat 1996-12-21"},
      {'Q', christmasWeek, "Sat 1996-12-21"},
      {'L', At(1999, 9, 5, 0), "Sunday September 5, 1999"},
  };
  for (const auto& c : cases) EXPECT_EQ(DateText(c.style, c.date), c.text) << c.style;
}

// A month or weekday outside its range gives an empty name, while the spaces around it stay. That
// is why the long form starts with two spaces and the short one with one; the short form still
// prints month 0 as "00".
TEST(Formatting, DateTextOutOfRangeClockFields) {
  EXPECT_EQ(DateText('L', At(2000, 13, 1, 7)), "  1, 2000");
  EXPECT_EQ(DateText('M', At(2000, 0, 1, -1)), " 2000-00-01");
}

}  // namespace
}  // namespace quillbrook
