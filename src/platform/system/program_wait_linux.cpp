#include "platform/system/program_wait_linux.h"

#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>

namespace quillbrook {

namespace {

// Where the kernel has no process descriptors, the wait looks at the child
// this often instead.
constexpr int kChildCheckMs = 50;

// A descriptor that turns readable when the child ends, or -1.
class ProcessFd {
 public:
  explicit ProcessFd(pid_t child) : fd_(static_cast<int>(syscall(SYS_pidfd_open, child, 0))) {}
  ~ProcessFd() {
    if (fd_ >= 0) close(fd_);
  }
  ProcessFd(const ProcessFd&) = delete;
  ProcessFd& operator=(const ProcessFd&) = delete;
  int Fd() const { return fd_; }

 private:
  int fd_;
};

// The exit status once the child has ended and is reaped; nothing while
// it runs (with WNOHANG).
std::optional<int> Reap(pid_t child, int flags) {
  int status = 0;
  pid_t reaped;
  do {
    reaped = waitpid(child, &status, flags);
  } while (reaped < 0 && errno == EINTR);
  if (reaped == 0) return std::nullopt;
  if (reaped < 0) return -1;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

// The end signals stay blocked except inside ppoll(), so that one coming
// between the look at the pending end and the wait still wakes the wait.
class EndSignalsHeld {
 public:
  EndSignalsHeld() {
    sigset_t ends;
    sigemptyset(&ends);
    for (int signal : kEndSignals) sigaddset(&ends, signal);
    sigprocmask(SIG_BLOCK, &ends, &before_);
    whileWaiting_ = before_;
    for (int signal : kEndSignals) sigdelset(&whileWaiting_, signal);
  }
  ~EndSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
  EndSignalsHeld(const EndSignalsHeld&) = delete;
  EndSignalsHeld& operator=(const EndSignalsHeld&) = delete;
  const sigset_t* WhileWaiting() const { return &whileWaiting_; }

 private:
  sigset_t before_{};
  sigset_t whileWaiting_{};
};

timespec Milliseconds(int ms) { return {ms / 1000, static_cast<long>(ms % 1000) * 1000000}; }

// Blocks until the child ends (its status in `status`), an end signal
// comes or the line is closed; gives the door's end, kNone for the child's.
SignalEnd WaitForEither(pid_t child, int processFd, int lineFd, std::optional<int>& status) {
  EndSignalsHeld held;
  const timespec check = Milliseconds(kChildCheckMs);
  for (;;) {
    if (SignalEnd end = PendingSignalEnd(); end != SignalEnd::kNone) return end;
    // Events 0 on the line: only its hang-up is reported.
    pollfd fds[2] = {{processFd, POLLIN, 0}, {lineFd, 0, 0}};
    ppoll(fds, 2, processFd < 0 ? &check : nullptr, held.WhileWaiting());
    status = Reap(child, WNOHANG);
    if (status) return SignalEnd::kNone;
    if (fds[1].revents & (POLLHUP | POLLERR)) return SignalEnd::kLostCarrier;
    if (fds[1].revents & POLLNVAL) lineFd = -1;
  }
}

int64_t NowMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// The child's status if it ends within ms.
std::optional<int> ReapWithin(pid_t child, int processFd, int ms) {
  const int64_t deadline = NowMs() + ms;
  for (;;) {
    if (std::optional<int> status = Reap(child, WNOHANG)) return status;
    int64_t left = deadline - NowMs();
    if (left <= 0) return std::nullopt;
    int slice = processFd < 0 ? std::min<int64_t>(left, kChildCheckMs) : left;
    pollfd fd{processFd, POLLIN, 0};
    poll(&fd, 1, slice);
  }
}

// A stopped program is woken so that it can take its signal.
int StopProgram(pid_t child, int processFd, SignalEnd end, int graceMs) {
  kill(-child, end == SignalEnd::kLostCarrier ? SIGHUP : SIGTERM);
  kill(-child, SIGCONT);
  if (std::optional<int> status = ReapWithin(child, processFd, graceMs)) return *status;
  kill(-child, SIGKILL);
  return Reap(child, 0).value_or(-1);
}

}  // namespace

ProgramOutcome WaitForProgram(pid_t child, const ProgramWatch& watch, int graceMs) {
  ProcessFd processFd(child);
  std::optional<int> status;
  SignalEnd end = WaitForEither(child, processFd.Fd(), watch.lineFd, status);
  if (end == SignalEnd::kNone) return {*status, end};
  return {StopProgram(child, processFd.Fd(), end, graceMs), end};
}

}  // namespace quillbrook
