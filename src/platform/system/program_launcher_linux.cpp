#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>

#include "platform/system/child_spawn.h"
#include "platform/system/program_launcher_linux.h"
#include "platform/system/program_wait_linux.h"

extern char** environ;

namespace quillbrook {

namespace {

// Changing a terminal's modes or foreground from a background process group
// would stop the door, unless SIGTTOU is held off meanwhile.
template <typename Change>
void WithoutTerminalStop(Change change) {
  struct sigaction ignore {}, saved {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGTTOU, &ignore, &saved);
  change();
  sigaction(SIGTTOU, &saved, nullptr);
}

// The sysop's terminal handed to the program in the modes a program
// expects, and taken back afterwards as the door left it.
class TerminalHandOver {
 public:
  explicit TerminalHandOver(int fd) : fd_(fd) {
    termios current{};
    if (!isatty(fd_) || tcgetattr(fd_, &current) != 0) return;
    doorModes_ = current;
    foreground_ = tcgetpgrp(fd_);
    termios program = current;
    program.c_iflag |= ICRNL | IXON | BRKINT;
    program.c_iflag &= ~(INLCR | IGNCR);
    program.c_oflag |= OPOST;
    program.c_lflag |= ICANON | ECHO | ECHOE | ECHOK | ISIG | IEXTEN;
    WithoutTerminalStop([&] { tcsetattr(fd_, TCSADRAIN, &program); });
  }
  // The terminal's signal keys and input go to the program's group while the
  // door's group has them. A program that read the terminal before it had
  // it was stopped for that, and goes on now.
  void GiveForegroundTo(pid_t group) {
    if (!doorModes_ || foreground_ != getpgrp()) return;
    WithoutTerminalStop([&] { tcsetpgrp(fd_, group); });
    kill(-group, SIGCONT);
  }
  ~TerminalHandOver() {
    if (!doorModes_) return;
    WithoutTerminalStop([&] {
      // A shell with job control may leave its own process group in the
      // terminal's foreground.
      if (foreground_ > 0 && tcgetpgrp(fd_) != foreground_) tcsetpgrp(fd_, foreground_);
      tcsetattr(fd_, TCSADRAIN, &*doorModes_);
    });
  }
  TerminalHandOver(const TerminalHandOver&) = delete;
  TerminalHandOver& operator=(const TerminalHandOver&) = delete;

 private:
  int fd_;
  std::optional<termios> doorModes_;
  pid_t foreground_ = -1;
};

std::optional<pid_t> Spawn(const std::string& program, char* const argv[]) {
  ChildSpawnAttributes attributes;
  if (!attributes.Ready()) return std::nullopt;
  pid_t child = -1;
  // posix_spawn reports a failed exec (no such file, not executable, not a
  // program) as its result, so a program's own exit status 127 stays its own.
  int failed = posix_spawn(&child, program.c_str(), nullptr, attributes.Get(), argv, environ);
  if (failed != 0) return std::nullopt;
  return child;
}

}  // namespace

ProgramOutcome LinuxProgramLauncher::Run(const std::string& hostProgram,
                                         const std::vector<std::string>& arguments,
                                         const ProgramWatch& watch) {
  ArgumentVector argv(hostProgram, arguments);

  TerminalHandOver terminal(terminalFd_);
  std::optional<pid_t> child = Spawn(hostProgram, argv.Get());
  if (!child) return {};
  terminal.GiveForegroundTo(*child);
  return WaitForProgram(*child, watch, graceMs_);
}

ProgramOutcome LinuxProgramLauncher::RunShell(const ProgramWatch& watch) {
  const char* shell = std::getenv("SHELL");
  return Run(shell && *shell ? shell : "/bin/sh", {}, watch);
}

}  // namespace quillbrook
