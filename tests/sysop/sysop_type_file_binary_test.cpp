// The door binary typing a file to the caller (Alt-T): a file that cannot
// be read is refused on the bar and the call goes on; Esc stops a file
// whatever the caller's page length.
#include "support/sysop_binary_rig.h"

#include <chrono>
#include <thread>
#include "support/test_text.h"

namespace quillbrook {
namespace {

class SysopTypeFileTest : public testing::SysopBinaryRig {
 protected:
  void TypeFile(const std::string& name) {
    terminal.SendKeys({"M-t"});
    ASSERT_TRUE(terminal.WaitForRowWith(0, "File to type")) << terminal.Capture();
    terminal.SendKeys({name}, true);
    terminal.SendKeys({"Enter"});
  }
};

// A plain file whose first read fails: the door's own memory.
TEST_F(SysopTypeFileTest, AFileThatCannotBeReadIsRefusedOnTheBar) {
  StartAtTerminal();
  TypeFile("/proc/self/mem");
  EXPECT_TRUE(terminal.WaitForRowWith(1, "File cannot be read: /proc/self/mem")) << terminal.Capture();
  EXPECT_EQ(CallerGetsMeanwhile(), "");
  caller->Send("x");  // the call goes on: the pause takes the caller's key
  EXPECT_EQ(ExitCodeAtTerminal(), 0);
  EXPECT_EQ(caller->received.find("trapped a runtime error"), std::string::npos) << caller->received;
}

struct PageCase {
  const char* name;
  uint16_t pageLength;
  int lines;
  int promptAfter;  // 0: no prompt, Esc comes while the lines go out
};

class EscStopsTheFile : public SysopTypeFileTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(EscStopsTheFile, WhateverThePageLength) {
  const PageCase& c = GetParam();
  drop.SetWord(drop_field::kPageLength, c.pageLength);
  WriteDropFile();
  home.Write("DOOR/LONG.TXT", testing::NumberedLines(1, c.lines));
  StartAtTerminal();
  TypeFile("LONG.TXT");
  if (c.promptAfter > 0) {
    ASSERT_TRUE(caller->ReadUntil(testing::NumberedLines(1, c.promptAfter) + "More? [Y/n] ")) << caller->received.size();
  } else {
    // The caller reads no more: the door is held at a full line, part way.
    ASSERT_TRUE(caller->ReadUntil(testing::NumberedLines(1000, 1000))) << caller->received.size();
  }
  terminal.SendKeys({"Escape"});
  const int nextLine = c.promptAfter > 0 ? c.promptAfter + 1 : c.lines;
  const std::string next = testing::NumberedLines(nextLine, nextLine);
  if (c.promptAfter == 0) {
    // The door sees the Esc once the line takes its bytes again.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  EXPECT_FALSE(caller->ReadUntil(next, 2000)) << next;
  EXPECT_TRUE(terminal.WaitForRowWith(1, "Typing stopped: LONG.TXT")) << terminal.Capture();
  caller->Send("x");
  EXPECT_EQ(ExitCodeAtTerminal(), 0);
}

// A page of 300 lines is counted as such, beyond an 8-bit counter's 255.
INSTANTIATE_TEST_SUITE_P(Pages, EscStopsTheFile,
                         ::testing::Values(PageCase{"NoPaging", 0, 500000, 0},
                                           PageCase{"Page24", 24, 100, 23},
                                           PageCase{"Page300", 300, 1000, 299}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillbrook
