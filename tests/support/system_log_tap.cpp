/*
 * Hears what one door process sends to /dev/log, one tap at a time across test processes. The
 * constructor takes a file lock, then looks for an existing /dev/log, then binds; a failure on the
 * way leaves a reason in unavailable_ and path_ empty. Route points a door at the socket before it
 * starts, and ReceiveFrom picks that door's messages out by pid. The lock is held until the
 * destructor has removed the socket.
 */
#include "support/system_log_tap.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>

namespace quillbrook::testing {

namespace {

constexpr const char* kSystemLog = "/dev/log";
constexpr const char* kUnshare = "/usr/bin/unshare";

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  return address;
}

}  // namespace

SystemLogTap::SystemLogTap(const std::string& scratchPath) {
  if (geteuid() != 0) {
    unavailable_ = "the system log's socket can be taken over by root alone";
    return;
  }
  // Taps of tests that run at once would find each other's /dev/log where
  // the machine has none: one at a time, the others wait their turn.
  const std::string lockPath = (std::filesystem::temp_directory_path() / "quillbrook-system-log-tap.lock").string();
  // The flock lasts while any copy of this descriptor is open, so close-on-exec keeps a started
  // door from holding it on.
  lock_ = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // flock has no timeout of its own, so it is tried without blocking every 10 ms until the
  // deadline.
  while (lock_ >= 0 && flock(lock_, LOCK_EX | LOCK_NB) != 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      unavailable_ = "another test held the system log for a minute";
      return;
    }
    usleep(10 * 1000);
  }
  // Looked at only after the wait for the lock: another tap's socket at /dev/log would pass for
  // the machine's own log.
  overMachinesLog_ = access(kSystemLog, F_OK) == 0;
  if (overMachinesLog_ && access(kUnshare, X_OK) != 0) {
    unavailable_ = "no unshare for a mount namespace";
    return;
  }
  path_ = overMachinesLog_ ? scratchPath : kSystemLog;
  fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = AddressOf(path_);
  unlink(path_.c_str());
  if (fd_ < 0 || bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    unavailable_ = "cannot bind " + path_;
    // An empty path_ tells the destructor to unlink nothing and Stall to give up at once.
    path_.clear();
  }
}

// The lock goes last: released earlier, the next tap could bind /dev/log and have its socket's
// name unlinked here.
SystemLogTap::~SystemLogTap() {
  for (int filler : fillers_) close(filler);
  if (fd_ >= 0) close(fd_);
  if (!path_.empty()) unlink(path_.c_str());
  if (lock_ >= 0) close(lock_);
}

void SystemLogTap::Route(DoorStart& start) const {
  if (!overMachinesLog_) return;
  // unshare without --fork and the shell's exec both keep the process, so the door runs under the
  // pid the test started, the one ReceiveFrom looks for.
  start.arguments.insert(start.arguments.begin(), {"-m", "--propagation", "private", "sh", "-c",
                                                   "mount --bind \"$0\" /dev/log && exec \"$@\"", path_,
                                                   start.program});
  start.program = kUnshare;
}

std::vector<std::string> SystemLogTap::ReceiveFrom(pid_t pid, size_t count, int timeoutMs) {
  // The brackets make the match exact: pid 42 gives "[42]: ", which is not found in "[142]: ".
  const std::string from = "[" + std::to_string(pid) + "]: ";
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::vector<std::string> messages;
  while (fd_ >= 0 && messages.size() < count) {
    // One deadline covers the whole call, so a stream of other programs' messages cannot stretch
    // the wait.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{fd_, POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[2048];
    const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
    if (got <= 0) continue;
    std::string message(buffer, static_cast<size_t>(got));
    if (message.find(from) != std::string::npos) messages.push_back(std::move(message));
  }
  return messages;
}

}  // namespace quillbrook::testing

namespace quillbrook::testing {

// A sender's own buffer may fill before the queue does: senders are added
// until a new one finds no room either.
bool SystemLogTap::Stall() {
  if (path_.empty()) return false;
  const sockaddr_un address = AddressOf(path_);
  for (int senders = 0; senders < 64; ++senders) {
    const int filler = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (filler < 0 || connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      if (filler >= 0) close(filler);
      return false;
    }
    fillers_.push_back(filler);
    int sent = 0;
    while (send(filler, "<14>filler", 10, 0) == 10) ++sent;
    // EAGAIN says there is no room for now; another error means the sending itself failed, which
    // proves nothing about the queue.
    if (errno != EAGAIN) return false;
    // If a sender got some messages in, its own buffer may be what filled, so the next one tries;
    // none at all means the queue is full.
    if (sent == 0) return true;
  }
  return false;
}

}  // namespace quillbrook::testing
