/*
 * Works from hours and minutes alone, without a date.
 */
#include "door/time_remaining.h"


namespace quillbrook {

int16_t TimeRemaining(const CallTime& call, const LocalTime& now) {
  int hour = now.hour;
  if (call.startHour == 23 && hour == 0) hour = 24;
  // 30 minutes from 23:50, at 0:05: 30 + 50 - 5 - 60 = 15.
  int minutes = call.timeAllowed + call.startMinute - now.minute - (hour - call.startHour) * 60;
  return static_cast<int16_t>(minutes);
}

}  // namespace quillbrook
