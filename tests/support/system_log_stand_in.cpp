/*
 * Takes datagrams meant for /dev/log into a socket of the test's own. The constructor settles once
 * whether that socket sits at /dev/log or at the spare path, and Route follows that choice, so it
 * must rewrite the door's start before the door runs. Receive then drains the queue, while Stall
 * fills it through extra sockets kept until destruction.
 */
#include "support/system_log_stand_in.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>

namespace quillbrook::testing {

namespace {

constexpr const char* kSystemLog = "/dev/log";
constexpr const char* kUnshare = "/usr/bin/unshare";

bool SystemLogThere() { return access(kSystemLog, F_OK) == 0; }

sockaddr_un AddressOf(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  return address;
}

}  // namespace

SystemLogStandIn::SystemLogStandIn(const std::string& sparePath)
    : underDevLog_(SystemLogThere()), path_(underDevLog_ ? sparePath : kSystemLog) {
  fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  const sockaddr_un address = AddressOf(path_);
  // bind fails on a name that already exists, so a socket file left behind has to go first.
  unlink(path_.c_str());
  bound_ = fd_ >= 0 && bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

SystemLogStandIn::~SystemLogStandIn() {
  for (int filler : fillers_) close(filler);
  if (fd_ >= 0) close(fd_);
  if (bound_) unlink(path_.c_str());
}

std::string SystemLogStandIn::Unusable() {
  if (geteuid() != 0) return "the system log's socket can be taken over by root alone";
  if (SystemLogThere() && access(kUnshare, X_OK) != 0) return "no unshare for a mount namespace";
  return "";
}

void SystemLogStandIn::Route(DoorStart& start) const {
  if (!underDevLog_) return;
  // A program P with argument a becomes unshare ... sh -c SCRIPT path_ P a: the script's $0 is the
  // socket to mount and "$@" is P a. Private propagation keeps the mount inside the new namespace.
  start.arguments.insert(start.arguments.begin(), {"-m", "--propagation", "private", "sh", "-c",
                                                   "mount --bind \"$0\" /dev/log && exec \"$@\"", path_,
                                                   start.program});
  start.program = kUnshare;
}

std::vector<std::string> SystemLogStandIn::Receive(size_t count, int timeoutMs) {
  std::vector<std::string> messages;
  while (messages.size() < count) {
    pollfd ready{fd_, POLLIN, 0};
    // The timeout starts again for each message; when one wait runs out, the list comes back
    // shorter than count.
    if (poll(&ready, 1, timeoutMs) <= 0) break;
    char buffer[4096];
    const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
    if (got > 0) messages.emplace_back(buffer, static_cast<size_t>(got));
  }
  return messages;
}

// A sender's own buffer may fill before the queue does: senders are added
// until a new one finds no room either.
bool SystemLogStandIn::Stall() {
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
    if (errno != EAGAIN) return false;
    // A new sender has nothing queued yet, so a refusal of its first message means the receiving
    // queue itself is full.
    if (sent == 0) return true;
  }
  return false;
}

}  // namespace quillbrook::testing
