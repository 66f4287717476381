#include "console/screen_console.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>

#include "console/make_local_console.h"
#include "support/fake_environment.h"
#include "support/pty_pair.h"
#include "support/scratch_directory.h"

namespace quillbrook {
namespace {

// A console that starts in a small font goes back to 25 rows with the
// colour text mode.
TEST(ScreenConsole, SmallFontRowsBackWithAModeSwitch) {
  ScreenConsole console(std::make_unique<HiddenPresenter>(), 43);
  EXPECT_EQ(console.Screen().Rows(), 43);
  console.SetVideoMode(3);
  EXPECT_EQ(console.Screen().Rows(), 25);
}

// What standard output is, by what it is rather than its name: the null
// device draws nothing, by any path to it; a pipe or a file gets the
// transcript; a terminal is drawn on unless TERM says it is dumb.
TEST(LocalScreenTarget, NothingForTheNullDeviceATranscriptForAPipeOrAFileOrADumbTerminal) {
  testing::FakeEnvironment environment;
  testing::ScratchDirectory scratch;
  ASSERT_EQ(symlink("/dev/null", (scratch / "nowhere").c_str()), 0);
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const int linked = open((scratch / "nowhere").c_str(), O_WRONLY | O_CLOEXEC);
  const int file = open((scratch / "screen.txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  const int zero = open("/dev/zero", O_WRONLY | O_CLOEXEC);
  int ends[2];
  ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
  EXPECT_EQ(PickLocalScreenTarget(environment, null), LocalScreenTarget::kNone);
  EXPECT_EQ(PickLocalScreenTarget(environment, linked), LocalScreenTarget::kNone);
  EXPECT_EQ(PickLocalScreenTarget(environment, ends[1]), LocalScreenTarget::kTranscript);
  EXPECT_EQ(PickLocalScreenTarget(environment, file), LocalScreenTarget::kTranscript);
  EXPECT_EQ(PickLocalScreenTarget(environment, zero), LocalScreenTarget::kTranscript);  // another device
  testing::ObservedPty terminal;
  EXPECT_EQ(PickLocalScreenTarget(environment, terminal.observer), LocalScreenTarget::kTerminal);
  environment.values["TERM"] = "dumb";
  EXPECT_EQ(PickLocalScreenTarget(environment, terminal.observer), LocalScreenTarget::kTranscript);
  environment.values["TERM"] = "xterm";
  EXPECT_EQ(PickLocalScreenTarget(environment, terminal.observer), LocalScreenTarget::kTerminal);
  for (int fd : {null, linked, file, zero, ends[0], ends[1]}) close(fd);
}

}  // namespace
}  // namespace quillbrook
