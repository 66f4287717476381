// tools/demo.sh runs the door's local screen, which waits for a key: without
// a terminal on standard input or output it says so and ends at once rather
// than wait for the inactivity limit. The script runs from a copy in a
// scratch tree, so that a demo that went on would find no build there.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files/file_test_support.h"
#include "support/caller_end.h"
#include "support/door_process.h"
#include "support/pty_pair.h"

namespace quillbrook {
namespace {

struct DemoCase {
  const char* name;
  bool terminalIn;  // else /dev/null
};

class DemoScriptTest : public ::testing::TestWithParam<DemoCase> {};

TEST_P(DemoScriptTest, WithoutATerminalSaysSoAndEnds) {
  file_test::ScratchDirectory tree;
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

}  // namespace
}  // namespace quillbrook
