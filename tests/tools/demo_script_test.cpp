// tools/demo.sh runs the door's local screen, which waits for a key: without
// a terminal on standard input or output it says so and ends at once rather
// than wait for the inactivity limit. The script runs from a copy in a
// scratch tree, so that a demo that went on would find no build there.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/caller_end.h"
#include "support/door_process.h"
#include "support/pty_pair.h"
#include "support/scratch_directory.h"
#include "support/tmux_pane.h"

namespace quillbrook {
namespace {

struct DemoCase {
  const char* name;
  bool terminalIn;  // else /dev/null
};

class DemoScriptTest : public ::testing::TestWithParam<DemoCase> {};

TEST_P(DemoScriptTest, WithoutATerminalSaysSoAndEnds) {
  testing::ScratchDirectory tree;
  std::filesystem::create_directories(tree / "tools");
  std::filesystem::copy_file(std::string(QUILLBROOK_SOURCE_DIR) + "/tools/demo.sh", tree / "tools/demo.sh");
  testing::PtyPair pty = testing::OpenPtyPair();
  testing::CallerEnd screen(pty.master);
  const int terminal = open(pty.slaveName.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  testing::DoorStart start;
  start.program = "/bin/bash";
  start.arguments = {tree / "tools/demo.sh"};
  start.environment = {{"PATH", "/usr/bin:/bin"}};
  start.currentDirectory = tree.path();
  if (GetParam().terminalIn) {
    start.standardInput = terminal;  // standard output and error: the test's pipe
  } else {
    start.standardOutput = terminal;
    start.standardError = terminal;
  }
  testing::DoorProcess demo(start);
  close(terminal);
  EXPECT_EQ(demo.Wait(10000), 1);
  if (GetParam().terminalIn) {
    EXPECT_NE(demo.output.find("demo: needs a terminal"), std::string::npos) << demo.output;
  } else {
    EXPECT_TRUE(screen.ReadUntil("demo: needs a terminal", 2000)) << screen.received;
  }
  EXPECT_FALSE(std::filesystem::exists(tree / "build"));
}

INSTANTIATE_TEST_SUITE_P(Demo, DemoScriptTest,
                         ::testing::Values(DemoCase{"OutputIsAPipe", true}, DemoCase{"InputIsNotATerminal", false}),
                         [](const ::testing::TestParamInfo<DemoCase>& info) { return info.param.name; });

// On a terminal smaller than the door's 80x25 screen the demo says what the
// door will show there before it starts; the copy in the scratch tree then
// stops at the build, which has no sources.
TEST(DemoScript, SaysWhatATerminalSmallerThanTheScreenShows) {
  if (!tmux_test::TmuxPane::Available()) GTEST_SKIP() << "tmux is not installed";
  struct Size {
    int columns, rows;
    const char* told;  // empty: nothing is said
  };
  const Size sizes[] = {
      {80, 24, "demo: this terminal is 80x24, smaller than the door's local screen of 80x25: the status bar and "
               "the row of the cursor stay in view"},
      {70, 30, "and the columns from 71 on are cut off"},
      {80, 25, ""},
  };
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.columns) + "x" + std::to_string(size.rows));
    testing::ScratchDirectory tree;
    std::filesystem::create_directories(tree / "tools");
    std::filesystem::copy_file(std::string(QUILLBROOK_SOURCE_DIR) + "/tools/demo.sh", tree / "tools/demo.sh");
    tmux_test::TmuxPane pane;
    ASSERT_TRUE(pane.Start("cd '" + tree.path() + "' && PATH=/usr/bin:/bin bash tools/demo.sh; touch '" +
                               pane.Directory() + "/done'; exec sleep 60",
                           size.columns, size.rows));
    ASSERT_TRUE(pane.WaitForFile("done", 30000)) << pane.History();
    const std::string history = pane.History();
    if (*size.told) {
      EXPECT_NE(history.find(size.told), std::string::npos) << history;
    } else {
      EXPECT_EQ(history.find("demo: this terminal is"), std::string::npos) << history;
    }
    EXPECT_NE(history.find("demo: configuring the build"), std::string::npos) << history;
  }
}

}  // namespace
}  // namespace quillbrook
