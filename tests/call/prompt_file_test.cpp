#include "call/prompt_file.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <stdexcept>
#include <poll.h>
#include <unistd.h>

#include "call/call_macros.h"
#include "output/door_printer.h"
#include "output/ending_texts.h"
#include "output/output_path.h"
#include "platform/system/program_end.h"
#include "support/descriptor_pairs.h"
#include "support/door_fixture.h"

namespace quillbrook {
namespace {

// A key arrives once the door has slept between frames a given number of
// times: the animation shows that many frames and then ends.
class PromptFileTest : public ::testing::Test {
 protected:
  PromptFileTest() {
    fx.keyboard.onKeyWaiting = [this] {
      if (fx.clock.waits.size() == keyAfterWaits && !keyGiven) {
        fx.keyboard.keys.push_back('k');
        keyGiven = true;
      }
    };
  }
  std::string Shown(std::string_view contents, size_t framesShown) {
    fx.home.Write("SPIN", contents);
    keyAfterWaits = framesShown;
    keyGiven = false;
    fx.clock.waits.clear();
    ShowPromptFile(door, "C:\\SPIN");
    return fx.console.written;
  }
  bool KeyThrownAway() const { return keyGiven && fx.keyboard.keys.empty(); }

  testing::DoorFixture fx;
  Door& door = fx.door;
  size_t keyAfterWaits = 1;
  bool keyGiven = false;
};

TEST_F(PromptFileTest, FramesTakeTurnsUntilAKeyWhichIsThrownAway) {
  EXPECT_EQ(Shown("250\r\n-\r\n\\\\\r\n|\r\n", 5),
            "-\x1b[1D\\\\\x1b[2D|\x1b[1D-\x1b[1D\\\\\x1b[2D\x1b[0K");
  EXPECT_EQ(fx.clock.waits, std::vector<int>(5, 250));
  EXPECT_TRUE(KeyThrownAway());
  EXPECT_TRUE(door.output.macrosOn);
}

TEST_F(PromptFileTest, FramesShowTheirColoursButNoMacros) {
  door.flags.ansiOn = true;
  EXPECT_EQ(Shown("10\r\n@X0F@USERNAME@\r\n", 1),
            "\x1b[0m\x1b[1;37m@USERNAME@\x1b[10D\x1b[0K\x1b[0m\x1b[0;37m");
  EXPECT_TRUE(door.output.macrosOn);
  // output.macrosOn is put back as it was, also when it was off.
  door.output.macrosOn = false;
  fx.console.written.clear();
  Shown("10\r\nx\r\n", 1);
  EXPECT_FALSE(door.output.macrosOn);
}

TEST_F(PromptFileTest, AtMostSixtyFramesAreRead) {
  std::string contents = "1\r\n";
  for (int frame = 1; frame <= 70; ++frame) contents += 'f' + std::to_string(frame) + "\r\n";
  std::string shown = Shown(contents, 61);
  EXPECT_EQ(shown.find("f61"), std::string::npos);
  const std::string end = "f60\x1b[3Df1\x1b[2D\x1b[0K";
  EXPECT_EQ(shown.substr(shown.size() - end.size()), end);
}

TEST_F(PromptFileTest, FilesThatShowNothingOrOneEmptyFrame) {
  // The first line alone: one empty frame, which moves the cursor nowhere.
  EXPECT_EQ(Shown("100", 3), "\x1b[0K");
  EXPECT_EQ(fx.clock.waits, std::vector<int>(3, 100));
  fx.console.written.clear();
  for (const char* contents : {"abc\r\nframe\r\n", "\r\nframe\r\n", "", "ms 250\r\nframe\r\n"}) {
    EXPECT_EQ(Shown(contents, 1), "") << contents;
    EXPECT_TRUE(door.output.macrosOn);
  }
  fx.clock.waits.clear();
  ShowPromptFile(door, "C:\\NOSUCH");
  fx.home.MakeDirectory("ADIR");
  ShowPromptFile(door, "C:\\ADIR");
  EXPECT_EQ(fx.console.written, "");
  EXPECT_TRUE(fx.clock.waits.empty());
}

TEST_F(PromptFileTest, ADelayOfZeroChangesTheFramesOnceATick) {
  EXPECT_EQ(Shown("0\r\n-\r\n|\r\n", 3), "-\x1b[1D|\x1b[1D-\x1b[1D\x1b[0K");
  EXPECT_EQ(fx.clock.waits, std::vector<int>(3, 55));
}

TEST_F(PromptFileTest, AKeyAlreadyWaitingEndsTheAnimationAfterTheFirstFrame) {
  fx.keyboard.keys = {'k'};
  EXPECT_EQ(Shown("250\r\n-\r\n|\r\n", 99), "-\x1b[1D\x1b[0K");
  EXPECT_TRUE(fx.clock.waits.empty());
  EXPECT_TRUE(fx.keyboard.keys.empty());
}

TEST(PromptFileWakeTest, AWakeWithoutAKeyLeavesTheFrameItsFullTime) {
  testing::DoorFixture fx;
  // The keyboard's descriptor is readable once without a key coming of it,
  // as a node monitor's connection is.
  testing::Pipe wake;
  ASSERT_EQ(write(wake.writeEnd, "w", 1), 1);
  testing::FakeKeyboard keyboard;
  keyboard.waitFd = wake.readEnd;
  Door door(Platform{fx.files, fx.clock, fx.environment, fx.console, keyboard, fx.launcher, fx.lines, fx.sysop});
  door.callTime = fx.door.callTime;
  fx.home.Write("SPIN", "250\r\n-\r\n|\r\n");
  keyboard.onKeyWaiting = [&] {
    if (fx.clock.waits.size() == 3 && keyboard.keys.empty()) keyboard.keys.push_back('k');
  };
  ShowPromptFile(door, "C:\\SPIN");
  // The first wait woke at once; the first frame slept on for its 250 ms.
  EXPECT_EQ(fx.clock.waits, std::vector<int>(3, 250));
  EXPECT_EQ(fx.console.written, "-\x1b[1D|\x1b[1D\x1b[0K");
}

TEST(PromptDelayTest, LeadingNumberModulo65536) {
  struct Case {
    const char* line;
    std::optional<uint16_t> delay;
  } cases[] = {
      {"250", 250},    {"  250 ms", 250}, {"\t7", 7},     {"+5", 5},     {"65536", 0},
      {"65786", 250},  {"-1", 65535},     {"0", 0},       {"", std::nullopt},
      {"x", std::nullopt}, {"-", std::nullopt}, {"  ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(PromptDelay(c.line), c.delay) << c.line;
}

// A line that takes no byte of a frame is a caller gone after 180 s. The
// call ends in the frame, and its time-out screen goes out as the frame's
// own print would have: to the local screen alone, its macros as text.
TEST_F(PromptFileTest, ACallerGoneInAFrameGetsTheTimeOutScreenAsTheFrameHadIt) {
  testing::FakeSerialLine& line = fx.MakeCallRemote(testing::CarrierWatch::kOff);
  door.flags.timeLimitOn = false;
  line.RefuseSendFor(1 << 30);
  door.board.displayFilePath = "C:\\";
  fx.home.Write("TIMEOUT", "@USERNAME@ was idle\r\n");
  fx.home.Write("SPIN", "50\r\n*\r\n");
  int exitCode = -1;
  try {
    WithEndingShown(door, [&] { ShowPromptFile(door, "C:\\SPIN"); });
  } catch (const ProgramEnd& end) {
    exitCode = end.exitCode;
  }
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(fx.console.written.substr(0, 32), "*@USERNAME@ was idle\r\n\r\nPCEKiT: ");
  EXPECT_EQ(line.sent, "");
  EXPECT_TRUE(door.output.macrosOn);
  EXPECT_TRUE(door.output.lineHeld);
}

// The animation waits for a key, so the watches of a key wait run between
// its frames, as at the pause: a caller who walks away is warned at 120 s
// and timed out at 180 s; the time limit warns and ends the call.
TEST_F(PromptFileTest, TheWatchesOfAKeyWaitRunBetweenTheFrames) {
  struct Case {
    const char* name;
    int16_t minutes;  // from 10:00
    int startSecond;  // of 10:00, when the animation starts
    std::vector<std::pair<std::string, uint32_t>> texts;  // each, and the second it was shown at
    uint32_t endsAtSecs;
  } cases[] = {
      {"an idle caller", 60, 0,
       {{"Warning: Inactivity timeout in 60 sec.", 120}, {"PCEKiT: Inactivity occured at", 180}}, 180},
      {"one minute left", 1, 0, {{"Your time limit has expired, please call back tomorrow.", 60}}, 60},
      {"two minutes left", 2, 30,
       {{"Warning: Less then 2 minutes remaining for this call.", 0},
        {"Your time limit has expired, please call back tomorrow.", 90}},
       90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::DoorFixture fresh;
    Door& d = fresh.door;
    fresh.clock.now.second = c.startSecond;
    d.callTime = {c.minutes, fresh.clock.now.hour, 0};
    fresh.home.Write("SPIN", "250\r\n-\r\n|\r\n");
    // How much of the screen was written at each wait's start, and when.
    std::vector<std::pair<size_t, uint32_t>> screenAt;
    auto seconds = [&] { return static_cast<uint32_t>(fresh.clock.Milliseconds() / 1000); };
    fresh.clock.onWait = [&](WaitSet&) {
      screenAt.push_back({fresh.console.written.size(), seconds()});
      if (seconds() > 600) throw std::runtime_error("the animation went on for ten minutes");
      return false;
    };
    int exitCode = -1;
    try {
      WithEndingShown(d, [&] { ShowPromptFile(d, "C:\\SPIN"); });
    } catch (const ProgramEnd& end) {
      exitCode = end.exitCode;
    }
    screenAt.push_back({fresh.console.written.size(), seconds()});
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(seconds(), c.endsAtSecs);
    // Each text came when it was due: at the first wait after it was written.
    std::vector<std::pair<std::string, uint32_t>> shown;
    for (const auto& [text, due] : c.texts) {
      const size_t at = fresh.console.written.find(text);
      ASSERT_NE(at, std::string::npos) << text;
      auto after = std::find_if(screenAt.begin(), screenAt.end(), [at](const auto& s) { return s.first > at; });
      shown.push_back({text, after->second});
    }
    EXPECT_EQ(shown, c.texts);
  }
}

TEST_F(PromptFileTest, TheMacroShowsThePromptBeforeItsLine) {
  CallMacroActions macroActions{door};
  door.macroActions = &macroActions;
  fx.home.Write("SPIN", "50\r\n*\r\n");
  keyAfterWaits = 2;
  PrintLine(PrinterOf(door), "Press a key @PROMPTFILE:C:\\spin@now");
  EXPECT_EQ(fx.console.written, "*\x1b[1D*\x1b[1D\x1b[0KPress a key now\r\n");
}

}  // namespace
}  // namespace quillbrook
