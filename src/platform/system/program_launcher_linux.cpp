#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "platform/system/program_launcher_linux.h"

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

// As system() does: the keyboard's signal keys reach the whole foreground
// process group, and they are meant for the program, not the door.
class SignalKeysHeldOff {
 public:
  SignalKeysHeldOff() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &interrupt_);
    sigaction(SIGQUIT, &ignore, &quit_);
  }
  ~SignalKeysHeldOff() {
    sigaction(SIGINT, &interrupt_, nullptr);
    sigaction(SIGQUIT, &quit_, nullptr);
  }
  SignalKeysHeldOff(const SignalKeysHeldOff&) = delete;
  SignalKeysHeldOff& operator=(const SignalKeysHeldOff&) = delete;

 private:
  struct sigaction interrupt_ {}, quit_ {};
};

// The program starts with the signals the door ignores for itself (the
// signal keys, a broken pipe on the line) back at their defaults, and none
// blocked.
std::optional<pid_t> Spawn(const std::string& program, char* const argv[]) {
  posix_spawnattr_t attributes;
  if (posix_spawnattr_init(&attributes) != 0) return std::nullopt;
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  sigaddset(&defaults, SIGQUIT);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t child = -1;
  // posix_spawn reports a failed exec (no such file, not executable, not a
  // program) as its result, so a program's own exit status 127 stays its own.
  int failed = posix_spawn(&child, program.c_str(), nullptr, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) return std::nullopt;
  return child;
}

int WaitForEnd(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

}  // namespace

int LinuxProgramLauncher::Run(const std::string& hostProgram,
                              const std::vector<std::string>& arguments) {
  std::vector<std::string> storage{hostProgram};
  storage.insert(storage.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);

  TerminalHandOver terminal(terminalFd_);
  SignalKeysHeldOff signalKeys;
  std::optional<pid_t> child = Spawn(hostProgram, argv.data());
  return child ? WaitForEnd(*child) : -1;
}

int LinuxProgramLauncher::RunShell() {
  const char* shell = std::getenv("SHELL");
  return Run(shell && *shell ? shell : "/bin/sh", {});
}

}  // namespace quillbrook
