#include "support/door_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "support/process_usage.h"
#include "support/read_until.h"

namespace quillbrook::testing {

namespace {

using Steady = std::chrono::steady_clock;

int MillisecondsLeft(Steady::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Steady::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Reaps the child once it has ended, by the deadline. A pidfd wakes the wait
// at the exit itself, so that a benchmark can time it; without one the child
// is asked every millisecond.
bool Reaped(pid_t pid, Steady::time_point deadline, int& status) {
  const int exited = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  bool reaped = false;
  for (;;) {
    if (waitpid(pid, &status, WNOHANG) == pid) {
      reaped = true;
      break;
    }
    const int left = MillisecondsLeft(deadline);
    if (left == 0) break;
    if (exited >= 0) {
      pollfd ended{exited, POLLIN, 0};
      poll(&ended, 1, left);
    } else {
      usleep(1000);
    }
  }
  if (exited >= 0) close(exited);
  return reaped;
}

}  // namespace

DoorProcess::DoorProcess(const DoorStart& start) {
  int pipeFds[2] = {-1, -1};
  if (start.standardOutput < 0 && pipe(pipeFds) != 0) return;
  std::vector<std::string> argStorage{start.program};
  argStorage.insert(argStorage.end(), start.arguments.begin(), start.arguments.end());
  std::vector<std::string> envStorage;
  for (const auto& [name, value] : start.environment) envStorage.push_back(name + "=" + value);
  // Doors of tests that run at once on one node would see each other's
  // monitor socket: each gets a monitor directory of its own.
  if (start.environment.count("QUILLBROOK_MONITOR_DIR") == 0) {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillbrook-watch-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) monitorDirectory_ = pattern;
    envStorage.push_back("QUILLBROOK_MONITOR_DIR=" + monitorDirectory_);
  }
  pid_ = fork();
  if (pid_ == 0) {
    std::vector<char*> argv, envp;
    for (auto& a : argStorage) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envStorage) envp.push_back(e.data());
    envp.push_back(nullptr);
    int in = start.standardInput >= 0 ? start.standardInput : open("/dev/null", O_RDONLY);
    int out = start.standardOutput >= 0 ? start.standardOutput : pipeFds[1];
    dup2(in, 0);
    dup2(out, 1);
    if (start.standardError == DoorStart::kClosed) {
      close(2);
    } else {
      dup2(start.standardError >= 0    ? start.standardError
           : start.standardOutput >= 0 ? open("/dev/null", O_WRONLY)
                                       : out,
           2);
    }
    for (const auto& [childFd, parentFd] : start.inherited) {
      // dup2 onto itself keeps close-on-exec, so that flag is cleared instead.
      if (childFd == parentFd) fcntl(childFd, F_SETFD, 0);
      else dup2(parentFd, childFd);
    }
    if (start.controllingTerminal && (setsid() < 0 || ioctl(0, TIOCSCTTY, 0) != 0)) _exit(125);
    if (start.fileSizeLimit >= 0) {
      const rlimit limit{static_cast<rlim_t>(start.fileSizeLimit), static_cast<rlim_t>(start.fileSizeLimit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(124);
    }
    if (chdir(start.currentDirectory.c_str()) != 0) _exit(126);
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (pipeFds[1] >= 0) close(pipeFds[1]);
  outputFd_ = pipeFds[0];
}

DoorProcess::~DoorProcess() {
  if (pid_ > 0 && !exited_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (!monitorDirectory_.empty()) std::filesystem::remove_all(monitorDirectory_);
  if (outputFd_ >= 0) close(outputFd_);
}

// Reads a piece of what the door printed, waiting at most timeoutMs for it;
// the end of the output closes the pipe.
void DoorProcess::ReadSome(int timeoutMs) {
  pollfd p{outputFd_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return;
  char buffer[65536];
  ssize_t got = read(outputFd_, buffer, sizeof buffer);
  if (got <= 0) {
    close(outputFd_);
    outputFd_ = -1;
    return;
  }
  output.append(buffer, static_cast<size_t>(got));
}

bool DoorProcess::WaitForOutput(const std::string& text, int timeoutMs) {
  if (outputFd_ < 0) return output.find(text) != std::string::npos;
  return ReadUntil(outputFd_, text, output, timeoutMs);
}

double DoorProcess::ProcessorSeconds() const { return testing::ProcessorSeconds(pid_); }

void DoorProcess::Signal(int signal) {
  if (pid_ > 0 && !exited_) kill(pid_, signal);
}

int DoorProcess::Wait(int timeoutMs) {
  if (exited_ || pid_ <= 0) return exitCode_;
  auto deadline = Steady::now() + std::chrono::milliseconds(timeoutMs);
  while (outputFd_ >= 0 && MillisecondsLeft(deadline) > 0) ReadSome(MillisecondsLeft(deadline));
  int status = 0;
  if (!Reaped(pid_, deadline, status)) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  exited_ = true;
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return exitCode_;
}

}  // namespace quillbrook::testing
