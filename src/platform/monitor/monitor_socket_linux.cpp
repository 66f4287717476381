#include "platform/monitor/monitor_socket_linux.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace quillbrook {

namespace {

constexpr int kBacklog = 16;

bool FillAddress(const std::string& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  // The terminating zero must fit too: with Linux's 108-byte sun_path, a path of 107 bytes passes
  // and one of 108 does not.
  if (path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// With the umask closed to all but the owner, the socket file is 0600 from
// the moment it exists.
bool BindPrivate(int fd, const sockaddr_un& address) {
  const mode_t saved = umask(0177);
  const bool bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  // The caller tells a taken path from other failures by errno, so bind's value is kept across the
  // umask call.
  const int error = errno;
  umask(saved);
  errno = error;
  return bound;
}

ListeningSocket Refuse(int fd, std::string why) {
  if (fd >= 0) close(fd);
  ListeningSocket refused;
  refused.why = std::move(why);
  return refused;
}

// Links the listening socket at staging to path; a socket left at path by
// a door that died is replaced, one a live door serves and anything that is
// not a socket are kept.
ListeningSocket TakeTheNodesName(int fd, const std::string& staging, const std::string& path, int node) {
  if (link(staging.c_str(), path.c_str()) != 0) {
    if (errno != EEXIST) return Refuse(fd, "monitor socket " + path + ": " + std::strerror(errno));
    struct stat existing {};
    if (lstat(path.c_str(), &existing) != 0 || !S_ISSOCK(existing.st_mode)) {
      return Refuse(fd, path + " is in the way and is not a socket");
    }
    const int probe = ConnectToSocketPath(path, SocketWaits::kNonBlocking);
    const int probeError = errno;
    if (probe >= 0 || probeError == EAGAIN) {
      if (probe >= 0) close(probe);
      ListeningSocket held = Refuse(fd, "another door is running on node " + std::to_string(node));
      held.heldByLiveDoor = true;
      return held;
    }
    if (probeError != ECONNREFUSED) {
      return Refuse(fd, "monitor socket " + path + ": " + std::strerror(probeError));
    }
    // Nobody accepts there any more: the door that made it died.
    if (unlink(path.c_str()) != 0 || link(staging.c_str(), path.c_str()) != 0) {
      return Refuse(fd, "monitor socket " + path + ": " + std::strerror(errno));
    }
  }
  ListeningSocket listening;
  listening.fd = fd;
  struct stat made {};
  if (lstat(path.c_str(), &made) == 0) {
    listening.device = made.st_dev;
    listening.inode = made.st_ino;
  }
  return listening;
}

}  // namespace

// A door that never accepts (stopped, or stuck) fills its queue, and a
// connect then waits for room: the socket's send time-out bounds that wait.
int ConnectToSocketPathWithin(const std::string& path, int timeoutMs, int stopFd) {
  sockaddr_un address;
  if (!FillAddress(path, address)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    timeval wait{};
    wait.tv_sec = static_cast<time_t>(std::max<int64_t>(left.count(), 1) / 1000000);
    wait.tv_usec = static_cast<suseconds_t>(std::max<int64_t>(left.count(), 1) % 1000000);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) break;
    int error = errno;
    pollfd stop{stopFd, POLLIN, 0};
    const bool stopped = stopFd >= 0 && poll(&stop, 1, 0) > 0;
    if (error == EINTR && !stopped && left.count() > 0) continue;
    if (error == EINPROGRESS) error = EAGAIN;
    close(fd);
    errno = error;
    return -1;
  }
  const timeval none{};
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &none, sizeof none);
  return fd;
}

int ConnectToSocketPath(const std::string& path, SocketWaits waits) {
  sockaddr_un address;
  if (!FillAddress(path, address)) {
    errno = ENAMETOOLONG;
    return -1;
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | (waits == SocketWaits::kNonBlocking ? SOCK_NONBLOCK : 0), 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

// The socket listens under a name of its own first and only then takes the
// node's name (a link, which never replaces a name that is there): a
// monitor that sees node<N> appear may connect at once, and a socket there
// that nobody accepts on is surely one a door left when it died, never one
// about to listen.
ListeningSocket ListenOnSocketPath(const std::string& path, int node) {
  sockaddr_un address, staged;
  const size_t slash = path.rfind('/') + 1;  // 0 when the path names no directory
  const std::string staging = path.substr(0, slash) + "." + path.substr(slash) + "." + std::to_string(getpid());
  if (!FillAddress(path, address) || !FillAddress(staging, staged)) {
    return Refuse(-1, "monitor socket path " + path + " is too long");
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return Refuse(-1, std::string("monitor socket: ") + std::strerror(errno));
  unlink(staging.c_str());  // left by an earlier process of this number that died right here
  if (!BindPrivate(fd, staged) || listen(fd, kBacklog) != 0) {
    const std::string why = "monitor socket " + path + ": " + std::strerror(errno);
    unlink(staging.c_str());
    return Refuse(fd, why);
  }
  ListeningSocket outcome = TakeTheNodesName(fd, staging, path, node);
  unlink(staging.c_str());
  return outcome;
}

void RemoveOwnSocket(const std::string& path, const ListeningSocket& socket) {
  struct stat current {};
  if (lstat(path.c_str(), &current) != 0) return;
  if (current.st_dev == socket.device && current.st_ino == socket.inode) unlink(path.c_str());
}

}  // namespace quillbrook
