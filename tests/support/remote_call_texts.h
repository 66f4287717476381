#pragma once
// What the caller of a RemoteCallHome receives: the report up to its
// closing pause (the header display file's lines go between the greeting
// and the table), the pause's prompt and the time limit's texts.
#include <string>

namespace quillbrook::testing {

inline const std::string kCallFrame = "\x1b[0m\x1b[1;30m";

// Up to where the header display file is shown.
inline const std::string kCallGreeting =
    "\r\n\r\n\x1b[0m\x1b[0;36mQuillbrook v1.0:\x1b[0m\x1b[0;37m\r\n\r\n"
    "Welcome back, SAMPLE CALLER...\r\n\x1b[0m\x1b[0;37mCounting...\r\n\r\n\r\n\r\n";

// The table of the home's one upload, after the header.
inline const std::string kCallTable = [] {
  const std::string bar = kCallFrame + " | ";
  return kCallFrame + " .-----.----------------------.-------.-------.-------.-------.--------------.\r\n" +
         bar + "\x1b[0m\x1b[1;36m001" + bar + "\x1b[0m\x1b[1;37mMain Board          " + bar +
         "\x1b[0m\x1b[1;32m    1" + bar + "\x1b[0m\x1b[0;32m    -" + bar + "\x1b[0m\x1b[1;31m    -" + bar +
         "\x1b[0m\x1b[1;33m    1" + bar + "\x1b[0m\x1b[1;35m        1000" + kCallFrame + " |\r\n" +
         kCallFrame + " `-----^----------------------^-------^-------^-------^-------^--------------'" +
         "\x1b[0m\x1b[0;37m\r\n\r\n";
}();

inline const std::string kCallPause = "Press a key...";
inline const std::string kCallExpiry =
    "\x1b[0;37m\x1b[40m\r\nYour time limit has expired, please call back tomorrow.";
inline const std::string kCallTimeWarning =
    "\x1b[1A\a\aWarning: Less then 2 minutes remaining for this call.\x1b[1B\x1b[53D";

}  // namespace quillbrook::testing
