#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files/file_test_support.h"
#include "platform/system/program_launcher_linux.h"
#include "support/test_text.h"

namespace quillbrook {
namespace {

class ProgramLauncherTest : public ::testing::Test {
 protected:
  // A shell script in the scratch directory; `body` may use $OUT, the
  // file "out" next to it.
  std::string Script(std::string_view name, const std::string& body, mode_t mode = 0755) {
    std::string path = scratch.Write(name, "#!/bin/sh\nOUT='" + scratch / "out" + "'\n" + body);
    chmod(path.c_str(), mode);
    return path;
  }
  std::string Out() const { return testing::ReadFileBytes(scratch / "out"); }

  file_test::ScratchDirectory scratch;
  LinuxProgramLauncher launcher{-1};  // no terminal to hand over
};

TEST_F(ProgramLauncherTest, ArgumentsReachTheProgramAsTheyAreAndItsStatusComesBack) {
  std::string program = Script("door", "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$OUT\"; done\nexit 3\n");
  const std::vector<std::string> arguments = {"1", "two words", "$(touch pwned)", "; touch pwned",
                                              "`touch pwned`", "*"};
  EXPECT_EQ(launcher.Run(program, arguments), 3);
  EXPECT_EQ(Out(), "1\ntwo words\n$(touch pwned)\n; touch pwned\n`touch pwned`\n*\n");
  EXPECT_FALSE(std::filesystem::exists(scratch / "pwned"));
  // A program's own 127 is its own, not a failed start.
  EXPECT_EQ(launcher.Run(Script("own127", "exit 127\n"), {}), 127);
}

TEST_F(ProgramLauncherTest, WhatCannotBeStartedGivesMinusOne) {
  std::string notExecutable = Script("plain", "exit 0\n", 0644);
  std::string noInterpreter = scratch.Write("noshebang", "exit 0\n");
  chmod(noInterpreter.c_str(), 0755);
  for (const std::string& program :
       {scratch / "missing", notExecutable, noInterpreter, scratch.path(), std::string()}) {
    EXPECT_EQ(launcher.Run(program, {}), -1) << program;
  }
}

TEST_F(ProgramLauncherTest, SignalKeysAreTheProgramsAndTheDoorsHandlersStay) {
  static volatile sig_atomic_t doorInterrupted = 0;
  struct sigaction handler {}, before {}, after {};
  handler.sa_handler = [](int) { doorInterrupted = 1; };
  sigaction(SIGINT, &handler, &before);
  struct sigaction ignorePipe {}, pipeBefore {};
  ignorePipe.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignorePipe, &pipeBefore);

  // A Ctrl-C on the terminal reaches the whole foreground group, the door's
  // process with it: the door does not take it while the program runs.
  EXPECT_EQ(launcher.Run(Script("ctrlc", "kill -INT $PPID\nexit 4\n"), {}), 4);
  EXPECT_EQ(doorInterrupted, 0);
  // The program has the signals the door ignores or holds off at their defaults.
  EXPECT_EQ(launcher.Run(Script("selfint", "kill -INT $$\nexit 0\n"), {}), 128 + SIGINT);
  EXPECT_EQ(launcher.Run(Script("selfpipe", "kill -PIPE $$\nexit 0\n"), {}), 128 + SIGPIPE);

  sigaction(SIGINT, &before, &after);
  sigaction(SIGPIPE, &pipeBefore, nullptr);
  EXPECT_EQ(after.sa_handler, handler.sa_handler);
}

TEST_F(ProgramLauncherTest, RunShellRunsTheSysopsShell) {
  const char* saved = getenv("SHELL");
  std::string savedShell = saved ? saved : "";
  setenv("SHELL", Script("myshell", "echo shell \"$#\" > \"$OUT\"\nexit 9\n").c_str(), 1);
  EXPECT_EQ(launcher.RunShell(), 9);
  EXPECT_EQ(Out(), "shell 0\n");
  if (saved) {
    setenv("SHELL", savedShell.c_str(), 1);
  } else {
    unsetenv("SHELL");
  }
}

// The sysop's terminal: a pty whose slave the door keeps in raw mode.
TEST_F(ProgramLauncherTest, TheProgramGetsTheTerminalInItsUsualModesAndTheDoorGetsItBack) {
  int master = -1, slave = -1;
  char slaveName[128];
  ASSERT_EQ(openpty(&master, &slave, slaveName, nullptr, nullptr), 0);
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  ASSERT_EQ(tcsetattr(slave, TCSANOW, &raw), 0);

  LinuxProgramLauncher onTerminal(slave);
  std::string program = Script("modes", "stty -a < \"$1\" > \"$OUT\"\n");
  EXPECT_EQ(onTerminal.Run(program, {slaveName}), 0);
  std::string modes = " " + Out();
  std::replace(modes.begin(), modes.end(), '\n', ' ');
  for (const char* mode : {" icanon", " echo", " isig", " icrnl", " opost"}) {
    EXPECT_NE(modes.find(mode), std::string::npos) << mode << "\n" << modes;
  }
  termios after{};
  tcgetattr(slave, &after);
  EXPECT_EQ(after.c_lflag, raw.c_lflag);
  EXPECT_EQ(after.c_iflag, raw.c_iflag);
  EXPECT_EQ(after.c_oflag, raw.c_oflag);
  close(slave);
  close(master);
}

}  // namespace
}  // namespace quillbrook
