// Names that lead to something other than a plain file: a FIFO or a device
// in place of a settings, display or record file must not hold the door up.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/files/files_linux.h"
#include "support/fake_environment.h"
#include "support/scratch_directory.h"

namespace quillbrook {
namespace {

// The DOS error of an open made in a child, so that an open that blocks is
// seen as such: -1 when it had not returned within the time.
int OpenErrorWithin(const std::function<OpenResult()>& open, int milliseconds) {
  pid_t child = fork();
  if (child == 0) {
    OpenResult opened = open();
    _exit(opened.file ? 0 : opened.dosError);
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(child, &status, WNOHANG) == child) return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  return -1;
}

TEST(SpecialFiles, AFifoIsRefusedAtOnceInEveryMode) {
  testing::ScratchDirectory home;
  testing::FakeEnvironment environment;
  environment.values["QUILLBROOK_DRIVE_C"] = home.path();
  ASSERT_EQ(mkfifo((home / "QUILLBY.INI").c_str(), 0644), 0);
  LinuxFileSystem files(environment);
  for (uint8_t mode : {open_mode::kRead, uint8_t(open_mode::kReadWrite | open_mode::kDenyWrite)}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(OpenErrorWithin([&] { return files.Open("C:\\quillby.ini", mode); }, 2000), 5);
  }
}

}  // namespace
}  // namespace quillbrook
