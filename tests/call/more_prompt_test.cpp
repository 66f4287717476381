#include "call/more_prompt.h"

#include <gtest/gtest.h>

#include "output/display_file.h"
#include "support/door_fixture.h"
#include "support/test_text.h"

namespace quillbrook {
namespace {

constexpr std::string_view kPrompt = "More? [Y/n] ";
// Once answered, the prompt's line is erased and the cursor sent back 13 columns, one more than
// the prompt's 12 characters; a terminal stops it at the left edge.
constexpr std::string_view kPromptErased = "More? [Y/n] \x1b[2K\x1b[13D";

class MorePromptTest : public ::testing::Test {
 protected:
  MorePromptTest() {
    door.flags.timeLimitOn = false;
    door.caller.pageLength = 24;
  }
  void Remote() { line = &fx.MakeCallRemote(); }
  std::string Unread() const { return std::string(line->incoming.begin(), line->incoming.end()); }
  std::string Shown(std::string_view name, bool withMore = true) {
    fx.console.written.clear();
    if (withMore) {
      ShowDisplayFileWithMore(door, name);
    } else {
      ShowDisplayFile(door, name);
    }
    return fx.console.written;
  }

  testing::DoorFixture fx;
  Door& door = fx.door;
  testing::FakeSerialLine* line = nullptr;
};

TEST_F(MorePromptTest, MorePromptAfterEveryPageLengthLessOneLines) {
  fx.home.Write("F", testing::NumberedLines(1, 50));
  fx.keyboard.keys = {'y', '\r'};
  EXPECT_EQ(Shown("C:\\F"), testing::NumberedLines(1, 23) + std::string(kPromptErased) + testing::NumberedLines(24, 46) +
                                std::string(kPromptErased) + testing::NumberedLines(47, 50));
  EXPECT_TRUE(fx.keyboard.keys.empty());
  // No prompt follows a file's last line.
  for (int lines : {23, 46}) {
    fx.home.Write("F", testing::NumberedLines(1, lines));
    fx.keyboard.keys = {'Y'};
    EXPECT_EQ(testing::CountOf(Shown("C:\\F"), kPrompt), lines == 23 ? 0u : 1u) << lines;
  }
}

TEST_F(MorePromptTest, NStopsAtOnceAndOtherKeysAreIgnored) {
  fx.home.Write("F", testing::NumberedLines(1, 30));
  for (uint8_t no : {'n', 'N'}) {
    fx.keyboard.keys = {'x', ' ', 0x1b, no, 'y'};
    EXPECT_EQ(Shown("C:\\F"), testing::NumberedLines(1, 23) + std::string(kPromptErased)) << no;
    // The key after it is left for the next wait: kept, taken from the
    // keyboard while the file was read.
    ASSERT_EQ(door.keptKeys.size() + fx.keyboard.keys.size(), 1u);
    EXPECT_EQ(door.keptKeys.empty() ? fx.keyboard.keys.front() : door.keptKeys.front().code, 'y');
    door.keptKeys.clear();
  }
}

// The caller's first answering key counts, whatever its bytes are mixed
// with, after a few keys or after a flood, and what follows it stays unread.
TEST_F(MorePromptTest, TheCallersAnswerAmongCursorKeysAndFloods) {
  Remote();
  fx.home.Write("F", testing::NumberedLines(1, 30));
  const std::string stopped = testing::NumberedLines(1, 23) + std::string(kPromptErased);
  struct Case {
    std::string sent;
    bool goesOn;
  } cases[] = {
      {"\x1b[Ay", true},        {"\x1b[n", false},           {"\x1bn", false},
      {"\x1b[D\x1b[b\r", true}, {"\x1b[k\x1b[hN", false},    {"\x1b\x1b[Y", true},
      {std::string("\0x ", 3) + "y", true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    // At up to 5000 keys a pass, these floods put the answer in the first, second and third pass
    // of the wait.
    for (size_t flood : {0, 6000, 12000}) {
      SCOPED_TRACE("case " + std::to_string(i) + " after " + std::to_string(flood) + " keys");
      line->incoming.clear();
      line->QueueIncoming(std::string(flood, 'x') + c.sent + "after");
      EXPECT_EQ(Shown("C:\\F"), c.goesOn ? stopped + testing::NumberedLines(24, 30) : stopped);
      EXPECT_EQ(Unread(), "after");
    }
  }
}

// Ignored keys are taken up to 5000 in a pass of the wait: the watches run
// between, but not once for every key.
TEST_F(MorePromptTest, AFloodOfIgnoredKeysTakesFewPasses) {
  Remote();
  fx.home.Write("F", testing::NumberedLines(1, 30));
  line->QueueIncoming(std::string(12000, 'x') + "y");
  Shown("C:\\F");
  EXPECT_TRUE(line->incoming.empty());
  // 12001 keys take at least three passes (5000, 5000 and 2001); the upper bound leaves room for
  // two more refreshes.
  EXPECT_GE(fx.sysop.refreshes, 3);
  EXPECT_LE(fx.sysop.refreshes, 5);
}

TEST_F(MorePromptTest, PageLengthsWithoutAPromptAndTheByteWideCounter) {
  fx.home.Write("F", testing::NumberedLines(1, 600));
  struct Case {
    uint16_t pageLength;
    bool withMore;
    size_t prompts;
  } cases[] = {
      {24, false, 0}, {0, true, 0}, {257, true, 0}, {256, true, 2},
      {1, true, 2},  // the counter wraps: after every 256 lines
  };
  for (const Case& c : cases) {
    door.caller.pageLength = c.pageLength;
    fx.keyboard.keys = {'y', 'y', 'y'};
    std::string shown = Shown("C:\\F", c.withMore);
    EXPECT_EQ(testing::CountOf(shown, kPrompt), c.prompts) << c.pageLength;
    if (c.pageLength == 1) {
      EXPECT_EQ(shown.substr(0, testing::NumberedLines(1, 256).size() + kPrompt.size()), testing::NumberedLines(1, 256) + std::string(kPrompt));
    }
  }
}

}  // namespace
}  // namespace quillbrook
