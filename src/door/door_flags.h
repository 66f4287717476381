#pragma once
#include <cstdint>
#include <string>

namespace quillbrook {

// Door-wide switches, settled by the start-up.
struct DoorFlags {
  bool ansiOn = false;
  bool localMode = true;
  bool carrierWatch = false;
  bool timeLimitOn = true;
  bool quietLocal = false;
  bool directScreen = true;
  bool monoScreen = false;
  bool dropFileRead = false;
  bool configRead = false;
  bool keyFromRemote = false;
  bool noCarrierSwitch = false;  // -C was given
  uint8_t nodeNumber = 0;        // 0..9
  std::string homeDirectory;     // PCEXPRESS ending in a backslash, or empty
};

// Taken from the drop file when it is read.
struct CallTime {
  int16_t timeAllowed = 0;  // minutes
  int startHour = 0;
  int startMinute = 0;
};

}  // namespace quillbrook
