#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/system/program_launcher_linux.h"
#include "support/end_signals_installed.h"
#include "support/scratch_directory.h"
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
  int Status(const std::string& program, const std::vector<std::string>& arguments = {}) {
    ProgramOutcome outcome = launcher.Run(program, arguments, {});
    EXPECT_EQ(outcome.doorEnding, SignalEnd::kNone) << program;
    return outcome.status;
  }

  testing::ScratchDirectory scratch;
  static constexpr int kGraceMs = 300;
  LinuxProgramLauncher launcher{-1, kGraceMs};  // no terminal to hand over
};

// The /proc/<pid>/stat lines of the processes of a group that still run:
// neither ended (Z, waiting to be reaped, by init as the case may be) nor
// gone while the list was read.
std::vector<std::string> RunningInGroup(int group) {
  std::vector<std::string> running;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat;
    try {
      std::ifstream file(entry.path() / "stat");
      stat.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
      continue;  // a process of the machine that ended while it was read
    }
    size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) continue;
    std::istringstream fields(stat.substr(nameEnd + 1));
    char state = 0;
    int parent = 0, processGroup = 0;
    fields >> state >> parent >> processGroup;
    if (processGroup == group && state != 'Z' && state != 'X') running.push_back(stat);
  }
  return running;
}

// No process of the program's group runs any more. A process killed a
// moment ago may still be seen running while the kernel ends it, on a
// loaded machine for a while: it is given a few seconds to show as ended.
void ExpectGroupGone(const std::string& leader) {
  ASSERT_FALSE(leader.empty());
  const int group = std::stoi(leader);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  std::vector<std::string> running = RunningInGroup(group);
  while (!running.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    running = RunningInGroup(group);
  }
  for (const std::string& stat : running) ADD_FAILURE() << "still running: " << stat;
}

TEST_F(ProgramLauncherTest, ArgumentsReachTheProgramAsTheyAreAndItsStatusComesBack) {
  std::string program = Script("door", "for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"$OUT\"; done\nexit 3\n");
  const std::vector<std::string> arguments = {"1", "two words", "$(touch pwned)", "; touch pwned",
                                              "`touch pwned`", "*"};
  EXPECT_EQ(Status(program, arguments), 3);
  EXPECT_EQ(Out(), "1\ntwo words\n$(touch pwned)\n; touch pwned\n`touch pwned`\n*\n");
  EXPECT_FALSE(std::filesystem::exists(scratch / "pwned"));
  // A program's own 127 is its own, not a failed start.
  EXPECT_EQ(Status(Script("own127", "exit 127\n")), 127);
}

TEST_F(ProgramLauncherTest, WhatCannotBeStartedGivesMinusOne) {
  std::string notExecutable = Script("plain", "exit 0\n", 0644);
  std::string noInterpreter = scratch.Write("noshebang", "exit 0\n");
  chmod(noInterpreter.c_str(), 0755);
  for (const std::string& program :
       {scratch / "missing", notExecutable, noInterpreter, scratch.path(), std::string()}) {
    EXPECT_EQ(Status(program), -1) << program;
  }
}

TEST_F(ProgramLauncherTest, TheProgramHasTheSignalsTheDoorIgnoresAtTheirDefaults) {
  struct sigaction ignore {}, before {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGPIPE, &ignore, &before);
  EXPECT_EQ(Status(Script("selfint", "kill -INT $$\nexit 0\n")), 128 + SIGINT);
  EXPECT_EQ(Status(Script("selfpipe", "kill -PIPE $$\nexit 0\n")), 128 + SIGPIPE);
  sigaction(SIGPIPE, &before, nullptr);
}

// An end signal for the door while the program runs: the program's whole
// group is told (SIGHUP for a lost carrier, SIGTERM otherwise) and may end
// in its own time, within the grace time.
TEST_F(ProgramLauncherTest, AnEndSignalForTheDoorStopsTheProgram) {
  struct Case {
    int signal;
    const char* told;
    SignalEnd doorEnding;
  } cases[] = {
      {SIGHUP, "HUP", SignalEnd::kLostCarrier},
      {SIGTERM, "TERM", SignalEnd::kTerminate},
      {SIGINT, "TERM", SignalEnd::kTerminate},
  };
  std::string program = Script("stoppable",
                               "echo $$ > \"$OUT\"\n"
                               "trap 'echo HUP >> \"$OUT\"; exit 5' HUP\n"
                               "trap 'echo TERM >> \"$OUT\"; exit 6' TERM\n"
                               "kill -$1 $PPID\n"
                               "while :; do sleep 0.05; done\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    testing::EndSignalsInstalled handlers;
    ProgramOutcome outcome = launcher.Run(program, {std::to_string(c.signal)}, {});
    EXPECT_EQ(outcome.doorEnding, c.doorEnding);
    EXPECT_EQ(outcome.status, std::string(c.told) == "HUP" ? 5 : 6);
    std::istringstream lines(Out());
    std::string leader, told;
    std::getline(lines, leader);
    std::getline(lines, told);
    EXPECT_EQ(told, c.told);
    ExpectGroupGone(leader);
  }
}

// A program that ignores SIGHUP and SIGTERM, and a child of its own that
// does too, are killed once the grace time is over.
TEST_F(ProgramLauncherTest, AProgramThatIgnoresTheEndIsKilledAfterTheGraceTime) {
  testing::EndSignalsInstalled handlers;
  std::string program = Script("stubborn",
                               "trap '' HUP TERM\n"
                               "echo $$ > \"$OUT\"\n"
                               "sleep 30 &\n"
                               "kill -HUP $PPID\n"
                               "while :; do sleep 0.05; done\n");
  auto start = std::chrono::steady_clock::now();
  ProgramOutcome outcome = launcher.Run(program, {}, {});
  auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(outcome.doorEnding, SignalEnd::kLostCarrier);
  EXPECT_EQ(outcome.status, 128 + SIGKILL);
  EXPECT_GE(took, std::chrono::milliseconds(kGraceMs));
  EXPECT_LT(took, std::chrono::milliseconds(kGraceMs + 2000));
  std::string leader = Out();
  ExpectGroupGone(leader.substr(0, leader.find('\n')));
}

// The caller's end of the line closed while the program runs counts as a
// lost carrier; data waiting on the line is the program's and wakes nothing.
TEST_F(ProgramLauncherTest, TheLineClosedStopsTheProgramAsALostCarrier) {
  testing::EndSignalsInstalled handlers;
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
  ASSERT_EQ(write(sockets[1], "data", 4), 4);
  std::string program = Script("hungup",
                               "trap 'echo HUP >> \"$OUT\"; exit 0' HUP\n"
                               "while :; do sleep 0.05; done\n");
  std::thread caller([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    close(sockets[1]);
  });
  auto start = std::chrono::steady_clock::now();
  ProgramOutcome outcome = launcher.Run(program, {}, ProgramWatch{sockets[0]});
  auto took = std::chrono::steady_clock::now() - start;
  caller.join();
  EXPECT_EQ(outcome.doorEnding, SignalEnd::kLostCarrier);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(Out(), "HUP\n");
  EXPECT_GE(took, std::chrono::milliseconds(200));
  close(sockets[0]);
}

TEST_F(ProgramLauncherTest, RunShellRunsTheSysopsShell) {
  const char* saved = getenv("SHELL");
  std::string savedShell = saved ? saved : "";
  setenv("SHELL", Script("myshell", "echo shell \"$#\" > \"$OUT\"\nexit 9\n").c_str(), 1);
  ProgramOutcome outcome = launcher.RunShell({});
  EXPECT_EQ(outcome.status, 9);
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
  EXPECT_EQ(onTerminal.Run(program, {slaveName}, {}).status, 0);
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
