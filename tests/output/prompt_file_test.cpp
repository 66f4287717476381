/*
 * Writes small animation files to a scratch home, shows them with ShowPromptFile, and compares the
 * exact bytes that reach the console. The first line of a file is the delay in milliseconds and
 * the lines after it are the frames. The fake clock records each sleep and the fake keyboard
 * brings a key after a chosen number of them, so the tests decide how many frames are shown
 * without real waiting. The console's text gathers from one call to the next, so a test that shows
 * several files clears it in between or expects nothing new.
 */
#include "output/prompt_file.h"

#include <gtest/gtest.h>

#include "output/output_path.h"
#include "support/door_fixture.h"

namespace quillbrook {
namespace {

// A key arrives once the clock has slept a given number of times: the
// animation shows that many frames and then ends.
class PromptFileTest : public ::testing::Test {
 protected:
  PromptFileTest() {
    // The count of sleeps stays the same after the key has been taken, so without keyGiven the
    // next question would push a second key.
    fx.keyboard.onKeyWaiting = [this] {
      if (fx.clock.sleeps.size() == keyAfterSleeps && !keyGiven) {
        fx.keyboard.keys.push_back('k');
        keyGiven = true;
      }
    };
  }
  std::string Shown(std::string_view contents, size_t framesShown) {
    fx.home.Write("SPIN", contents);
    keyAfterSleeps = framesShown;
    keyGiven = false;
    fx.clock.sleeps.clear();
    ShowPromptFile(door, "C:\\SPIN");
    return fx.console.written;
  }
  bool KeyThrownAway() const { return keyGiven && fx.keyboard.keys.empty(); }

  testing::DoorFixture fx;
  Door& door = fx.door;
  size_t keyAfterSleeps = 1;
  bool keyGiven = false;
};

TEST_F(PromptFileTest, FramesTakeTurnsUntilAKeyWhichIsThrownAway) {
  // The second frame is two backslashes, so the cursor goes back two columns after it. Five sleeps
  // show frames 1, 2, 3, 1, 2, and the key then clears the rest of the row.
  EXPECT_EQ(Shown("250\r\n-\r\n\\\\\r\n|\r\n", 5),
            "-\x1b[1D\\\\\x1b[2D|\x1b[1D-\x1b[1D\\\\\x1b[2D\x1b[0K");
  EXPECT_EQ(fx.clock.sleeps, std::vector<uint32_t>(5, 250));
  EXPECT_TRUE(KeyThrownAway());
  EXPECT_TRUE(door.output.macrosOn);
}

TEST_F(PromptFileTest, FramesShowTheirColoursButNoMacros) {
  door.flags.ansiOn = true;
  // The cursor goes back 10 columns, the length of "@USERNAME@"; the colour code takes no column.
  EXPECT_EQ(Shown("10\r\n@X0F@USERNAME@\r\n", 1),
            "\x1b[0m\x1b[1;37m@USERNAME@\x1b[10D\x1b[0K\x1b[0m\x1b[0;37m");
  EXPECT_TRUE(door.output.macrosOn);
  // MacrosOn is put back as it was, also when it was off.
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
  // Sixty-one sleeps show frames f1 to f60 and then f1 again, which proves that the round closes
  // after the sixtieth.
  const std::string end = "f60\x1b[3Df1\x1b[2D\x1b[0K";
  EXPECT_EQ(shown.substr(shown.size() - end.size()), end);
}

TEST_F(PromptFileTest, FilesThatShowNothingOrOneEmptyFrame) {
  // The first line alone: one empty frame, which moves the cursor nowhere.
  EXPECT_EQ(Shown("100", 3), "\x1b[0K");
  EXPECT_EQ(fx.clock.sleeps, std::vector<uint32_t>(3, 100));
  fx.console.written.clear();
  for (const char* contents : {"abc\r\nframe\r\n", "\r\nframe\r\n", "", "ms 250\r\nframe\r\n"}) {
    EXPECT_EQ(Shown(contents, 1), "") << contents;
    EXPECT_TRUE(door.output.macrosOn);
  }
  fx.clock.sleeps.clear();
  ShowPromptFile(door, "C:\\NOSUCH");
  fx.home.MakeDirectory("ADIR");
  ShowPromptFile(door, "C:\\ADIR");
  EXPECT_EQ(fx.console.written, "");
  EXPECT_TRUE(fx.clock.sleeps.empty());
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
  // The number wraps at 16 bits: 65786 - 65536 = 250, and -1 becomes 65535. A line with no digits
  // gives no delay, which differs from a delay of 0.
  for (const Case& c : cases) EXPECT_EQ(PromptDelay(c.line), c.delay) << c.line;
}

TEST_F(PromptFileTest, TheMacroShowsThePromptBeforeItsLine) {
  fx.home.Write("SPIN", "50\r\n*\r\n");
  keyAfterSleeps = 2;
  PrintLine(door, "Press a key @PROMPTFILE:C:\\spin@now");
  EXPECT_EQ(fx.console.written, "*\x1b[1D*\x1b[1D\x1b[0KPress a key now\r\n");
}

}  // namespace
}  // namespace quillbrook
