/*
 * Spawns a program on three pipes and keeps its pid and the door's pipe ends in one move-only
 * object until the program is reaped. The exit status is the shared state: once it is set, the pid
 * has been reaped and must not be signalled or waited for again, so the ending paths look at it
 * first. Finish waits before it falls back on Stop, which goes from SIGTERM to SIGKILL.
 */
#include "platform/transfer/sender_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/system/child_spawn.h"
#include "platform/system/signals.h"

extern char** environ;

namespace quillbrook {

namespace {

constexpr uint32_t kReapSliceMs = 5;

struct Pipe {
  int read = -1;
  int write = -1;
};

std::optional<Pipe> MakePipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  return Pipe{fds[0], fds[1]};
}

// Resetting to -1 makes a second close harmless: Stop closes the pipes and the destructor does so
// again, when the number may already belong to another descriptor.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void NonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

// A program ended by SIGTERM (15) gives 143.
int StatusCode(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

bool Spawn(pid_t& pid, const std::string& program, char* const argv[],
           const std::array<Pipe, 3>& pipes) {
  posix_spawn_file_actions_t actions;
  ChildSpawnAttributes attributes;
  if (!attributes.Ready()) return false;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipes[0].read, 0);
  posix_spawn_file_actions_adddup2(&actions, pipes[1].write, 1);
  posix_spawn_file_actions_adddup2(&actions, pipes[2].write, 2);
  // Nothing else of the door's: a caller's line that the program held would
  // stay open after the door hung it up.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  int failed = posix_spawn(&pid, program.c_str(), &actions, attributes.Get(), argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return failed == 0;
}

}  // namespace

std::optional<SenderProcess> SenderProcess::Start(const std::string& program,
                                                  const std::vector<std::string>& arguments) {
  ArgumentVector argv(program, arguments);

  std::array<Pipe, 3> pipes;
  bool made = true;
  for (Pipe& p : pipes) {
    std::optional<Pipe> fresh = MakePipe();
    if (fresh) p = *fresh;
    made = made && fresh.has_value();
  }
  SenderProcess process;
  bool started = made && Spawn(process.pid_, program, argv.Get(), pipes);
  // The door must drop its copies of the program's ends: while it held a write end itself, reading
  // the output would never reach end of file.
  CloseFd(pipes[0].read);
  CloseFd(pipes[1].write);
  CloseFd(pipes[2].write);
  process.input_ = pipes[0].write;
  process.output_ = pipes[1].read;
  process.error_ = pipes[2].read;
  if (!started) {
    process.pid_ = -1;
    return std::nullopt;  // the destructor closes the door's ends
  }
  IgnoreSigpipeUnlessHandled();
  // The flag belongs to each pipe end separately, so the program's own ends still block.
  for (int fd : {process.input_, process.output_, process.error_}) NonBlocking(fd);
  return process;
}

SenderProcess::SenderProcess(SenderProcess&& other) noexcept
    : pid_(other.pid_),
      input_(other.input_),
      output_(other.output_),
      error_(other.error_),
      status_(other.status_) {
  // With pid and descriptors cleared, the destructor of the moved-from object neither kills the
  // program nor closes its pipes.
  other.pid_ = -1;
  other.input_ = other.output_ = other.error_ = -1;
}

// The last guard: no program of the door's outlives it, whatever way the
// door leaves the transfer.
SenderProcess::~SenderProcess() {
  CloseAll();
  if (pid_ > 0 && !status_) {
    kill(-pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
}

void SenderProcess::CloseInput() { CloseFd(input_); }

void SenderProcess::CloseAll() {
  CloseFd(input_);
  CloseFd(output_);
  CloseFd(error_);
}

std::optional<int> SenderProcess::Ended() {
  // A reaped program's kept status is given again, since a second waitpid would find no such
  // child.
  if (status_ || pid_ <= 0) return status_;
  int status = 0;
  pid_t got = waitpid(pid_, &status, WNOHANG);
  if (got == pid_) status_ = StatusCode(status);
  return status_;
}

bool SenderProcess::WaitEnd(Clock& clock, uint32_t graceMs) {
  uint32_t start = clock.Ticks();
  // Rounded up to whole ticks, so the program never gets less than the grace.
  auto graceTicks = static_cast<uint32_t>((uint64_t{graceMs} * 182 + 9999) / 10000);
  while (!Ended()) {
    // A grace of 3000 ms is (546000 + 9999) / 10000 = 55 ticks; the unsigned difference holds even
    // when the tick count wraps.
    if (clock.Ticks() - start >= graceTicks) return false;
    clock.SleepMs(kReapSliceMs);
  }
  return true;
}

int SenderProcess::Finish(Clock& clock, uint32_t graceMs) {
  if (WaitEnd(clock, graceMs)) return *status_;
  return Stop(clock, graceMs);
}

// The negative pid signals the whole process group, so children the program left in it end too.
// SIGKILL cannot be caught, so the last wait needs no time limit.
int SenderProcess::Stop(Clock& clock, uint32_t graceMs) {
  if (Ended()) return *status_;
  // Its pipes go first, so a program blocked on them wakes to its end.
  CloseAll();
  kill(-pid_, SIGTERM);
  if (WaitEnd(clock, graceMs)) return *status_;
  kill(-pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  status_ = StatusCode(status);
  return *status_;
}

}  // namespace quillbrook
