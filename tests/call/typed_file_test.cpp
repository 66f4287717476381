#include "call/typed_file.h"

#include <gtest/gtest.h>

#include "platform/files/text_line_reader.h"
#include "support/door_fixture.h"
#include "support/faulty_file_system.h"
#include "support/test_text.h"

namespace quillbrook {
namespace {

constexpr std::string_view kPrompt = "More? [Y/n] ";

// A remote call: the caller answers the prompts on the line, while the
// local keyboard is left to the sysop.
class TypedFileTest : public ::testing::Test {
 protected:
  TypedFileTest() {
    door.flags.timeLimitOn = false;
    caller = &fx.MakeCallRemote(testing::CarrierWatch::kOff);
  }
  TypedFile Type(std::string_view name) {
    caller->sent.clear();
    return TypeFileToCaller(door, name);
  }

  testing::DoorFixture fx;
  Door& door = fx.door;
  testing::FakeSerialLine* caller = nullptr;
};

// Every page of the caller's gets its prompt, however long: beyond the
// 255 lines a byte counts, and a page of one line too.
TEST_F(TypedFileTest, TheMorePromptComesAfterEveryPageWhateverItsLength) {
  fx.home.Write("F", testing::NumberedLines(1, 700));
  struct Case {
    uint16_t pageLength;
    size_t prompts;
    int firstPage;
  } cases[] = {{300, 2, 299}, {257, 2, 256}, {24, 30, 23}, {2, 699, 1}, {1, 699, 1}, {0, 0, 700}};
  for (const Case& c : cases) {
    door.caller.pageLength = c.pageLength;
    caller->QueueIncoming(std::string(c.prompts, 'y'));
    EXPECT_EQ(Type("C:\\F"), TypedFile::kShown) << c.pageLength;
    EXPECT_EQ(testing::CountOf(caller->sent, kPrompt), c.prompts) << c.pageLength;
    const std::string firstPage = testing::NumberedLines(1, c.firstPage) + std::string(c.prompts > 0 ? kPrompt : "");
    EXPECT_TRUE(caller->sent.starts_with(firstPage)) << c.pageLength;
    EXPECT_TRUE(caller->incoming.empty()) << c.pageLength;
  }
}

// Esc on the local keyboard stops the file between two lines (other local
// keys mean nothing there), or at the prompt; the caller's Esc is no answer
// there, and N still ends the file.
TEST_F(TypedFileTest, EscStopsItAndNEndsIt) {
  fx.home.Write("F", testing::NumberedLines(1, 100));
  door.caller.pageLength = 0;
  int asked = 0;
  fx.keyboard.onKeyWaiting = [&] {
    if (++asked == 5) fx.keyboard.keys = {'x', 0, 59, 27};  // a letter, F1, Esc
  };
  EXPECT_EQ(Type("C:\\F"), TypedFile::kStopped);
  EXPECT_EQ(caller->sent, testing::NumberedLines(1, 5));
  fx.keyboard.onKeyWaiting = nullptr;

  const std::string firstPage = testing::NumberedLines(1, 10) + std::string(kPrompt) + "\x1b[2K\x1b[13D";
  door.caller.pageLength = 11;
  fx.clock.onWait = [&](WaitSet&) {
    fx.keyboard.keys = {'x', 27};
    return true;
  };
  EXPECT_EQ(Type("C:\\F"), TypedFile::kStopped);
  EXPECT_EQ(caller->sent, firstPage);

  caller->QueueIncoming("\x1b");
  fx.clock.onWait = [&](WaitSet&) {
    caller->QueueIncoming("n");
    return true;
  };
  EXPECT_EQ(Type("C:\\F"), TypedFile::kShown);
  EXPECT_EQ(caller->sent, firstPage);
}

// A read that fails refuses the file, or stops it where it failed; the
// door goes on either way.
TEST_F(TypedFileTest, AReadThatFailsStopsTheFileAndNotTheDoor) {
  EXPECT_EQ(Type("/proc/self/mem"), TypedFile::kUnreadable);
  EXPECT_EQ(caller->sent, "");

  const std::string text = testing::NumberedLines(1, 8000);  // more than one read's worth
  ASSERT_GT(text.size(), TextFile::kChunkSize);
  fx.home.Write("F", text);
  testing::FaultyFileSystem faulty(fx.files);
  faulty.Add({testing::FileCall::kRead, "F", 2, -1, 30});
  Door failing{Platform{faulty, fx.clock, fx.environment, fx.console, fx.keyboard, fx.launcher, fx.lines, fx.sysop}};
  failing.flags.timeLimitOn = false;
  fx.console.written.clear();
  EXPECT_EQ(TypeFileToCaller(failing, "C:\\F"), TypedFile::kReadFailed);
  const std::string firstRead = text.substr(0, TextFile::kChunkSize);
  EXPECT_EQ(fx.console.written, firstRead.substr(0, firstRead.rfind("\r\n") + 2) +
                                    firstRead.substr(firstRead.rfind("\r\n") + 2) + "\r\n");

  EXPECT_EQ(Type("C:\\NONE"), TypedFile::kNotFound);
}

}  // namespace
}  // namespace quillbrook
