// The door binary at its closing pause on a pty, with the real clock: what
// the time limit asks when the pause begins is done at once, not when the
// clock's minute next changes.
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>

#include "support/caller_end.h"
#include "support/pty_pair.h"
#include "support/remote_call_home.h"
#include "support/remote_call_texts.h"
#include "support/std_regex.h"

namespace quillbrook {
namespace {

using testing::kCallExpiry;
using testing::kCallPause;
using testing::kCallTimeWarning;

// What the caller receives up to the closing pause; the home has no header.
const std::string kTable = testing::kCallGreeting + testing::kCallTable;

// -Q takes the bells out of what both sides get.
const std::string kQuietWarning =
    "\x1b[1AWarning: Less then 2 minutes remaining for this call.\x1b[1B\x1b[53D";

// A caller without ANSI gets the same texts without their colour sequences.
std::string WithoutColour(const std::string& bytes) {
  return std::regex_replace(bytes, std::regex("\x1b\\[[0-9;]*m"), "");
}

int ClockMinute() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_hour * 60 + local.tm_min;
}

class PauseWatchesTest : public testing::RemoteCallHome {};

TEST_F(PauseWatchesTest, TheTimeLimitAtThePauseIsWatchedAtOnce) {
  struct Case {
    const char* name;
    int16_t minutesLeft;
    std::vector<std::string> arguments;
    bool ansi;
    bool pause;
    std::string afterTable;  // what comes before the door waits or ends
    bool keyEndsIt;          // else the door ends by itself
  } cases[] = {
      {"0 minutes", 0, {"-N1"}, true, true, kCallPause + kCallExpiry, false},
      {"-5 minutes", -5, {"-N1"}, true, true, kCallPause + kCallExpiry, false},
      {"1 minute", 1, {"-N1"}, true, true, kCallPause, true},
      {"2 minutes", 2, {"-N1"}, true, true, kCallPause + kCallTimeWarning, true},
      {"2 minutes, quiet", 2, {"-N1", "-Q"}, true, true, kCallPause + kQuietWarning, true},
      {"0 minutes, -T", 0, {"-N1", "-T"}, true, true, kCallPause, true},
      {"0 minutes, no ANSI", 0, {"-N1"}, false, true, WithoutColour(kCallPause + kCallExpiry), false},
      {"0 minutes, no pause", 0, {"-N1"}, true, false, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    home.Write("DOOR/QUILLBY.INI", c.pause ? testing::kPausingSettings : testing::kReportSettings);
    drop.SetInteger(drop_field::kMinutesLeft, c.minutesLeft);
    drop.SetByte(drop_field::kAnsiCaller, c.ansi ? 1 : 0);
    WriteDropFile();
    const std::string expected = (c.ansi ? kTable : WithoutColour(kTable)) + c.afterTable;
    // The minutes left count clock minutes: a run that a minute's change
    // fell into is run again, in the new minute.
    for (int run = 0; run < 2; ++run) {
      const int minute = ClockMinute();
      testing::PtyPair pty = testing::OpenPtyPair();
      environment["QUILLBROOK_COM1"] = pty.slaveName;
      testing::DoorProcess door(Start(c.arguments));
      testing::CallerEnd caller(pty.master);
      // The pause's texts come at once, before any key: well before the
      // minute changes, which a watch that waited for it would need (up to
      // 60 s); the bound leaves room for a loaded machine's start-up.
      const bool shownAtOnce = caller.ReadUntil(expected, 5000);
      if (c.keyEndsIt) {
        caller.ReadUntil("nothing more comes at the pause", 300);
        caller.Send("x");
      }
      const int exitCode = door.Wait(5000);
      caller.ReadUntil("the rest, up to the line's end", 300);
      if (ClockMinute() != minute && run == 0) continue;
      EXPECT_TRUE(shownAtOnce);
      EXPECT_EQ(exitCode, 0);
      EXPECT_EQ(caller.received, expected);
      break;
    }
  }
}

}  // namespace
}  // namespace quillbrook
