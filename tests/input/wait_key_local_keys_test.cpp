#include "input/wait_key.h"

#include <gtest/gtest.h>

#include <deque>

#include "support/door_fixture.h"
#include "support/fake_keyboard.h"

namespace quillbrook {
namespace {

using testing::FakeKeyboard;

TEST(ReadLocalKey, CharactersAndScanCodes) {
  struct Case {
    std::deque<uint8_t> reads;
    uint8_t code;
  };
  // A lone byte is its own code; after a 0 the second byte is a scan code. Recognised ones up to
  // 127 gain 128, so F1's 0, 59 gives 187, and 128, 132 and 140 gain 6, so 132 gives 138.
  // Neighbours such as 26 and 141 pass unchanged, which pins the range edges.
  const Case cases[] = {
      {{'a'}, 'a'},       {{27}, 27},         {{0xE1}, 0xE1},     // upper-half CP437 as typed
      {{0, 15}, 143},     {{0, 16}, 144},     {{0, 25}, 153},     {{0, 26}, 26},
      {{0, 29}, 29},      {{0, 30}, 158},     {{0, 38}, 166},     {{0, 39}, 39},
      {{0, 43}, 43},      {{0, 44}, 172},     {{0, 46}, 174},     {{0, 50}, 178},
      {{0, 51}, 51},      {{0, 58}, 58},      {{0, 59}, 187},     {{0, 68}, 196},
      {{0, 69}, 69},      {{0, 71}, 199},     {{0, 72}, 200},     {{0, 73}, 201},
      {{0, 74}, 74},      {{0, 75}, 203},     {{0, 76}, 76},      {{0, 77}, 205},
      {{0, 78}, 78},      {{0, 79}, 207},     {{0, 80}, 208},     {{0, 127}, 255},
      {{0, 128}, 134},    {{0, 132}, 138},    {{0, 140}, 146},    {{0, 141}, 141},
      {{0, 3}, 3},        {{0, 14}, 14},      {{0, 255}, 255},
  };
  for (const Case& c : cases) {
    FakeKeyboard keyboard;
    keyboard.keys = c.reads;
    EXPECT_EQ(ReadLocalKey(keyboard), c.code) << "reads " << ::testing::PrintToString(c.reads);
    // A scan code left in the queue would be taken for the next key.
    EXPECT_TRUE(keyboard.keys.empty());
  }
}

// Keys kept where the door did not wait (a long phase, a transfer) come to
// the next wait first, as typed, hot keys to the console; then the
// keyboard's. A flush of the input empties both.
TEST(KeptKeys, TheNextWaitTakesThemFirstInTheOrderTyped) {
  testing::DoorFixture fx;
  constexpr uint8_t kUp = 200;
  fx.sysop.hotKeys = {kUp};
  fx.door.keptKeys = {{kUp, true}, {'a', false}};
  fx.keyboard.keys = {'b'};
  EXPECT_EQ(WaitKey(fx.door), 'a');
  EXPECT_EQ(fx.sysop.offered, (std::vector<uint8_t>{kUp, 'a'}));
  EXPECT_FALSE(fx.door.flags.keyFromRemote);
  EXPECT_EQ(WaitKey(fx.door), 'b');
  fx.door.keptKeys = {{'c', false}};
  fx.keyboard.keys = {'d'};
  EXPECT_TRUE(KeyOrByteWaiting(LocalKeysOf(fx.door), CallerLine(fx.door)));
  FlushAllInput(LocalKeysOf(fx.door), CallerLine(fx.door));
  EXPECT_FALSE(KeyOrByteWaiting(LocalKeysOf(fx.door), CallerLine(fx.door)));
}

}  // namespace
}  // namespace quillbrook
