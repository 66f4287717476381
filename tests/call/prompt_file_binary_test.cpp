// A prompt animation in the header screen of a real remote call on a pty:
// the BBS's signals and the caller hanging up end it, between frames the
// door sleeps, and the watches of a key wait run there with the real clock.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "support/caller_end.h"
#include "support/pty_pair.h"
#include "support/remote_call_home.h"
#include "support/remote_call_texts.h"
#include "support/write_counter.h"

namespace quillbrook {
namespace {

using testing::CallerEnd;

class PromptFileBinaryTest : public testing::RemoteCallHome {
 protected:
  // The header shows "Spinning:", then the prompt file SPIN.
  void HeaderWithPrompt(const std::string& prompt) {
    home.Write("DOOR/SPIN", prompt);
    for (const char* header : {"DOOR/quillby.asc", "DOOR/quillby.ans"}) {
      home.Write(header, "Spinning:\r\n@PROMPTFILE:SPIN@\r\n");
    }
  }
  // A call on a fresh pty, seen by its caller until the animation runs.
  std::unique_ptr<testing::DoorProcess> CallUntilTheAnimation(std::unique_ptr<CallerEnd>& caller) {
    testing::PtyPair pty = testing::OpenPtyPair();
    environment["QUILLBROOK_COM1"] = pty.slaveName;
    auto door = std::make_unique<testing::DoorProcess>(Start());
    caller = std::make_unique<CallerEnd>(pty.master);
    EXPECT_TRUE(caller->ReadUntil("Spinning:")) << caller->received;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // reading SPIN is long done
    return door;
  }
  // The minutes on disk are made 0 once the door has read them: only its
  // write-back can put them back.
  void ZeroMinutesOnDisk() {
    DropFileRecord zeroed = drop;
    zeroed.SetInteger(drop_field::kMinutesLeft, 0);
    bbs_home::WriteRecords(DropPath(), std::vector{zeroed});
  }
  std::string DropPath() const { return home / "BBS/PCEDOOR.DA1"; }
};

// Frames that print nothing never pass the carrier check of a print: the
// sleep between them ends the door itself.
TEST_F(PromptFileBinaryTest, SignalsAndAHangUpEndAnAnimationOfEmptyFrames) {
  constexpr int kCallerHangsUp = 0;
  struct Ending {
    int signal;
    int exitCode;
  } endings[] = {{SIGHUP, 99}, {SIGTERM, 0}, {kCallerHangsUp, 99}};
  for (const char* delay : {"0", "100"}) {
    for (const Ending& ending : endings) {
      SCOPED_TRACE(std::string("delay ") + delay + ", ending " + std::to_string(ending.signal));
      HeaderWithPrompt(std::string(delay) + "\r\n");
      WriteDropFile();
      std::unique_ptr<CallerEnd> caller;
      std::unique_ptr<testing::DoorProcess> door = CallUntilTheAnimation(caller);
      ZeroMinutesOnDisk();
      testing::WriteCounter writes(DropPath());
      if (ending.signal == kCallerHangsUp) {
        caller->Close();
      } else {
        door->Signal(ending.signal);
      }
      EXPECT_EQ(door->Wait(10000), ending.exitCode) << door->output;
      EXPECT_EQ(writes.Writes(), 1);
      ExpectMinutesWrittenBack();
      if (ending.exitCode == 99) {
        EXPECT_NE(door->output.find("No carrier..., Exiting with error level 99."), std::string::npos)
            << door->output;
      }
    }
  }
}

// A door that spins takes about a whole core; one that sleeps between
// frames next to nothing.
TEST_F(PromptFileBinaryTest, ADelayOfZeroSleepsBetweenFrames) {
  for (const char* prompt : {"0\r\n", "0\r\n-\r\n\\\r\n|\r\n/\r\n"}) {
    SCOPED_TRACE(prompt);
    HeaderWithPrompt(prompt);
    std::unique_ptr<CallerEnd> caller;
    std::unique_ptr<testing::DoorProcess> door = CallUntilTheAnimation(caller);
    double usedBefore = door->ProcessorSeconds();
    auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double share = (door->ProcessorSeconds() - usedBefore) / wall;
    EXPECT_LT(share, 0.10);
    door->Signal(SIGTERM);
    EXPECT_EQ(door->Wait(), 0);
  }
}

// The time limit at a spinner: with no minutes left it ends the call at
// the first frame, with one left when the clock's minute turns, as at the
// pause.
TEST_F(PromptFileBinaryTest, TheTimeLimitEndsTheCallAtASpinner) {
  for (int16_t minutes : {0, 1}) {
    SCOPED_TRACE(minutes);
    HeaderWithPrompt("250\r\n-\r\n|\r\n");
    drop.SetInteger(drop_field::kMinutesLeft, minutes);
    WriteDropFile();
    testing::WriteCounter writes(DropPath());
    std::unique_ptr<CallerEnd> caller;
    std::unique_ptr<testing::DoorProcess> door = CallUntilTheAnimation(caller);
    // The frames take turns until the minute turns: within a minute.
    EXPECT_TRUE(caller->ReadUntil(testing::kCallExpiry, 75000)) << caller->received;
    EXPECT_EQ(door->Wait(10000), 0) << door->output;
    EXPECT_EQ(writes.Writes(), 1);
    const size_t spinner = caller->received.find("Spinning:\r\n-\x1b[1D");
    EXPECT_NE(spinner, std::string::npos) << caller->received;
    EXPECT_LT(spinner, caller->received.find(testing::kCallExpiry));
  }
}

// A caller who walks away from a spinner: warned after two minutes, timed
// out after three, as at the pause; the minutes left are written back.
TEST_F(PromptFileBinaryTest, AnIdleCallerAtASpinnerIsWarnedThenTimedOutInThreeMinutes) {
  HeaderWithPrompt("250\r\n-\r\n|\r\n");
  WriteDropFile();
  testing::WriteCounter writes(DropPath());
  const auto started = std::chrono::steady_clock::now();
  std::unique_ptr<CallerEnd> caller;
  std::unique_ptr<testing::DoorProcess> door = CallUntilTheAnimation(caller);
  auto secondsSince = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  auto lastReceived = [&] { return caller->received.substr(caller->received.size() - std::min<size_t>(caller->received.size(), 200)); };
  const std::string warning = "\x1b[1A\a\aWarning: Inactivity timeout in 60 sec.\x1b[1B\x1b[38D";
  ASSERT_TRUE(caller->ReadUntil(warning, 150000)) << lastReceived();
  EXPECT_GE(secondsSince(), 119.0);
  EXPECT_TRUE(caller->ReadUntil("PCEKiT: Inactivity occured at ", 90000)) << lastReceived();
  EXPECT_GE(secondsSince(), 179.0);
  EXPECT_EQ(door->Wait(10000), 0) << door->output;
  EXPECT_EQ(writes.Writes(), 1);
  // Three minutes of the call's 45 are gone, four when a minute more turned.
  const int16_t left = DropFileOnDisk().Integer(drop_field::kMinutesLeft);
  EXPECT_TRUE(left == 42 || left == 41) << left;
}

}  // namespace
}  // namespace quillbrook
