#include "support/door_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quillbrook::testing {

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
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
    int error = start.standardError >= 0    ? start.standardError
                : start.standardOutput >= 0 ? open("/dev/null", O_WRONLY)
                                            : out;
    dup2(error, 2);
    for (const auto& [childFd, parentFd] : start.inherited) {
      // dup2 onto itself keeps close-on-exec, so that flag is cleared instead.
      if (childFd == parentFd) fcntl(childFd, F_SETFD, 0);
      else dup2(parentFd, childFd);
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

bool DoorProcess::ReadSome(int timeoutMs) {
  if (outputFd_ < 0) {
    usleep(static_cast<useconds_t>(std::min(timeoutMs, 20)) * 1000);
    return true;
  }
  pollfd p{outputFd_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return true;
  char buffer[4096];
  ssize_t got = read(outputFd_, buffer, sizeof buffer);
  if (got <= 0) {
    close(outputFd_);
    outputFd_ = -1;
    return false;
  }
  output.append(buffer, static_cast<size_t>(got));
  return true;
}

bool DoorProcess::WaitForOutput(const std::string& text, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (output.find(text) == std::string::npos) {
    int left = MillisecondsLeft(deadline);
    if (left == 0 || outputFd_ < 0) return output.find(text) != std::string::npos;
    ReadSome(left);
  }
  return true;
}

// Fields 14 and 15 of /proc/<pid>/stat, after the command's closing
// parenthesis: user and system time in clock ticks.
double DoorProcess::ProcessorSeconds() const {
  std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i >= 14) ticks += std::stol(field);
  }
  return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void DoorProcess::Signal(int signal) {
  if (pid_ > 0 && !exited_) kill(pid_, signal);
}

int DoorProcess::Wait(int timeoutMs) {
  if (exited_) return exitCode_;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (outputFd_ >= 0 && MillisecondsLeft(deadline) > 0) ReadSome(MillisecondsLeft(deadline));
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (MillisecondsLeft(deadline) == 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      break;
    }
    usleep(5000);
  }
  exited_ = true;
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return exitCode_;
}

}  // namespace quillbrook::testing
